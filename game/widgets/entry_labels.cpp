/*
 * Builds labels and shortens text to a width. The builders create an NvLabel, colour it where they
 * take a colour, and leave attaching and placing to one shared helper. The trimming search cuts
 * the text in UTF-16 and turns each cut back into UTF-8 before it is shown, so a character is not
 * split.
 */
#include "widgets/entry_labels.h"

#include "data/entry.h"
#include "eng/base/Utf8.h"
#include "widgets/NvLabel.h"

namespace {

// The shortest text trim makes keeps this many UTF-16 units before the "...".
constexpr size_t kTrimKeep = 7;

template <typename T>
T* placed(eng::Node* parent, T* label, const eng::Vec2& position, const eng::Vec2& anchor) {
    if (!label) return nullptr;
    if (parent) parent->addChild(label);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    return label;
}

eng::Color4B textColor(int rgb) {
    eng::Color3B c = entry::color(rgb);
    return eng::Color4B(c.r, c.g, c.b, 255);
}

// Strict UTF-8 to UTF-16.
bool toUtf16(const std::string& text, std::u16string& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        // decodeNext moves i past the character it reads, which is why the loop has no step of its
        // own.
        if (!eng::utf8::decodeNext(text, i, cp)) return false;
        if (cp >= 0x10000) {
            // Code points from U+10000 up take two units. U+1F600 leaves 0xF600: the high bits,
            // 0x3D, give 0xD83D and the low ten, 0x200, give 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return true;
}

// False for a lone surrogate.
bool toUtf8(const std::u16string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // The length test must stay first, so that the unit after the last one is not read.
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            // Undoes the split: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // increment consumes the second half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        eng::utf8::append(out, cp);
    }
    return true;
}

}  // namespace

namespace entry {

NvLabel* addLabel(eng::Node* parent, const std::string& text, const std::string& font, float fontSize,
                  const eng::Vec2& position, int color, const eng::Vec2& anchor) {
    NvLabel* label = NvLabel::create(text, font, fontSize);
    label->setTextColor(textColor(color));
    return placed(parent, label, position, anchor);
}

NvLabel* addLabelBMF(eng::Node* parent, const std::string& text, const std::string& fntFile, float fontSize,
                     const eng::Vec2& position, const eng::Vec2& anchor) {
    // A null from createBMF passes through placed and comes back as null.
    return placed(parent, NvLabel::createBMF(text, fntFile, fontSize), position, anchor);
}

NvLabel* addLabelSTF(eng::Node* parent, const std::string& text, const std::string& font, float fontSize,
                     const eng::Vec2& position, int color, const eng::Vec2& anchor) {
    NvLabel* label = NvLabel::createSTF(text, font, fontSize);
    label->setTextColor(textColor(color));
    return placed(parent, label, position, anchor);
}

NvLabel* addLabelTTF(eng::Node* parent, const std::string& text, const eng::TTFConfig& config,
                     const eng::Vec2& position, int color, const eng::Vec2& anchor) {
    NvLabel* label = NvLabel::createTTF(text, config);
    label->setTextColor(textColor(color));
    return placed(parent, label, position, anchor);
}

void trimText(const std::string& text, float width, const std::function<float(const std::string&)>& show) {
    std::u16string units;
    if (!toUtf16(text, units)) return;
    std::string attempt;
    // Ten units are tried as 10, 9, 8 and 7. If none is narrow enough, the last attempt shown
    // stays on the label.
    for (size_t k = units.size(); k >= kTrimKeep; --k) {
        // A cut inside a surrogate pair is no text; the next shorter cut is.
        if (!toUtf8(units.substr(0, k), attempt)) continue;
        if (show(attempt + "...") < width) return;
    }
}

}  // namespace entry
