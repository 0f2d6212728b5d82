// One-call label builders (make an NvLabel, colour it, add it to a parent, then set its anchor and position)
// and trim, which shortens any label's text with "..." to fit a width. The touch group offers the builders
// with itself as the parent. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "eng/scene/Label.h"
#include "eng/scene/Node.h"

class NvLabel;

namespace entry {

// `color` is 0xRRGGBB, given to the text with alpha 255.
NvLabel* addLabel(eng::Node* parent, const std::string& text, const std::string& font, float fontSize,
                  const eng::Vec2& position, int color, const eng::Vec2& anchor);
NvLabel* addLabelBMF(eng::Node* parent, const std::string& text, const std::string& fntFile, float fontSize,
                     const eng::Vec2& position, const eng::Vec2& anchor);
NvLabel* addLabelSTF(eng::Node* parent, const std::string& text, const std::string& font, float fontSize,
                     const eng::Vec2& position, int color, const eng::Vec2& anchor);
NvLabel* addLabelTTF(eng::Node* parent, const std::string& text, const eng::TTFConfig& config,
                     const eng::Vec2& position, int color, const eng::Vec2& anchor);

// The search behind trim: `show` sets a text and returns the label's width with it. Tries the whole text
// with "..." and then one UTF-16 unit less each time, keeping at least seven units; stops at the first
// attempt narrower than `width`. Text of six units or fewer, or that is not UTF-8, is left alone.
void trimText(const std::string& text, float width, const std::function<float(const std::string&)>& show);

// Shortens the label's text with "..." until it is narrower than `width`; nothing when it already fits.
// Any label will do: a node with getString and setString.
template <typename L>
void trim(L* label, float width) {
    if (!label || width > label->getContentSize().width) return;
    trimText(label->getString(), width, [label](const std::string& text) {
        label->setString(text);
        return label->getContentSize().width;
    });
}

}  // namespace entry
