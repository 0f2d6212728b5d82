#include "render/AssetPath.h"

#include "eng/base/FileUtils.h"

namespace eng::assetpath {

std::string resolve(const std::string& name) {
    if (name.empty()) return {};
    return FileUtils::getInstance()->fullPathForFilename(name);
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace eng::assetpath
