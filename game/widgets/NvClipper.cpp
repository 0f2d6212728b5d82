/*
 * Sizes a texture once from the first content, adds that content as a centred child and switches
 * on automatic redraw. The child overrides pair each render-texture call with the matching touch
 * registration, and _content is cleared when that child is removed. Content set later is centred
 * in the same rectangle, because the size is fixed in init.
 */
#include "widgets/NvClipper.h"

NvClipper* NvClipper::create(eng::Node* content) {
    auto* clipper = new NvClipper();
    return eng::created(clipper, clipper->init(content));
}

bool NvClipper::init(eng::Node* content) {
    if (!content) return false;
    const eng::Size& size = content->getContentSize();
    // The texture takes whole numbers, so a width of 100.7 becomes 100 here while the node keeps
    // the fractional size.
    if (!initWithWidthAndHeight(static_cast<int>(size.width), static_cast<int>(size.height))) return false;
    setContentSize(size);
    setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    getSprite()->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    getSprite()->setPosition(size.width / 2, size.height / 2);
    getTexture()->setAntiAliasTexParameters();
    setClearColor(eng::Color4F(0, 0, 0, 0));
    setAutoDraw(true);
    setContent(content);
    return true;
}

NvClipper* NvClipper::setContent(eng::Node* content) {
    if (_content) removeChild(_content, true);
    _content = content;
    if (!content) return this;
    addChild(content);
    const eng::Size& size = getContentSize();
    content->setPosition(size.width / 2, size.height / 2);
    return this;
}

void NvClipper::addChild(eng::Node* child, int localZOrder, int tag) {
    eng::RenderTexture::addChild(child, localZOrder, tag);
    // Registered only once the base call has really made this node the parent.
    if (child && child->getParent() == this) addTouch(child, localZOrder);
}

void NvClipper::addChild(eng::Node* child, int localZOrder, const std::string& name) {
    eng::RenderTexture::addChild(child, localZOrder, name);
    if (child && child->getParent() == this) addTouch(child, localZOrder);
}

void NvClipper::removeChild(eng::Node* child, bool cleanup) {
    if (!child || child->getParent() != this) return;
    // Touch is dropped first, while the child is still alive; the base call may release the last
    // reference.
    removeTouch(child);
    if (child == _content) _content = nullptr;
    eng::RenderTexture::removeChild(child, cleanup);
}

void NvClipper::reorderChild(eng::Node* child, int localZOrder) {
    eng::RenderTexture::reorderChild(child, localZOrder);
    if (child && child->getParent() == this) updateTouchOrder(child, -1);
}

void NvClipper::removeAllChildrenWithCleanup(bool cleanup) {
    clearAllTouch();
    eng::RenderTexture::removeAllChildrenWithCleanup(cleanup);
    _content = nullptr;
}
