// Turns an asset name into a readable path through FileUtils search paths. Thread-safe, like FileUtils.
#pragma once

#include <string>

namespace eng::assetpath {

// Full path of an existing file, or empty.
std::string resolve(const std::string& name);
// The folder part of a path, with its trailing slash (empty for a bare name).
std::string folderOf(const std::string& path);

}  // namespace eng::assetpath
