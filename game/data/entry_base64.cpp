// Base64 with the standard alphabet and "=" padding, no line breaks; base64url (RFC 4648, section 5) for text
// that travels in addresses and forms.
#include <cstdlib>
#include <cstring>

#include "data/entry.h"

namespace entry {

namespace {

// A character's position here is its six-bit value, and sextet() computes the same order from
// ranges, so neither can change alone. The two alphabets differ only at positions 62 and 63.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kUrlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// `last` holds the two characters that end the alphabet.
int sextet(unsigned char c, const char* last = "+/") {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == last[0]) return 62;
    if (c == last[1]) return 63;
    // "=" also ends up here, so each decoder has to deal with padding before it asks for a value.
    return -1;
}

// Every 3 bytes as 4 characters of `alphabet`; a short last group padded with "=" when `pad`.
std::string encodeWith(const char* data, int length, const char* alphabet, bool pad) {
    std::string text;
    if (!data || length <= 0) return text;
    // The padded length, rounded up to whole groups: 4 bytes make 2 groups and 8 characters.
    // Unpadded text may use less.
    text.reserve(static_cast<size_t>((length + 2) / 3) * 4);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    for (int i = 0; i < length; i += 3) {
        int n = length - i < 3 ? length - i : 3;
        // The bytes are read as unsigned, since a negative char would spread its sign over the
        // other bits. "Ma" gives 0x4D6100, cut into 19, 22, 4 and 0: "TWE=" with padding, "TWE"
        // without.
        unsigned bits = bytes[i] << 16;
        if (n > 1) bits |= bytes[i + 1] << 8;
        if (n > 2) bits |= bytes[i + 2];
        text += alphabet[(bits >> 18) & 63];
        text += alphabet[(bits >> 12) & 63];
        if (n > 1 || pad) text += n > 1 ? alphabet[(bits >> 6) & 63] : '=';
        if (n > 2 || pad) text += n > 2 ? alphabet[bits & 63] : '=';
    }
    return text;
}

// Decodes into `out` (room for length / 4 * 3 bytes); -1 when the text is not Base64.
int decodeInto(const char* data, int length, unsigned char* out) {
    int written = 0;
    // The length must be a multiple of 4, which both callers check first; otherwise the last group
    // would read past the input.
    for (int i = 0; i < length; i += 4) {
        bool last = i + 4 == length;
        int pad = 0;
        int v[4];
        for (int j = 0; j < 4; ++j) {
            auto c = static_cast<unsigned char>(data[i + j]);
            // Padding counts only as the third or fourth character of the final group. Anywhere
            // else "=" falls through to sextet() and is refused, and "TW=E" fails because a
            // character follows the padding.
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
        // One "=" leaves two bytes in the group and two leave one, so the zeros standing in for
        // padding never reach the output.
        if (pad < 2) out[written++] = static_cast<unsigned char>(bits >> 8);
        if (pad < 1) out[written++] = static_cast<unsigned char>(bits);
    }
    return written;
}

}  // namespace

std::string encodeBase64(const char* data, int length) { return encodeWith(data, length, kAlphabet, true); }

std::string encodeBase64(const std::string& data) { return encodeBase64(data.data(), static_cast<int>(data.size())); }

std::string decodeBase64(const char* data, int length) {
    if (!data || length <= 0 || length % 4 != 0) return "";
    // Sized for a text without padding, then cut down to the bytes really written.
    std::string out(static_cast<size_t>(length / 4 * 3), '\0');
    int n = decodeInto(data, length, reinterpret_cast<unsigned char*>(&out[0]));
    if (n < 0) return "";
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string decodeBase64(const std::string& data) { return decodeBase64(data.data(), static_cast<int>(data.size())); }

char* decodeBase64(const char* data, int length, int& outLength) {
    if (!data || length <= 0) return nullptr;
    if (length % 4 != 0) {
        char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length)));
        if (!copy) return nullptr;
        std::memcpy(copy, data, static_cast<size_t>(length));
        outLength = length;
        return copy;
    }
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length / 4 * 3)));
    if (!out) return nullptr;
    // Decoding may fail after some bytes are written, so the block is freed here and the caller
    // never receives a partial result.
    int n = decodeInto(data, length, out);
    if (n < 0) {
        std::free(out);
        outLength = 0;
        return nullptr;
    }
    outLength = n;
    return reinterpret_cast<char*>(out);
}

std::string encodeBase64Url(const std::string& data) {
    return encodeWith(data.data(), static_cast<int>(data.size()), kUrlAlphabet, false);
}

bool decodeBase64Url(const std::string& text, std::string* bytes) {
    size_t end = text.size();
    while (end > 0 && text.size() - end < 2 && text[end - 1] == '=') --end;
    // A single left-over character carries 6 bits, too few for a byte. Padding, when present, must
    // complete a group: "TQ==" passes, "TQ=" does not.
    if (end % 4 == 1 || (end < text.size() && (text.size() % 4 != 0))) return false;
    std::string out;
    out.reserve(end / 4 * 3 + 2);
    unsigned bits = 0;
    int count = 0;
    for (size_t i = 0; i < end; ++i) {
        const int v = sextet(static_cast<unsigned char>(text[i]), "-_");
        if (v < 0) return false;
        bits = (bits << 6 | static_cast<unsigned>(v)) & 0xFFFFFF;
        count += 6;
        // At most 6 bits wait between rounds, so one character releases at most one byte. For
        // "TWE" the count runs 6, 12 to 4 ("M"), 10 to 2 ("a"); the last 2 bits are zero, while
        // "TWF" would leave 01 and be refused.
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    // A canonical encoder leaves the bits past the last byte clear.
    if (count > 0 && (bits & ((1u << count) - 1)) != 0) return false;
    *bytes = std::move(out);
    return true;
}

}  // namespace entry
