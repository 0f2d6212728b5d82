/*
 * Limits the drawing of a node and its children to a rectangle taken from a stencil node, by
 * pushing a scissor before the normal visit and popping it afterwards. Without a stencil, drawing
 * is unclipped.
 */
#include "eng/scene/ClippingNode.h"

#include "eng/render/Renderer.h"
#include "eng/scene/DrawNode.h"

namespace eng {

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new ClippingNode();
    if (!created(node, node->init())) return nullptr;
    node->setStencil(stencil);
    return node;
}

void ClippingNode::setStencil(Node* stencil) { _stencil = stencil; }

// Relies on the parent transform stored by the latest visit. The stencil's own transform comes
// last because it is placed in this node's space, like a child.
Rect ClippingNode::getClipRectInWorld() const {
    if (!_stencil) return Rect::ZERO;
    auto* shape = dynamic_cast<DrawNode*>(_stencil.get());
    Rect local = shape ? shape->getDrawnBounds() : Rect(Vec2::ZERO, _stencil->getContentSize());
    AffineTransform world =
        _parentTransform.concat(getNodeToParentTransform()).concat(_stencil->getNodeToParentTransform());
    return world.applyToRect(local);
}

void ClippingNode::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    // Must be stored before getClipRectInWorld() reads it below.
    _parentTransform = parentTransform;
    if (!_stencil) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    renderer->pushScissor(getGlobalZOrder(), getClipRectInWorld());
    Node::visit(renderer, parentTransform, parentFlags);
    renderer->popScissor(getGlobalZOrder());
}

}  // namespace eng
