/*
 * Maps asset names to existing files through FileUtils; an empty result covers every failure, so
 * callers need a single test.
 */
#include "render/AssetPath.h"

#include "eng/base/FileUtils.h"

namespace eng::assetpath {

std::string resolve(const std::string& name) {
    if (name.empty()) return {};
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename(name);  // absolute names come back unchecked
    return !path.empty() && files->isFileExist(path) ? path : std::string();
}

// Keeping the slash lets a file name be appended directly: "fonts/a.ttf" gives "fonts/".
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace eng::assetpath
