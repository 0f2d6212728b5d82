/*
 * Turns embedded text back into bytes and unpacks compressed bytes in bounded memory; the two
 * functions share no state, and a caller can feed the output of decode to inflate.
 */
#include "scene/Base64.h"

#include <zlib.h>

namespace eng::base64 {

std::string decode(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3 / 4);
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+' || c == '-')
            v = 62;
        else if (c == '/' || c == '_')
            v = 63;
        else if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        else
            break;
        // Each character adds six bits, and a byte leaves once eight are waiting. "TW" is 19 and
        // 22, giving 1238; shifted right by 4 that is 77, 'M', with 4 bits left over.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

bool inflate(const std::string& compressed, std::string& out, size_t limit) {
    out.clear();
    if (compressed.empty()) return false;
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;  // 32: detect gzip or zlib header
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    zs.avail_in = static_cast<uInt>(compressed.size());
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = ::inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(chunk, sizeof chunk - zs.avail_out);
        // Checked after each 16 KiB chunk, so the output passes the limit by one chunk at most
        // before it is refused.
        if (out.size() > limit) {
            rc = Z_MEM_ERROR;
            break;
        }
        // Unused room in the chunk means zlib has no output waiting and needs input that is not
        // there. A full chunk may hide more output, so the loop goes on.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_DATA_ERROR;  // truncated stream
            break;
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) out.clear();
    return rc == Z_STREAM_END;
}

}  // namespace eng::base64
