/*
 * Turns a packet into its wire frame and back. Reading goes from the header size check through
 * optional inflating and unscrambling to the JSON parser, so each step works on the bytes the step
 * before produced. Writing takes the raw data when set, otherwise the value's compact JSON, and
 * both writeJson forms end in writeFrame. The inflate state and the JSON text buffer are kept per
 * thread and reused from packet to packet.
 */
#include "net/Packet.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "data/entry.h"
#include "net/SuperManager.h"

namespace {

constexpr size_t kDumpPiece = 5120;

// Goes from the highest byte down, so the bytes 2C 01 give 0x012C = 300 on any host byte order and
// at any alignment. The unsigned char cast keeps a byte of 0x80 or more from sign-extending over
// the rest.
uint32_t readLE(const char* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(at[i]);
    return value;
}

void writeLE(char* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// One inflate state per thread, reset between payloads: setting one up costs more than a small payload.
struct Inflater {
    z_stream stream{};
    bool ready = false;
    ~Inflater() {
        if (ready) inflateEnd(&stream);
    }
};

// Damaged also covers a stream that is cut short and a zlib state that cannot be set up; OverLimit
// is kept apart because readJson reports it through isOverLimit.
enum class Inflated { Whole, Damaged, OverLimit };

// An inflated payload: its bytes, with one more byte of room for the zero that ends the text for the parser.
struct InflatedText {
    std::unique_ptr<char[]> bytes;
    size_t length = 0;
};

// Inflates a zlib or gzip stream into `out`, stopping once it would exceed `limit` bytes.
Inflated inflatePayload(const char* data, int length, int limit, InflatedText& out) {
    thread_local Inflater inflater;
    z_stream& stream = inflater.stream;
    // 15 window bits plus 32: detect the zlib or the gzip wrapper.
    if (!inflater.ready) {
        if (inflateInit2(&stream, 15 + 32) != Z_OK) return Inflated::Damaged;
        inflater.ready = true;
    } else if (inflateReset(&stream) != Z_OK) {
        return Inflated::Damaged;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = static_cast<uInt>(length);
    // Starts at four times the input but at least 4096 bytes, never past the limit. A 100-byte
    // payload under a limit of 103,200 starts at 4096 and doubles up to 65,536, then gets the full
    // 103,200.
    size_t room = static_cast<size_t>(std::min(limit, std::max(length * 4, 4096)));
    out.bytes.reset(new char[room + 1]);
    int result = Z_OK;
    while (result == Z_OK) {
        // total_out, which the reset puts back to 0, is both the count of bytes produced and the
        // next write position. A full block grows before inflate runs again, so inflate always has
        // output room; a full block at the limit with the stream's end not yet reached counts as
        // over it.
        if (stream.total_out == room) {
            if (room >= static_cast<size_t>(limit)) return Inflated::OverLimit;
            const size_t grown = std::min(room * 2, static_cast<size_t>(limit));
            std::unique_ptr<char[]> bigger(new char[grown + 1]);
            std::memcpy(bigger.get(), out.bytes.get(), room);
            out.bytes = std::move(bigger);
            room = grown;
        }
        stream.next_out = reinterpret_cast<Bytef*>(out.bytes.get() + stream.total_out);
        stream.avail_out = static_cast<uInt>(room - stream.total_out);
        result = inflate(&stream, Z_NO_FLUSH);
        // No input left and no more output coming: the stream was cut short.
        if (result == Z_BUF_ERROR && stream.avail_in == 0) break;
        if (result == Z_BUF_ERROR) result = Z_OK;
    }
    out.length = stream.total_out;
    return result == Z_STREAM_END ? Inflated::Whole : Inflated::Damaged;
}

// The compact JSON of a packet's value goes into a text buffer each thread keeps, so a warm writer grows nothing;
// one grown past kKeptText bytes is given back when the frame is written.
constexpr size_t kKeptText = 64 * 1024;

// Borrows the thread's single buffer and clears it on entry, so two of these must not be alive on
// one thread at once: the second would wipe the first one's text.
struct PayloadText {
    rapidjson::StringBuffer& text;
    PayloadText() : text(kept()) { text.Clear(); }
    ~PayloadText() {
        if (text.GetSize() <= kKeptText) return;
        // Clearing comes first because ShrinkToFit keeps room for whatever the buffer still holds.
        text.Clear();
        text.ShrinkToFit();
    }
    static rapidjson::StringBuffer& kept() {
        thread_local rapidjson::StringBuffer buffer;
        return buffer;
    }
};

}  // namespace

Packet::Packet() = default;

Packet::~Packet() { freeData(); }

int Packet::announcedSize(const char* bytes, int length) {
    if (!bytes || length < kHeaderSize) return 0;
    int dataLength = static_cast<int32_t>(readLE(bytes + 12, 4));
    // The upper bound keeps the sum below from overflowing int; a length beyond it gives -1 just
    // like a negative one.
    if (dataLength < 0 || dataLength > INT32_MAX - kHeaderSize) return -1;
    return kHeaderSize + dataLength;
}

int Packet::isPacket(const char* bytes, int length) {
    int size = announcedSize(bytes, length);
    // An announced -1 is not greater than the length, so it passes through, while a frame still
    // arriving gives 0. With 20 data bytes announced, 35 bytes give 0 and 36 give 36.
    return size > length ? 0 : size;
}

int Packet::readJson(char* bytes, int length, const std::string& key, int inflateLimit) {
    _overLimit = false;
    int size = isPacket(bytes, length);
    if (size <= 0) {
        _valid = false;
        return size;
    }
    _flag = static_cast<uint8_t>(bytes[0]);
    _type = static_cast<uint16_t>(readLE(bytes + 1, 2));
    _sRID = static_cast<uint8_t>(bytes[3]);
    _requestID = readLE(bytes + 4, 4);
    _time = readLE(bytes + 8, 4);
    int dataLength = size - kHeaderSize;
    if (dataLength == 0) return size;
    char* data = bytes + kHeaderSize;
    InflatedText inflated;
    _valid = true;
    if (_flag & kFlagCompressed) {
        // The product is taken in long long because 1032 times a data length above about 2 million
        // no longer fits an int. A 100-byte payload may inflate to 103,200 bytes at most, well
        // under the default limit.
        const long long bound =
            std::min<long long>(inflateLimit, static_cast<long long>(kMaxInflateRatio) * dataLength);
        Inflated result = inflatePayload(data, dataLength, static_cast<int>(bound), inflated);
        _valid = result == Inflated::Whole;
        _overLimit = result == Inflated::OverLimit;
        data = inflated.bytes.get();
        dataLength = static_cast<int>(inflated.length);
    }
    _readLength = dataLength;
    // Unscrambling follows inflating, so a sender has to scramble before it compresses. Without
    // compression this changes the caller's buffer, so the same frame must not be read from it
    // twice.
    if (_valid && (_flag & kFlagScrambled)) entry::xorDecrypt(reinterpret_cast<unsigned char*>(data), dataLength, key);
    // An inflated text is ours to parse in place; the caller's bytes are copied first.
    if (_valid && dataLength > 0 && inflated.bytes) {
        // Fits even when the text fills its block, since inflatePayload allocates one byte more
        // than its room.
        data[dataLength] = '\0';
        _valid = parseInPlace(data);
    } else {
        _valid = _valid && dataLength > 0 && parseText(data, dataLength);
    }
    return size;
}

int Packet::writeJson(char* out) {
    if (_data) return writeFrame(out, _data, _dataLength, false);
    PayloadText payload;
    writeCompact(payload.text);
    return writeFrame(out, payload.text.GetString(), static_cast<int>(payload.text.GetSize()), _flag & kFlagScrambled);
}

int Packet::writeJson(std::vector<char>& out) {
    // The old end is kept as an offset, not a pointer, because resize may move the storage.
    size_t at = out.size();
    if (_data) {
        out.resize(at + static_cast<size_t>(kHeaderSize + _dataLength));
        return writeFrame(out.data() + at, _data, _dataLength, false);
    }
    PayloadText payload;
    writeCompact(payload.text);
    out.resize(at + kHeaderSize + payload.text.GetSize());
    return writeFrame(out.data() + at, payload.text.GetString(), static_cast<int>(payload.text.GetSize()),
                      _flag & kFlagScrambled);
}

// Without raw data each call serialises the whole value again, and so does getSize.
int Packet::getDataLength() const { return _data ? _dataLength : static_cast<int>(toString().size()); }

void Packet::setData(char* bytes, int length, bool copy) {
    // The old block is freed first, so `bytes` must not point into the data the packet already
    // holds.
    freeData();
    if (!bytes || length <= 0) {
        // Without `copy` the block belongs to the packet even when it is rejected, so it is freed
        // here and the caller must not touch it again.
        if (!copy) std::free(bytes);
        return;
    }
    if (copy) {
        _data = static_cast<char*>(std::malloc(static_cast<size_t>(length)));
        if (!_data) std::abort();
        std::memcpy(_data, bytes, static_cast<size_t>(length));
    } else {
        _data = bytes;
    }
    _dataLength = length;
}

void Packet::freeData() {
    std::free(_data);
    // Clearing the pointer makes a repeated call harmless and sends the next write back to the
    // packet's value.
    _data = nullptr;
    _dataLength = 0;
}

std::vector<std::string> Packet::dump(const char* tag) const {
    std::vector<std::string> pieces;
    if (_flag == kFlagQuiet) return pieces;
    char header[512];
    std::snprintf(header, sizeof(header),
                  "%s\nFLAG(%u)______TYPE(%u)______sRID(%u|%u)\n____________REQUESTID(%u)_____________\n"
                  "_______________TIME(%u)_______________\n___________DATA_LENGTH(%u)____________",
                  tag ? tag : "", unsigned(_flag), unsigned(_type), unsigned(_sRID >> 7), unsigned(_sRID & 127),
                  unsigned(_requestID), unsigned(_time), unsigned(getDataLength()));
    std::string text = std::string(header) + getDescription("", "  ");
    // A text of 12,000 characters gives pieces of 5120, 5120 and 1760.
    for (size_t at = 0; at < text.size(); at += kDumpPiece) pieces.push_back(text.substr(at, kDumpPiece));
    return pieces;
}

void Packet::print(const char* tag) const {
#ifndef NDEBUG
    for (const std::string& piece : dump(tag)) std::fprintf(stderr, "%s\n", piece.c_str());
#else
    (void)tag;
#endif
}

int Packet::writeFrame(char* out, const char* payload, int length, bool scramble) const {
    out[0] = static_cast<char>(_flag);
    writeLE(out + 1, _type, 2);
    out[3] = static_cast<char>(_sRID);
    writeLE(out + 4, _requestID, 4);
    writeLE(out + 8, _time, 4);
    writeLE(out + 12, static_cast<uint32_t>(length), 4);
    if (length > 0) std::memcpy(out + kHeaderSize, payload, static_cast<size_t>(length));
    // Scrambles the copy in `out`, leaving the payload source unchanged; the header stays readable
    // so a receiver can find the size and flag first.
    if (scramble) entry::xorEncrypt(reinterpret_cast<unsigned char*>(out + kHeaderSize), length, writeKey());
    return kHeaderSize + length;
}

// The session key is looked up at each write, so a packet without its own key uses the one current
// at that moment.
std::string Packet::writeKey() const {
    if (!_key.empty()) return _key;
    SuperManager* manager = SuperManager::getInstance();
    return manager ? manager->getSessionKey() : std::string();
}
