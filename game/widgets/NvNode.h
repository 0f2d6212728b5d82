// A bare engine node that carries the layout mix-in; as a leaf it measures as its content size.
// Main thread only.
#pragma once

#include "eng/scene/Node.h"
#include "widgets/NvImpl.h"

class NvNode : public eng::Node, public NvImpl {
public:
    static NvNode* create();
    eng::Size layout() override { return getContentSize(); }

protected:
    NvNode() = default;
};
