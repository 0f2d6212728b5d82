// The XOR-chain scrambler and the scrambled file: key length (2 bytes), the key, the value's byte form scrambled.
#include <cstdlib>

#include "data/NvBuffer.h"
#include "data/Obj.h"
#include "data/entry.h"

namespace entry {

namespace {

// c[i] = p[i] ^ k[i mod K] ^ c[i - 1]: scrambling chains on the byte it writes, unscrambling on the byte it
// reads. The data is walked one key length at a time, so the key index needs no division per byte.
template <bool Scramble>
void xorChain(unsigned char* data, int length, const std::string& key) {
    if (!data || key.empty()) return;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const int size = static_cast<int>(key.size());
    unsigned char previous = 0;
    for (int start = 0; start < length; start += size) {
        const int end = length - start < size ? length - start : size;
        unsigned char* block = data + start;
        for (int j = 0; j < end; ++j) {
            const unsigned char in = block[j];
            const unsigned char out = static_cast<unsigned char>(in ^ k[j] ^ previous);
            block[j] = out;
            previous = Scramble ? out : in;
        }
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
