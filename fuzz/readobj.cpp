// Fuzzes the byte-form reader: any bytes must read without passing their end, and what was read must
// write and read back to the same size.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/NvBuffer.h"
#include "data/Obj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // An exact-size heap copy, so a read past the end is caught.
    auto* bytes = static_cast<unsigned char*>(std::malloc(size ? size : 1));  // the buffer frees it
    if (size) std::memcpy(bytes, data, size);
    NvBuffer buffer(bytes, static_cast<int>(size), false);
    Obj value;
    buffer.readObj(&value);

    NvBuffer again(64);
    again.writeObj(&value);
    again.setPosition(0);
    Obj copy;
    again.readObj(&copy);
    if (copy.size() != value.size()) std::abort();
    return 0;
}
