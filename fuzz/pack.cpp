// Fuzzes resource-pack extraction: the pack file is unpacked into an empty folder three levels below a root of
// its own, and whatever the pack says, nothing may appear beside that folder on the way up, nothing but plain
// files and folders inside it, and no more bytes than the pack holds.
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/DataPacker.h"
#include "data/entry.h"

namespace {

long long unpackedBytes = 0;
bool strange = false;

int visit(const char*, const struct stat* info, int kind, struct FTW*) {
    if (kind == FTW_F && S_ISREG(info->st_mode))
        unpackedBytes += info->st_size;
    else if (kind != FTW_D && kind != FTW_DP)
        strange = true;
    return 0;
}

// True when `folder` holds exactly the entry `only` (and, when given, `also`).
bool holdsOnly(const std::string& folder, const char* only, const char* also = nullptr) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool clean = true;
    while (dirent* e = readdir(dir)) {
        const char* n = e->d_name;
        if (std::strcmp(n, ".") && std::strcmp(n, "..") && std::strcmp(n, only) && !(also && !std::strcmp(n, also)))
            clean = false;
    }
    closedir(dir);
    return clean;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static const std::string root = "/dev/shm/brk-fuzz-pack-" + std::to_string(getpid()) + "/";
    const std::string packFile = root + "pack.bin", folder = root + "a/b/out/";
    entry::removeFolder(root + "a");
    entry::createFolder(folder);
    if (!entry::writeFile(packFile, reinterpret_cast<const char*>(data), static_cast<int>(size))) return 0;

    std::string name;
    int version = 0;
    DataPacker::extractPack(folder, packFile, name, version);

    unpackedBytes = 0;
    strange = false;
    nftw(folder.c_str(), visit, 16, FTW_PHYS);
    if (strange || unpackedBytes > static_cast<long long>(size)) std::abort();
    if (!holdsOnly(root, "a", "pack.bin") || !holdsOnly(root + "a/", "b") || !holdsOnly(root + "a/b/", "out"))
        std::abort();
    return 0;
}
