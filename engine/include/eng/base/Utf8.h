// UTF-8 decoding and encoding of single code points, strict about malformed input.
// Pure functions; safe on any thread.
#pragma once

#include <string>

namespace eng {
namespace utf8 {

// Decodes the code point that starts at byte `i`, moving `i` past it. False, with `i` unchanged, for a
// truncated or malformed sequence, an overlong form, a surrogate or a value past U+10FFFF.
bool decodeNext(const std::string& text, size_t& i, char32_t& codePoint);
// Appends the UTF-8 form of a valid code point.
void append(std::string& out, char32_t codePoint);

}  // namespace utf8
}  // namespace eng
