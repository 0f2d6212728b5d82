// A clipping node that shows its children only inside the rectangle of its own size.
// Main thread only.
#pragma once

#include "eng/scene/ClippingNode.h"

class NvClippingNode : public eng::ClippingNode {
public:
    static NvClippingNode* create(const eng::Size& size);
    bool init(const eng::Size& size);

protected:
    NvClippingNode() = default;

private:
    using eng::ClippingNode::init;
};
