// A path of cubic curves (see VertexAttachment for its vertices: per point a handle in, the point, a handle out)
// that path constraints lay bones along; never drawn. Immutable after loading; shared by every skeleton made from
// the same data.
#pragma once

#include <vector>

#include "eng/skeleton/VertexAttachment.h"

namespace eng {

class PathAttachment : public VertexAttachment {
public:
    explicit PathAttachment(std::string name) : VertexAttachment(Type::Path, std::move(name), {}) {}

    bool closed = false;         // the last point curves back to the first
    bool constantSpeed = true;   // positions go by distance along the curves, not by curve parameter
    std::vector<float> lengths;  // the length of the path up to the end of each curve, in the setup pose
};

}  // namespace eng
