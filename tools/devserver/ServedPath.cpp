/*
 * Splits a request path into components and opens them one after another, each relative to the
 * descriptor of the folder before it. Descriptors are held by shared pointers that close them, so
 * an early return leaks none. Any refusal or failed open gives the same empty result.
 */
#include "ServedPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace devserver {

namespace {

std::shared_ptr<int> own(int fd) {
    if (fd < 0) return nullptr;
    return std::shared_ptr<int>(new int(fd), [](int* f) {
        close(*f);
        delete f;
    });
}

// The components of a relative path ("." and empty ones dropped); false for ".." or an absolute path.
bool components(const std::string& relative, std::vector<std::string>& parts) {
    if (relative.empty() || relative.front() == '/' || relative.back() == '/' ||
        relative.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string part = relative.substr(start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.push_back(part);
        // "a//./b" gives the parts "a" and "b".
        start = end + 1;
    }
    return !parts.empty();
}

}  // namespace

ServedFile openServedFile(const std::string& root, const std::string& relative) {
    std::vector<std::string> parts;
    if (root.empty() || !components(relative, parts)) return ServedFile();
    // The root itself may be a symlink; only the components below it may not.
    std::shared_ptr<int> folder = own(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Assigning the next folder closes the previous one, after openat has used it.
    for (size_t i = 0; folder && i + 1 < parts.size(); ++i)
        folder = own(openat(*folder, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return ServedFile();
    // Non-blocking, so that a FIFO planted in the folder cannot hold the open.
    ServedFile file;
    file.fd = own(openat(*folder, parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // fstat asks about the open descriptor, so the file checked is the one that will be read.
    if (!file || fstat(*file.fd, &file.info) != 0 || !S_ISREG(file.info.st_mode)) return ServedFile();
    return file;
}

}  // namespace devserver
