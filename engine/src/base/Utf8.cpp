/*
 * Converts between UTF-8 bytes and code points, one code point per call. decodeNext reads at a
 * position and moves it on, so a caller can loop over a string with it; append adds the bytes of a
 * code point to a string.
 */
#include "eng/base/Utf8.h"

namespace eng {
namespace utf8 {

// On failure neither i nor codePoint changes, so the caller must stop or move i itself. The end of
// the text gives false as well.
bool decodeNext(const std::string& text, size_t& i, char32_t& codePoint) {
    if (i >= text.size()) return false;
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t length;
    char32_t cp;
    if (lead < 0x80) {
        length = 1;
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return false;
    }
    if (length > text.size() - i) return false;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    static const char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses forms longer than needed, values past the Unicode range and surrogates. C3 A9 gives
    // (3 << 6) | 0x29 = 0xE9 and passes; C0 80 gives 0, below the 0x80 that two bytes must reach.
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    codePoint = cp;
    i += length;
    return true;
}

// Does no checking, so cp should be a value decodeNext would accept. 0x20AC takes the three-byte
// branch and becomes E2 82 AC.
void append(std::string& out, char32_t cp) {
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

}  // namespace utf8
}  // namespace eng
