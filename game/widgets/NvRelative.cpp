/*
 * Layout runs in two passes. The first goes up from the leaves: layout() lets the children measure
 * themselves, then applies this node's own size. The second starts at a node without a super and
 * goes down: onLayout() sizes, anchors and places each child that carries the layout mix-in, then
 * calls that child's onLayout(), so a child always works from its final box.
 */
#include "widgets/NvRelative.h"

#include <algorithm>

#include "touch/NodeKind.h"

NvRelative* NvRelative::create() {
    auto* relative = new NvRelative();
    return eng::created(relative, relative->init());
}

void NvRelative::modifySize(eng::Node* node, const eng::Size& parentSize, SizeParam* size, MarginParam* margin) {
    if (!node || !size) return;
    eng::Size result = node->getContentSize();
    if (size->width == SizeParam::kFill) result.width = parentSize.width;
    if (size->height == SizeParam::kFill) result.height = parentSize.height;
    if (margin) {
        // Margins only cap the size and never enlarge it. With a parent 200 wide and margins of 10
        // and 20, a filled width becomes 170, while a fixed width of 100 stays 100.
        result.width = std::min(result.width, parentSize.width - margin->left - margin->right);
        result.height = std::min(result.height, parentSize.height - margin->top - margin->bottom);
    }
    node->setContentSize(result);
}

void NvRelative::applyOwnSize(const eng::Size& size) {
    eng::Size own = getContentSize();
    // Fill and wrap are not sizes: fill comes from the parent below, wrap is not measured here.
    if (size.width >= 0) own.width = size.width;
    if (size.height >= 0) own.height = size.height;
    setContentSize(own);
    if (getParent())
        modifySize(this, getParent()->getContentSize(), getParam<SizeParam>(Param::kSize, false),
                   getParam<MarginParam>(Param::kMargin, false));
}

void NvRelative::placeAsRoot() {
    // A node inside another layout waits here, because its super's onLayout() will size and place
    // it.
    if (getSuper()) return;
    if (auto* anchor = getParam<AnchorParam>(Param::kAnchor, false))
        setAnchorPoint(eng::Vec2(static_cast<float>(anchor->x), static_cast<float>(anchor->y)));
    onLayout();
}

eng::Size NvRelative::layout() {
    if (!isDirty()) return getContentSize();
    setDirty(false);
    for (eng::Node* child : getChildren())
        if (auto* impl = entry::kindOf<NvImpl>(child)) impl->layout();
    if (auto* size = getParam<SizeParam>(Param::kSize, false))
        applyOwnSize(eng::Size(static_cast<float>(size->width), static_cast<float>(size->height)));
    placeAsRoot();
    return getContentSize();
}

void NvRelative::onLayout() {
    const eng::Size& box = getContentSize();
    auto* padding = getParam<PaddingParam>(Param::kPadding, false);
    double padL = padding ? padding->left : 0, padT = padding ? padding->top : 0;
    double padR = padding ? padding->right : 0, padB = padding ? padding->bottom : 0;
    for (eng::Node* child : getChildren()) {
        auto* impl = entry::kindOf<NvImpl>(child);
        if (!impl) continue;
        auto* margin = impl->getParam<MarginParam>(Param::kMargin, false);
        double mL = margin ? margin->left : 0, mT = margin ? margin->top : 0;
        double mR = margin ? margin->right : 0, mB = margin ? margin->bottom : 0;
        modifySize(child, box, impl->getParam<SizeParam>(Param::kSize, false), margin);
        if (auto* anchor = impl->getParam<AnchorParam>(Param::kAnchor, false))
            child->setAnchorPoint(eng::Vec2(static_cast<float>(anchor->x), static_cast<float>(anchor->y)));
        if (auto* pivot = impl->getParam<PivotParam>(Param::kPivot, false)) {
            // The pivot is a fraction of what padding and margins leave. In a box 200 wide with
            // padding 10 on both sides and margins 5 and 15, pivot 0.5 gives 15 + 160 * 0.5 = 95.
            // The y axis counts from the bottom, so it starts at the bottom padding and margin.
            double x = padL + mL + (box.width - padL - padR - mL - mR) * pivot->x;
            double y = padB + mB + (box.height - padT - padB - mT - mB) * pivot->y;
            child->setPosition(static_cast<float>(x), static_cast<float>(y));
        }
        impl->onLayout();
    }
}
