// The root of one screen's node tree, run and replaced by the Director. Its size is the design resolution.
// Main thread only.
#pragma once

#include "eng/scene/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene() = default;
};

}  // namespace eng
