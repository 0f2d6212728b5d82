// The XOR-chain scrambler and the scrambled file: key length (2 bytes), the key, the value's byte form scrambled.
#include <cstdlib>

#include "data/NvBuffer.h"
#include "data/Obj.h"
#include "data/entry.h"

namespace entry {

void xorEncrypt(unsigned char* data, int length, const std::string& key) {
    if (!data || key.empty()) return;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const size_t size = key.size();
    unsigned char previous = 0;
    // A running key index: a division per byte cost more than the rest of the loop.
    for (int i = 0, j = 0; i < length; ++i) {
        data[i] = static_cast<unsigned char>(data[i] ^ k[j] ^ previous);
        previous = data[i];
        if (static_cast<size_t>(++j) == size) j = 0;
    }
}

void xorDecrypt(unsigned char* data, int length, const std::string& key) {
    if (!data || key.empty()) return;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const size_t size = key.size();
    unsigned char previous = 0;
    for (int i = 0, j = 0; i < length; ++i) {
        unsigned char scrambled = data[i];
        data[i] = static_cast<unsigned char>(scrambled ^ k[j] ^ previous);
        previous = scrambled;
        if (static_cast<size_t>(++j) == size) j = 0;
    }
}

bool encryptAndSave(Obj* value, const std::string& path, int keyLength) {
    if (!value) return false;
    if (keyLength < 1) keyLength = 1;
    if (keyLength > 32767) keyLength = 32767;
    NvBuffer buffer(1048576);
    std::string key(static_cast<size_t>(keyLength), ' ');
    for (char& c : key) c = static_cast<char>(0x20 + lrand48() % 95);
    buffer.putBuff(reinterpret_cast<const unsigned char*>(key.data()), keyLength);
    int start = buffer.getPosition();
    buffer.writeObj(value);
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
    // Without a key there is nothing to unscramble with: the value stays as it was.
    if (!key || keyLength <= 0) return false;
    int start = buffer.getPosition();
    xorDecrypt(buffer.getData() + start, length - start,
               std::string(reinterpret_cast<const char*>(key), static_cast<size_t>(keyLength)));
    buffer.readObj(value);
    return !buffer.isOverrun() && buffer.getPosition() == length;
}

} // namespace entry
