// The socket protocol's frame as the development server speaks it: a 16-byte little-endian header and a
// payload scrambled with the XOR chain (flag bit 0) and then deflated (flag bit 1). Written apart from the
// game's own reader so that each checks the other. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace devserver {

struct Frame {
    static constexpr size_t kHeaderSize = 16;
    uint8_t flag = 0;
    uint16_t type = 0;
    uint8_t sRID = 128;
    uint32_t requestId = 0;
    uint32_t time = 0;
    std::string payload;  // the plain JSON text
};

// c[i] = p[i] ^ key[i mod K] ^ c[i - 1]; an empty key changes nothing.
void scramble(std::string& bytes, const std::string& key);
void unscramble(std::string& bytes, const std::string& key);
// zlib stream, or gzip wrapper when `gzip`.
std::string deflateBytes(const std::string& bytes, bool gzip = false);
// False for a damaged stream or one longer than `limit`.
bool inflateBytes(const std::string& bytes, std::string& out, size_t limit);

// Header fields as they stand, then the payload with the flag's treatment under `key`.
std::string encodeFrame(const Frame& frame, const std::string& key);
// A header announcing `dataLength` (which may be negative) and whatever bytes follow.
std::string encodeHeader(const Frame& frame, int32_t dataLength);
// The frame at the front of `bytes`: its size; 0 while incomplete; -1 for a negative data length. `frame`
// gets the decoded payload; `decoded` is false when it did not inflate.
long decodeFrame(const std::string& bytes, const std::string& key, Frame& frame, bool& decoded);

}  // namespace devserver
