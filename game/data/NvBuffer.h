// Growable little-endian byte buffer with one read/write position, and the byte form of an Obj tree.
// Reads never pass the end of the data: a short read gives 0 or empty, marks the buffer overrun, and an
// object read stops there. A buffer belongs to one thread at a time; it owns its malloc block.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

class Obj;

class NvBuffer {
public:
    explicit NvBuffer(int size);
    // The whole file (through the search paths); empty when missing.
    explicit NvBuffer(const std::string& path);
    NvBuffer(unsigned char* bytes, int size, bool copy);
    ~NvBuffer();
    NvBuffer(const NvBuffer&) = delete;
    NvBuffer& operator=(const NvBuffer&) = delete;

    // Drops what the buffer held; takes over `bytes` (freed later with free) or copies them.
    void setData(unsigned char* bytes, int size, bool copy);
    void freeBuffer();
    unsigned char* getData() const { return _data; }
    int getPosition() const { return _position; }
    int bufferLength() const { return _capacity; }
    // Moves to `p`, then makes room for `p` more bytes.
    void setPosition(int p);
    void checkStorage(int n) {
        if (static_cast<long long>(_position) + n > _capacity) grow(static_cast<long long>(_position) + n);
    }
    static int preferSize(int a, int b) { return a > b ? a : b; }
    // Writes the bytes before the position to `path`.
    bool save(const std::string& path) const;
    // A read wanted more bytes than the data holds (or a length or depth the form cannot have).
    bool isOverrun() const { return _overrun; }

    void putChar(char value);
    void putShort(int value);
    void putInt(int value);
    void putInt64(long long value);
    void putDouble(double value);
    char getChar();
    int getShort();
    int getInt();
    long long getInt64();
    double getDouble();

    // 2-byte length, then the bytes.
    void putBuff(const unsigned char* bytes, int length);
    // The block inside the buffer (no copy); null with `length` 0 when it does not fit the data.
    unsigned char* getBuff(int& length);
    void putString(const std::string& text);
    std::string getString();

    // The most children, and bytes of a string or key, that the 2-byte counts of the form hold.
    static constexpr int kMaxCount = 32767;

    // Tag, count and children; a Map with writeMap, anything else with writeArray. The buffer is sized for the
    // whole form first instead of growing on the way. A value with more than kMaxCount children or bytes in any
    // container, string or key is refused: false, and nothing is written.
    bool writeObj(Obj* value);
    // The bytes writeObj writes for `value`; -1 when it refuses the value.
    static long long byteSize(Obj* value);
    void writeMap(Obj* value);
    void writeArray(Obj* value);
    // One tag, then readMap for 2 and readArray for anything else; what was read before a fault stays. A negative
    // count (one the form cannot hold) marks the overrun.
    void readObj(Obj* target);
    void readMap(Obj* target);
    void readArray(Obj* target);

private:
    void writeChild(Obj* child);
    static long long childSize(Obj* child);
    void readChildren(Obj* target, bool map, int depth);
    // True when `n` more bytes are there to read; otherwise marks the overrun and skips to the end.
    bool canRead(int n) {
        if (!_overrun && n >= 0 && static_cast<long long>(_position) + n <= _capacity) return true;
        return overrun();
    }
    // Marks the overrun and skips to the end; false.
    bool overrun();
    unsigned char* takeWrite(int n) {
        checkStorage(n);
        unsigned char* at = _data + _position;
        _position += n;
        return at;
    }
    void grow(long long need);

    int _position = 0;
    unsigned char* _data = nullptr;
    int _capacity = 0;
    bool _overrun = false;
};

// The fixed-size fields are inline: the byte form writes and reads one per value.
inline void NvBuffer::putChar(char value) { *takeWrite(1) = static_cast<unsigned char>(value); }

inline void NvBuffer::putShort(int value) {
    unsigned char* at = takeWrite(2);
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

inline void NvBuffer::putInt(int value) {
    auto bits = static_cast<uint32_t>(value);
    unsigned char* at = takeWrite(4);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

inline void NvBuffer::putInt64(long long value) {
    auto bits = static_cast<uint64_t>(value);
    unsigned char* at = takeWrite(8);
    for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

inline void NvBuffer::putDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    putInt64(static_cast<long long>(bits));
}

inline char NvBuffer::getChar() {
    if (!canRead(1)) return 0;
    return static_cast<char>(_data[_position++]);
}

inline int NvBuffer::getShort() {
    if (!canRead(2)) return 0;
    const unsigned char* at = _data + _position;
    _position += 2;
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
}

inline int NvBuffer::getInt() {
    if (!canRead(4)) return 0;
    const unsigned char* at = _data + _position;
    _position += 4;
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

inline long long NvBuffer::getInt64() {
    if (!canRead(8)) return 0;
    const unsigned char* at = _data + _position;
    _position += 8;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(at[i]) << (8 * i);
    return static_cast<long long>(bits);
}
