// The XOR-chain scrambler and the scrambled file: key length (2 bytes), the key, the value's byte form scrambled.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/NvBuffer.h"
#include "data/Obj.h"
#include "data/entry.h"

namespace entry {

namespace {

constexpr size_t kWord = sizeof(uint64_t);
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the scrambler reads bytes as little-endian words");

// c[i] = p[i] ^ k[i mod K] ^ c[i - 1]: scrambling chains on the byte it writes, unscrambling on the byte it
// reads. Eight bytes go at a time, little-endian in a 64-bit word: unscrambling XORs the word with itself moved
// up a byte; scrambling is a running XOR, which three shifts make across the word. The key is laid out
// repeated over a span that is a whole number of keys and at least a word, plus a word, so the key bytes of any
// word are one load.
template <bool Scramble>
void xorChain(unsigned char* data, int length, const std::string& key) {
    if (!data || key.empty() || length <= 0) return;
    const size_t size = key.size();
    const size_t span = size * ((kWord + size - 1) / size);
    std::vector<unsigned char> keys(span + kWord);
    for (size_t j = 0; j < keys.size(); ++j) keys[j] = static_cast<unsigned char>(key[j % size]);
    const size_t total = static_cast<size_t>(length);
    const size_t words = total - total % kWord;
    uint64_t previous = 0;  // the chained byte, in the low byte
    size_t j = 0;           // where the key stands, below span
    for (size_t i = 0; i < words; i += kWord) {
        uint64_t in, k;
        std::memcpy(&in, data + i, kWord);
        std::memcpy(&k, keys.data() + j, kWord);
        uint64_t out;
        if (Scramble) {
            uint64_t running = in ^ k;
            running ^= running << 8;
            running ^= running << 16;
            running ^= running << 32;
            out = running ^ (previous * 0x0101010101010101ull);
            // From the running XOR rather than from out: the chain from word to word is one XOR long.
            previous ^= running >> 56;
        } else {
            out = in ^ k ^ (in << 8) ^ previous;
            previous = in >> 56;
        }
        std::memcpy(data + i, &out, kWord);
        j += kWord;
        if (j >= span) j -= span;
    }
    unsigned char last = static_cast<unsigned char>(previous);
    for (size_t i = words; i < total; ++i, ++j) {
        const unsigned char in = data[i];
        const unsigned char out = static_cast<unsigned char>(in ^ keys[j] ^ last);
        data[i] = out;
        last = Scramble ? out : in;
    }
}

}  // namespace

void xorEncrypt(unsigned char* data, int length, const std::string& key) { xorChain<true>(data, length, key); }

void xorDecrypt(unsigned char* data, int length, const std::string& key) { xorChain<false>(data, length, key); }

bool encryptAndSave(Obj* value, const std::string& path, int keyLength) {
    if (!value) return false;
    if (keyLength < 1) keyLength = 1;
    if (keyLength > 32767) keyLength = 32767;
    NvBuffer buffer(1048576);
    std::string key(static_cast<size_t>(keyLength), ' ');
    for (char& c : key) c = static_cast<char>(0x20 + lrand48() % 95);
    buffer.putBuff(reinterpret_cast<const unsigned char*>(key.data()), keyLength);
    int start = buffer.getPosition();
    if (!buffer.writeObj(value)) return false;
    xorEncrypt(buffer.getData() + start, buffer.getPosition() - start, key);
    return writeFile(path, reinterpret_cast<const char*>(buffer.getData()), buffer.getPosition());
}

bool openAndDecrypt(Obj* value, const std::string& path) {
    if (!value) return false;
    char* bytes = nullptr;
    int length = readFile(path, bytes);
    if (length <= 0) return false;
    NvBuffer buffer(reinterpret_cast<unsigned char*>(bytes), length, false);
    int keyLength = 0;
    unsigned char* key = buffer.getBuff(keyLength);
    // A key cut short or of an impossible length: the value stays as it was.
    if (!key) return false;
    // An empty key scrambles nothing, so the byte form follows as it is.
    int start = buffer.getPosition();
    if (keyLength > 0)
        xorDecrypt(buffer.getData() + start, length - start,
                   std::string(reinterpret_cast<const char*>(key), static_cast<size_t>(keyLength)));
    buffer.readObj(value);
    return !buffer.isOverrun() && buffer.getPosition() == length;
}

}  // namespace entry
