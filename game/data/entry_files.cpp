// File helpers over the engine's file utilities.
#include <cstdlib>
#include <cstring>

#include "data/entry.h"
#include "eng/base/FileUtils.h"

namespace entry {

bool createFolder(const std::string& path) { return eng::FileUtils::getInstance()->createDirectory(path); }

bool removeFolder(const std::string& path) { return eng::FileUtils::getInstance()->removeDirectory(path); }

bool writeFile(const std::string& path, const char* data, int length) {
    // Null data is accepted with length 0, which asks for an empty file.
    if (length < 0 || (length > 0 && !data)) return false;
    return eng::FileUtils::getInstance()->writeDataToFile(data, static_cast<size_t>(length), path);
}

int readFile(const std::string& path, char*& out) {
    out = nullptr;
    std::vector<unsigned char> bytes = eng::FileUtils::getInstance()->getDataFromFile(path);
    // The length travels as an int; larger files are not ours to read.
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return 0;
    // The vector dies on return, so the bytes move to a block the caller can keep and release with
    // free.
    out = static_cast<char*>(std::malloc(bytes.size()));
    if (!out) return 0;
    std::memcpy(out, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

long long getFileSize(const std::string& path) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    long long size = files->getFileSize(files->fullPathForFilename(path));
    // A missing file's -1 becomes 1, the same answer as for a one-byte file, so callers must test
    // for existence separately. Storage::hasFile does so and asks the engine for the size
    // directly.
    return size < 0 ? -size : size;
}

}  // namespace entry
