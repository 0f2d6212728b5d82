#include "widgets/entry_labels.h"

#include "data/entry.h"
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

// Strict UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF) to UTF-16.
bool toUtf16(const std::string& text, std::u16string& out) {
    out.clear();
    size_t i = 0, n = text.size();
    while (i < n) {
        auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        unsigned char b = byte(i);
        uint32_t cp;
        size_t len;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            len = 4;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return true;
}

// False for a lone surrogate.
bool toUtf8(const std::u16string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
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
    for (size_t k = units.size(); k >= kTrimKeep; --k) {
        // A cut inside a surrogate pair is no text; the next shorter cut is.
        if (!toUtf8(units.substr(0, k), attempt)) continue;
        if (show(attempt + "...") < width) return;
    }
}

}  // namespace entry
