// Base64 with the standard alphabet and "=" padding, no line breaks.
#include <cstdlib>
#include <cstring>

#include "data/entry.h"

namespace entry {

namespace {

// A character's position here is its 6-bit value; sextet computes the same mapping backwards, so
// the two must agree.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Decodes into `out` (room for length / 4 * 3 bytes); -1 when the text is not Base64.
int decodeInto(const char* data, int length, unsigned char* out) {
    // Each group of four characters gives 24 bits, cut into up to three bytes. "TWFu" has the
    // values 19, 22, 5 and 46, which join to 0x4D616E, the bytes of "Man"; "TQ==" has two pads and
    // gives the single byte "M".
    int written = 0;
    for (int i = 0; i < length; i += 4) {
        bool last = i + 4 == length;
        int pad = 0;
        int v[4];
        for (int j = 0; j < 4; ++j) {
            auto c = static_cast<unsigned char>(data[i + j]);
            // Padding counts only in the last two places of the last group, since one byte already
            // needs two characters. Elsewhere "=" falls through to sextet and is refused.
            if (c == '=' && last && j >= 2) {
                v[j] = 0;
                ++pad;
                continue;
            }
            if (pad > 0) return -1;  // "=" only at the very end
            v[j] = sextet(c);
            if (v[j] < 0) return -1;
        }
        unsigned bits = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out[written++] = static_cast<unsigned char>(bits >> 16);
        if (pad < 2) out[written++] = static_cast<unsigned char>(bits >> 8);
        if (pad < 1) out[written++] = static_cast<unsigned char>(bits);
    }
    return written;
}

}  // namespace

std::string encodeBase64(const char* data, int length) {
    std::string text;
    if (!data || length <= 0) return text;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 = 2 groups, or 8 characters.
    text.reserve(static_cast<size_t>((length + 2) / 3) * 4);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    for (int i = 0; i < length; i += 3) {
        int n = length - i < 3 ? length - i : 3;
        // One or two leftover bytes sit at the top of the 24 bits with zeros below, and "=" stands
        // in for each missing byte: "M" becomes "TQ==".
        unsigned bits = bytes[i] << 16;
        if (n > 1) bits |= bytes[i + 1] << 8;
        if (n > 2) bits |= bytes[i + 2];
        text += kAlphabet[(bits >> 18) & 63];
        text += kAlphabet[(bits >> 12) & 63];
        text += n > 1 ? kAlphabet[(bits >> 6) & 63] : '=';
        text += n > 2 ? kAlphabet[bits & 63] : '=';
    }
    return text;
}

std::string encodeBase64(const std::string& data) { return encodeBase64(data.data(), static_cast<int>(data.size())); }

std::string decodeBase64(const char* data, int length) {
    if (!data || length <= 0 || length % 4 != 0) return "";
    std::string out(static_cast<size_t>(length / 4 * 3), '\0');
    int n = decodeInto(data, length, reinterpret_cast<unsigned char*>(&out[0]));
    if (n < 0) return "";
    // The buffer was sized for unpadded text, so one or two spare bytes are cut off when the text
    // ends in "=".
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string decodeBase64(const std::string& data) { return decodeBase64(data.data(), static_cast<int>(data.size())); }

char* decodeBase64(const char* data, int length, int& outLength) {
    if (!data || length <= 0) return nullptr;
    // Such a length cannot be padded Base64, so the input is taken as plain bytes; the caller gets
    // a block to free in either case.
    if (length % 4 != 0) {
        char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length)));
        if (!copy) return nullptr;
        std::memcpy(copy, data, static_cast<size_t>(length));
        outLength = length;
        return copy;
    }
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length / 4 * 3)));
    if (!out) return nullptr;
    int n = decodeInto(data, length, out);
    if (n < 0) {
        std::free(out);
        outLength = 0;
        return nullptr;
    }
    outLength = n;
    return reinterpret_cast<char*>(out);
}

}  // namespace entry
