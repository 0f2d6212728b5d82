#include "widgets/NvTouchGroup.h"

NvTouchGroup::NvTouchGroup() { setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE); }

NvTouchGroup* NvTouchGroup::create() {
    auto* group = new NvTouchGroup();
    return eng::created(group, group->init());
}

// The node refuses a child that already has a parent; only a child that arrived is registered.
void NvTouchGroup::addChild(eng::Node* child, int localZOrder, int tag) {
    eng::Node::addChild(child, localZOrder, tag);
    // The child's z-order is also handed to the touch list, so both start from the same order.
    if (child && child->getParent() == this) addTouch(child, localZOrder);
}

void NvTouchGroup::addChild(eng::Node* child, int localZOrder, const std::string& name) {
    eng::Node::addChild(child, localZOrder, name);
    if (child && child->getParent() == this) addTouch(child, localZOrder);
}

void NvTouchGroup::removeChild(eng::Node* child, bool cleanup) {
    // This must come before the node's own removal: afterwards the parent no longer matches, and
    // the child may already have been released.
    if (child && child->getParent() == this) removeTouch(child);
    eng::Node::removeChild(child, cleanup);
}

void NvTouchGroup::reorderChild(eng::Node* child, int localZOrder) {
    eng::Node::reorderChild(child, localZOrder);
    // Runs once the node has been given the new z-order; a node that is not a child of this group
    // has no touch entry here to update.
    if (child && child->getParent() == this) updateTouchOrder(child, -1);
}

void NvTouchGroup::removeAllChildrenWithCleanup(bool cleanup) {
    // The touch list is emptied while the children still exist, so it does not outlive them with
    // entries for released nodes.
    clearAllTouch();
    eng::Node::removeAllChildrenWithCleanup(cleanup);
}

bool NvTouchGroup::isSwallowTouch(eng::Touch* touch) {
    if (!_swallowTouch || !touch) return false;
    // In the group's own space the rectangle starts at the origin wherever the group stands. For a
    // 200 x 100 group the point (200, 100) is taken and (201, 50) is not.
    eng::Vec2 p = convertTouchToNodeSpace(touch);
    const eng::Size& size = getContentSize();
    return eng::Rect(eng::Vec2::ZERO, size).containsPoint(p);
}

NvLabel* NvTouchGroup::addLabel(const std::string& text, const std::string& font, float fontSize,
                                const eng::Vec2& position, int color, const eng::Vec2& anchor) {
    return entry::addLabel(this, text, font, fontSize, position, color, anchor);
}

NvLabel* NvTouchGroup::addLabelBMF(const std::string& text, const std::string& fntFile, float fontSize,
                                   const eng::Vec2& position, const eng::Vec2& anchor) {
    // Takes no colour, unlike the other label builders, so the label keeps the one it was created
    // with.
    return entry::addLabelBMF(this, text, fntFile, fontSize, position, anchor);
}

NvLabel* NvTouchGroup::addLabelSTF(const std::string& text, const std::string& font, float fontSize,
                                   const eng::Vec2& position, int color, const eng::Vec2& anchor) {
    return entry::addLabelSTF(this, text, font, fontSize, position, color, anchor);
}

NvLabel* NvTouchGroup::addLabelTTF(const std::string& text, const eng::TTFConfig& config, const eng::Vec2& position,
                                   int color, const eng::Vec2& anchor) {
    return entry::addLabelTTF(this, text, config, position, color, anchor);
}

NvSprite* NvTouchGroup::addSprite(const std::string& image, const eng::Vec2& position, const eng::Vec2& anchor) {
    // An image name that is not found still adds an empty sprite, so the result can be used
    // without a null check.
    return entry::addSprite(this, image, position, anchor);
}

NvScale9Sprite* NvTouchGroup::addScale9Sprite(const std::string& image, const eng::Size& size,
                                              const eng::Vec2& position, const eng::Vec2& anchor) {
    return entry::addScale9Sprite(this, image, size, position, anchor);
}

NvButton* NvTouchGroup::addButton(const std::string& image, const eng::Vec2& position, const eng::Vec2& anchor) {
    // The second argument picks the overload: a position gives a button of one image, a string
    // adds a pressed image, and a size gives a nine-slice button.
    return entry::addButton(this, image, position, anchor);
}

NvButton* NvTouchGroup::addButton(const std::string& normal, const std::string& pressed, const eng::Vec2& position,
                                  const eng::Vec2& anchor) {
    return entry::addButton(this, normal, pressed, position, anchor);
}

NvButton* NvTouchGroup::addButton(const std::string& image, const eng::Size& size, const eng::Vec2& position,
                                  const eng::Vec2& anchor) {
    return entry::addButton(this, image, size, position, anchor);
}
