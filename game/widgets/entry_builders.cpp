/*
 * Makes each widget with its class's own create function and passes it to addNode, which attaches
 * and places it.
 */
#include "widgets/entry_builders.h"

#include "widgets/NvButton.h"
#include "widgets/NvScale9Sprite.h"
#include "widgets/NvSprite.h"

namespace entry {

// A null parent is allowed: the sprite is then placed and returned unattached, and as it is
// autoreleased the caller must add or retain it soon.
NvSprite* addSprite(eng::Node* parent, const std::string& image, const eng::Vec2& position, const eng::Vec2& anchor) {
    return addNode(parent, NvSprite::create(image), position, anchor);
}

NvScale9Sprite* addScale9Sprite(eng::Node* parent, const std::string& image, const eng::Size& size,
                                const eng::Vec2& position, const eng::Vec2& anchor) {
    return addNode(parent, NvScale9Sprite::create(image, size), position, anchor);
}

NvButton* addButton(eng::Node* parent, const std::string& image, const eng::Vec2& position, const eng::Vec2& anchor) {
    return addNode(parent, NvButton::create(image, "", nullptr, eng::Vec2::ZERO, eng::Vec2::ZERO), position, anchor);
}

NvButton* addButton(eng::Node* parent, const std::string& normal, const std::string& pressed, const eng::Vec2& position,
                    const eng::Vec2& anchor) {
    // Both images are given here, and the null and zero arguments are the same as for the
    // one-image button.
    return addNode(parent, NvButton::create(normal, pressed, nullptr, eng::Vec2::ZERO, eng::Vec2::ZERO), position,
                   anchor);
}

NvButton* addButton(eng::Node* parent, const std::string& image, const eng::Size& size, const eng::Vec2& position,
                    const eng::Vec2& anchor) {
    // In this create the size goes first, and the empty string stands where the pressed image
    // would be.
    return addNode(parent, NvButton::create(size, image, "", nullptr, eng::Vec2::ZERO, eng::Vec2::ZERO), position,
                   anchor);
}

}  // namespace entry
