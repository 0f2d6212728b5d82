// Fuzzes the stored settings file: whatever it holds, the settings read, and once written back they read again
// to the same values.
#include "eng/base/UserDefault.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/entry.h"
#include "eng/base/SaveWriter.h"

namespace {

// The empty name is tried as a key like the others; "written" is left out because the harness sets
// it and checks it on its own.
const char* const kKeys[] = {"", "a", "b", "music", "sound", "level", "name", "gold"};

bool sameValues(const eng::UserDefault& a, const eng::UserDefault& b) {
    for (const char* key : kKeys) {
        // NaN never equals itself, so two NaN readings are accepted as the same value through the
        // `fa != fa` test below.
        float fa = a.getFloatForKey(key, 0.5f), fb = b.getFloatForKey(key, 0.5f);
        if (a.getBoolForKey(key) != b.getBoolForKey(key) ||
            a.getIntegerForKey(key, -7) != b.getIntegerForKey(key, -7) || !(fa == fb || (fa != fa && fb != fb)) ||
            a.getStringForKey(key, "?") != b.getStringForKey(key, "?"))
            return false;
    }
    return true;
}

}  // namespace

// Input over 1 MiB is skipped, which also keeps the cast of `size` to int in range. The process id
// in the path keeps parallel runs off each other's file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static const std::string path = "/dev/shm/brk-fuzz-userdefault-" + std::to_string(getpid()) + ".json";
    if (!entry::writeFile(path, reinterpret_cast<const char*>(data), static_cast<int>(size))) return 0;
    eng::UserDefault settings(path);
    settings.setIntegerForKey("written", 1);
    settings.flush();
    // The writer has to finish before `again` opens the path, or the second read could see the old
    // bytes.
    if (!eng::SaveWriter::getInstance()->flush()) std::abort();
    eng::UserDefault again(path);
    if (!sameValues(settings, again) || again.getIntegerForKey("written") != 1) std::abort();
    return 0;
}
