// Shows its children only inside its stencil's rectangle: the stencil node's drawn bounds (a DrawNode) or
// its content rectangle, taken to world space and clipped with a scissor (rotated stencils clip to their
// upright bounding box). The stencil is held, not drawn. Children that set their own global z are drawn outside
// the clip. Main thread only.
#pragma once

#include "eng/scene/Node.h"

namespace eng {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    void setStencil(Node* stencil);
    Node* getStencil() const { return _stencil.get(); }
    // Without a stencil nothing is clipped.
    Rect getClipRectInWorld() const;

    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    ClippingNode() = default;

private:
    RefPtr<Node> _stencil;
    AffineTransform _parentTransform;
};

}  // namespace eng
