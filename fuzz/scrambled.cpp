// Fuzzes the scrambled-file reader (key length, key, scrambled byte form) through a real file.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "data/Obj.h"
#include "data/entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // On tmpfs the crash-safe replace (fsync, rename) costs next to nothing.
    static const std::string path = "/dev/shm/brk-fuzz-scrambled-" + std::to_string(getpid());
    if (!entry::writeFile(path, reinterpret_cast<const char*>(data), static_cast<int>(size))) return 0;
    Obj value;
    entry::openAndDecrypt(&value, path);
    value.toString();
    return 0;
}
