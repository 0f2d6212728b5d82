/*
 * Measures and places children one after another along one axis, in two passes. layout goes
 * through the children first, adds up their sizes and margins and derives the container's own
 * size; onLayout then hands out positions from the container's final size. The passes share the
 * padding, orientation and stack length that layout stores, so layout has to run before onLayout.
 * With linear mode off, both passes go straight to NvRelative.
 */
#include "widgets/NvLinear.h"

#include <algorithm>

#include "touch/NodeKind.h"

namespace {

constexpr int kBackgroundZ = -10;

}  // namespace

NvLinear::NvLinear() {
    getParam<OrientationParam>(Param::kOrientation, true);
    getParam<ContentAlignParam>(Param::kContentAlign, true);
    setSize(eng::Size(SizeParam::kWrap, SizeParam::kWrap));
}

NvLinear* NvLinear::create() {
    auto* linear = new NvLinear();
    return eng::created(linear, linear->init());
}

NvLinear* NvLinear::setLinearMode(bool linear) {
    _linearMode = linear;
    return this;
}

NvLinear* NvLinear::setOrientation(int orientation) {
    getParam<OrientationParam>(Param::kOrientation, true)->orientation = orientation;
    return this;
}

NvLinear* NvLinear::setContentAlign(const eng::Vec2& align) {
    if (auto* param = getParam<ContentAlignParam>(Param::kContentAlign, true)) {
        param->x = align.x;
        param->y = align.y;
    }
    return this;
}

NvLinear* NvLinear::setBackground(eng::Node* background) {
    // Removing the current background first would free (or at least clean up) the node about to be added.
    if (background == _background) return this;
    if (_background) removeChild(_background, true);
    _background = background;
    if (background) {
        addChild(background, kBackgroundZ);
        background->setIgnoreAnchorPointForPosition(true);
    }
    return this;
}

// Both passes ask this, so the background, hidden children and children without an NvImpl take no
// room and are not positioned here.
NvImpl* NvLinear::stacked(eng::Node* child) const {
    return child != _background && child->isVisible() ? entry::kindOf<NvImpl>(child) : nullptr;
}

eng::Size NvLinear::layout() {
    if (!_linearMode) return NvRelative::layout();
    if (!isDirty()) return getContentSize();
    sortAllChildren();
    setDirty(false);

    float widthSum = 0, heightSum = 0, widest = 0, tallest = 0;
    for (eng::Node* child : getChildren()) {
        NvImpl* impl = stacked(child);
        if (!impl) continue;
        // Children are measured first, as a wrapping container takes its size from theirs; a
        // child's margins count as part of it.
        eng::Size size = impl->layout();
        if (auto* margin = impl->getParam<MarginParam>(Param::kMargin, false)) {
            size.width += margin->left + margin->right;
            size.height += margin->top + margin->bottom;
        }
        widthSum += size.width;
        heightSum += size.height;
        widest = std::max(widest, size.width);
        tallest = std::max(tallest, size.height);
    }

    auto* padding = getParam<PaddingParam>(Param::kPadding, false);
    _paddingLeft = padding ? padding->left : 0;
    _paddingTop = padding ? padding->top : 0;
    _paddingRight = padding ? padding->right : 0;
    _paddingBottom = padding ? padding->bottom : 0;
    auto* orientation = getParam<OrientationParam>(Param::kOrientation, false);
    _orientation = orientation ? orientation->orientation : OrientationParam::kHorizontal;
    bool horizontal = _orientation == OrientationParam::kHorizontal;
    // Taken before the padding is added, because onLayout subtracts the padding itself. In a row,
    // children 30 and 50 wide with a margin of 10 between them give 90; padding of 5 on both sides
    // makes the wrapped width 100.
    _stackLength = horizontal ? widthSum : heightSum;
    widthSum += _paddingLeft + _paddingRight;
    heightSum += _paddingTop + _paddingBottom;

    if (auto* size = getParam<SizeParam>(Param::kSize, false)) {
        eng::Size own(static_cast<float>(size->width), static_cast<float>(size->height));
        if (size->width == SizeParam::kWrap) own.width = horizontal ? widthSum : widest;
        if (size->height == SizeParam::kWrap) own.height = horizontal ? tallest : heightSum;
        applyOwnSize(own);
    }
    placeAsRoot();
    if (_background) _background->setContentSize(getContentSize());
    return getContentSize();
}

void NvLinear::onLayout() {
    if (!_linearMode) {
        NvRelative::onLayout();
        return;
    }
    const eng::Size& box = getContentSize();
    eng::Vec2 align(0.5f, 0.5f);
    if (auto* param = getParam<ContentAlignParam>(Param::kContentAlign, false)) align = param->toVec2();
    bool horizontal = _orientation == OrientationParam::kHorizontal;
    // The alignment shares out the free length: box 200, padding 5 on each side and stack 90 leave
    // 100, so align 0.5 starts the row at 55.
    float x = _paddingLeft + (box.width - _paddingLeft - _paddingRight - _stackLength) * align.x;
    // A column is filled downwards from y, as the y axis points up: align 1 starts it at the top
    // padding, align 0 lets it end on the bottom padding.
    float y = (box.height - _paddingTop) - (box.height - _paddingTop - _paddingBottom - _stackLength) * (1 - align.y);

    for (eng::Node* child : getChildren()) {
        NvImpl* impl = stacked(child);
        if (!impl) continue;
        auto* margin = impl->getParam<MarginParam>(Param::kMargin, false);
        float mL = margin ? margin->left : 0, mT = margin ? margin->top : 0;
        float mR = margin ? margin->right : 0, mB = margin ? margin->bottom : 0;
        modifySize(child, box, impl->getParam<SizeParam>(Param::kSize, false), nullptr);
        // Read after modifySize, so the position follows the size the child ends up with.
        const eng::Size& size = child->getContentSize();
        if (horizontal) {
            x += mL;
            child->setPosition(x + size.width / 2,
                               _paddingBottom + mB + size.height / 2 +
                                   (box.height - _paddingTop - _paddingBottom - mB - mT - size.height) * align.y);
            x += size.width + mR;
        } else {
            y -= mT;
            child->setPosition(_paddingLeft + mL + size.width / 2 +
                                   (box.width - _paddingLeft - _paddingRight - mL - mR - size.width) * align.x,
                               y - size.height / 2);
            y -= size.height + mB;
        }
        // Goes down to the child's own children once it has its size and place.
        impl->onLayout();
    }
}
