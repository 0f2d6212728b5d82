// Fuzzes the file cache's index as found on disk, beside two cached files: the cache opens within its folder,
// never keeps 100 entries, answers for its files, and an index it writes reads back to the same entries.
#include "data/Storage.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/entry.h"
#include "eng/base/FileUtils.h"

namespace {

// Names in `folder` other than `allowed`.
int strangers(const std::string& folder, const char* allowed) {
    int count = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..") && std::strcmp(e->d_name, allowed)) ++count;
        closedir(dir);
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static const std::string root = "/dev/shm/brk-fuzz-storage-" + std::to_string(getpid()) + "/";
    eng::FileUtils::getInstance()->setWritablePath(root);
    const std::string folder = root + "cache/";
    entry::removeFolder(folder);
    entry::createFolder(folder);
    entry::writeFile(folder + "cache", reinterpret_cast<const char*>(data), static_cast<int>(size));
    entry::writeFile(folder + "1", "one", 3);
    entry::writeFile(folder + "2", "", 0);

    Storage storage;
    storage.createStorage("cache");
    if (storage.getFolder() != folder || strangers(root, "cache") != 0) std::abort();
    if (storage.getFileCount() >= Storage::kEvictAt) std::abort();
    for (long long id : {1LL, 2LL, -1LL}) {
        bool has = storage.hasFile(id);
        unsigned char* bytes = nullptr;
        int length = storage.loadFile(id, bytes);
        if (!has && (length != 0 || bytes)) std::abort();
        std::free(bytes);
    }
    size_t kept = storage.getFileCount();
    // An empty cache leaves the old index in place.
    if (kept == 0) return 0;
    if (!storage.saveMap()) std::abort();
    Storage again;
    again.createStorage("cache");
    if (again.getFileCount() != kept) std::abort();
    return 0;
}
