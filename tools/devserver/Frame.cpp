/*
 * Converts frames to and from bytes: a 16-byte little-endian header followed by the payload. Bit 1
 * of the flag scrambles the payload and bit 2 compresses it. Encoding scrambles first and
 * compresses second, so decoding must inflate before it unscrambles. No state is kept between
 * calls.
 */
#include "Frame.h"

#include <zlib.h>

namespace devserver {

namespace {

// 64 MiB, the most a received payload may inflate to.
constexpr size_t kMaxInflate = size_t(64) << 20;

// Lowest byte first: 0x1234 in two bytes becomes 34 12.
void putLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

// Starts at the highest byte, so each shift makes room for the next lower one. The caller must
// make sure the bytes are there.
uint32_t getLE(const std::string& in, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | uint8_t(in[at + size_t(i)]);
    return value;
}

}  // namespace

// Each byte is mixed with a key byte and the scrambled byte before it. With the one-byte key 01,
// the bytes 41 41 become 40 00. An empty key changes nothing.
void scramble(std::string& bytes, const std::string& key) {
    if (key.empty()) return;
    uint8_t previous = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = char(uint8_t(bytes[i]) ^ uint8_t(key[i % key.size()]) ^ previous);
        previous = uint8_t(bytes[i]);
    }
}

void unscramble(std::string& bytes, const std::string& key) {
    if (key.empty()) return;
    uint8_t previous = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Saved before it is overwritten, because the next byte needs the scrambled value, not the
        // plain one.
        uint8_t scrambled = uint8_t(bytes[i]);
        bytes[i] = char(scrambled ^ uint8_t(key[i % key.size()]) ^ previous);
        previous = scrambled;
    }
}

std::string deflateBytes(const std::string& bytes, bool gzip) {
    z_stream stream{};
    // Adding 16 to the window bits selects a gzip wrapper instead of a zlib one.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    // Sized for the worst case, so a single deflate call with Z_FINISH can complete.
    std::string out(deflateBound(&stream, uLong(bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

bool inflateBytes(const std::string& bytes, std::string& out, size_t limit) {
    z_stream stream{};
    // Adding 32 makes zlib detect a zlib or gzip header by itself.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    out.clear();
    char chunk[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof(chunk);
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, sizeof(chunk) - stream.avail_out);
        // Tested after each chunk, so the output passes the limit by at most one chunk before the
        // loop stops.
        if (out.size() > limit) result = Z_MEM_ERROR;
    }
    inflateEnd(&stream);
    // Input cut short never reaches the stream end and so counts as a failure.
    return result == Z_STREAM_END;
}

// The length is that of the payload as sent, after scrambling and compression. The order and
// widths must match the offsets in decodeFrame.
std::string encodeHeader(const Frame& frame, int32_t dataLength) {
    std::string out;
    out.push_back(char(frame.flag));
    putLE(out, frame.type, 2);
    out.push_back(char(frame.sRID));
    putLE(out, frame.requestId, 4);
    putLE(out, frame.time, 4);
    putLE(out, uint32_t(dataLength), 4);
    return out;
}

std::string encodeFrame(const Frame& frame, const std::string& key) {
    std::string data = frame.payload;
    if (frame.flag & 1) scramble(data, key);
    if (frame.flag & 2) data = deflateBytes(data);
    return encodeHeader(frame, int32_t(data.size())) + data;
}

// Returns the bytes used, 0 when more must arrive, or -1 for a negative length. A payload that
// will not inflate still returns its size, with decoded false and an empty payload, so a caller
// can step past it. For 0 and -1, decoded and frame are left untouched.
long decodeFrame(const std::string& bytes, const std::string& key, Frame& frame, bool& decoded) {
    if (bytes.size() < Frame::kHeaderSize) return 0;
    int32_t length = int32_t(getLE(bytes, 12, 4));
    if (length < 0) return -1;
    // Subtracting from the size already checked avoids overflow when a huge length is announced.
    if (bytes.size() - Frame::kHeaderSize < size_t(length)) return 0;
    frame.flag = uint8_t(bytes[0]);
    frame.type = uint16_t(getLE(bytes, 1, 2));
    frame.sRID = uint8_t(bytes[3]);
    frame.requestId = getLE(bytes, 4, 4);
    frame.time = getLE(bytes, 8, 4);
    std::string data = bytes.substr(Frame::kHeaderSize, size_t(length));
    decoded = true;
    // Passes a copy as input, because inflateBytes clears its output first.
    if (frame.flag & 2) decoded = inflateBytes(std::string(data), data, kMaxInflate);
    if (decoded && (frame.flag & 1)) unscramble(data, key);
    frame.payload = decoded ? data : std::string();
    return long(Frame::kHeaderSize) + length;
}

}  // namespace devserver
