// Fuzzes the record of unpacked packs as found in the pack folder: the packer opens it, writes it back, and
// reads back the same list.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/DataPacker.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"

namespace {

// Order counts: the lists are compared index by index, so the same packs in another order are not
// the same.
bool same(const std::vector<PackInfo>& a, const std::vector<PackInfo>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].version != b[i].version || a[i].size != b[i].size ||
            a[i].optional != b[i].optional)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static const std::string root = "/dev/shm/brk-fuzz-packinfos-" + std::to_string(getpid()) + "/";
    // Made on the first input and kept for the process, after the writable path is set. Each later
    // input reuses it, so setPath must replace what the input before left in it.
    static DataPacker* packer = [] {
        eng::FileUtils::getInstance()->setWritablePath(root);
        return new DataPacker();
    }();
    const std::string folder = root + "packs/";
    entry::createFolder(folder);
    entry::writeFile(folder + DataPacker::kInfoName, reinterpret_cast<const char*>(data), static_cast<int>(size));

    int infoVersion = 0;
    // The same bytes parsed without the file give the reference for what the packer reads from the
    // folder.
    std::vector<PackInfo> direct =
        DataPacker::loadFromBytes(reinterpret_cast<const char*>(data), static_cast<int>(size), infoVersion);
    packer->setPath(folder);
    // A copy, so that it still holds the first reading when setPath loads the folder again; a
    // reference could end up compared with itself.
    std::vector<PackInfo> read = packer->getUnpacked();
    if (!same(direct, read)) std::abort();
    packer->saveInfo();
    packer->setPath(folder);
    if (!same(read, packer->getUnpacked())) std::abort();
    return 0;
}
