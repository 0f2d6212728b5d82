/*
 * Clips through a stencil holding one solid rectangle from the origin to the given size, drawn
 * once in init, so a later content size change does not redraw it.
 */
#include "widgets/NvClippingNode.h"

#include "eng/scene/DrawNode.h"

NvClippingNode* NvClippingNode::create(const eng::Size& size) {
    auto* node = new NvClippingNode();
    return eng::created(node, node->init(size));
}

bool NvClippingNode::init(const eng::Size& size) {
    eng::ClippingNode::init();
    setContentSize(size);
    setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    eng::DrawNode* stencil = eng::DrawNode::create();
    stencil->drawSolidRect(eng::Vec2::ZERO, eng::Vec2(size.width, size.height), eng::Color4F(1, 1, 1, 1));
    setStencil(stencil);
    return true;
}
