// A polygon (see VertexAttachment for its vertices) that masks what the skeleton draws from its slot up to and
// including the end slot. Immutable after loading; shared by every skeleton made from the same data.
#pragma once

#include "eng/skeleton/VertexAttachment.h"

namespace eng {

class ClippingAttachment : public VertexAttachment {
public:
    explicit ClippingAttachment(std::string name) : VertexAttachment(Type::Clipping, std::move(name), {}) {}

    int endSlot = -1;  // the last slot masked; -1 masks to the end of the draw order
};

}  // namespace eng
