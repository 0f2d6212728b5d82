/*
 * Checks the request text first, then resolves root and file to real paths and compares them, so a
 * symlink is judged by its target. Every refusal, including a missing file, is an empty string.
 */
#include "ServedPath.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace devserver {

namespace {

std::string realPath(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// Compares whole segments: "a/../b" is caught, while "a..b" passes.
bool hasParentSegment(const std::string& relative) {
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        if (relative.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string resolveServedPath(const std::string& root, const std::string& relative) {
    if (root.empty() || relative.empty() || relative[0] == '/' || relative.find('\0') != std::string::npos ||
        hasParentSegment(relative))
        return std::string();
    std::string base = realPath(root);
    if (base.empty()) return std::string();
    std::string full = realPath(base + "/" + relative);
    // The separator check matters: with base "/srv/site", "/srv/site2/x" shares the prefix but has
    // '2' where '/' must stand.
    if (full.size() <= base.size() + 1 || full.compare(0, base.size(), base) != 0 || full[base.size()] != '/')
        return std::string();
    struct stat info;
    if (stat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::string();
    return full;
}

}  // namespace devserver
