/*
 * Builds a file under a hidden temporary name in the target's own folder and puts it in place only
 * on commit. The order is open, then writes, then commit or discard; open first discards an
 * unfinished file. While nothing is pending the descriptor is -1 and the temporary path is empty.
 */
#include "net/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "eng/base/FileUtils.h"

namespace eng {

bool AtomicFile::open(const std::string& target, std::string& error) {
    discard();
    size_t slash = target.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) {
        error = "no file name in \"" + target + "\"";
        return false;
    }
    // For "data/a.bin" this is "data/.a.bin.XXXXXX". mkstemp fills in the six X in place, hence
    // the writable, zero-terminated copy below.
    std::string pattern = folder + "." + name + ".XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    int fd = mkstemp(path.data());
    if (fd < 0) {
        error = "cannot create a temporary file beside \"" + target + "\": " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private to the user; downloads are ordinary readable files.
    fchmod(fd, 0644);
    _fd = fd;
    _target = target;
    _tempPath = path.data();
    return true;
}

bool AtomicFile::write(const char* data, size_t length) {
    while (length > 0) {
        // A write may take only part of the data or be interrupted by a signal, so the loop
        // carries on with the rest.
        ssize_t n = ::write(_fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        length -= size_t(n);
    }
    return true;
}

bool AtomicFile::commit(std::string& error) {
    if (_fd < 0) {
        error = "no file open";
        return false;
    }
    int fd = _fd;
    // Given up before the call, as commitReplacement takes the descriptor and a later discard must
    // not close it again.
    _fd = -1;
    if (FileUtils::getInstance()->commitReplacement(fd, _tempPath, _target)) {
        _tempPath.clear();
        FileUtils::getInstance()->noteChange();
        return true;
    }
    error = "cannot store \"" + _target + "\": " + std::strerror(errno);
    // A failed folder sync comes after the rename: the temporary name is gone either way.
    _tempPath.clear();
    return false;
}

void AtomicFile::discard() {
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
    if (!_tempPath.empty()) {
        ::unlink(_tempPath.c_str());
        _tempPath.clear();
    }
}

}  // namespace eng
