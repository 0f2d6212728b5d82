// One-call builders: make a widget, add it to a parent, then set its position and anchor point. The touch
// group offers the same calls with itself as the parent. Main thread only.
#pragma once

#include <string>

#include "eng/scene/Node.h"

class NvButton;
class NvScale9Sprite;
class NvSprite;

namespace entry {

template <typename T>
T* addNode(eng::Node* parent, T* node, const eng::Vec2& position, const eng::Vec2& anchor) {
    if (!node) return nullptr;
    if (parent) parent->addChild(node);
    node->setPosition(position);
    node->setAnchorPoint(anchor);
    return node;
}

NvSprite* addSprite(eng::Node* parent, const std::string& image, const eng::Vec2& position, const eng::Vec2& anchor);
NvScale9Sprite* addScale9Sprite(eng::Node* parent, const std::string& image, const eng::Size& size,
                                const eng::Vec2& position, const eng::Vec2& anchor);
// A button of one image: no pressed image, no caption, so pressing tints it.
NvButton* addButton(eng::Node* parent, const std::string& image, const eng::Vec2& position, const eng::Vec2& anchor);
NvButton* addButton(eng::Node* parent, const std::string& normal, const std::string& pressed, const eng::Vec2& position,
                    const eng::Vec2& anchor);
// A nine-slice button of `size`.
NvButton* addButton(eng::Node* parent, const std::string& image, const eng::Size& size, const eng::Vec2& position,
                    const eng::Vec2& anchor);

}  // namespace entry
