/*
 * Writes a group of files below one folder and puts them in place only on commit. begin opens a
 * stage file in the root, write fills it, and commit flushes them all and renames each to its
 * target. discard, which the destructor also runs, removes what is still staged. Folders are
 * opened part by part from the root's descriptor, refusing ".." and links. Those descriptors stay
 * open in _folders until discard, because the staged files and the list of made folders refer to
 * them by number.
 */
#include "eng/base/FolderWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "eng/base/FileUtils.h"

namespace eng {

namespace {

// Together with the process id this gives writers in the same process different stage names.
std::atomic<unsigned> g_stageNumber{0};

// One flush of the file system that holds the folder. The browser's is memory, written back to IndexedDB
// whenever the change count moves, so there it has nothing to do.
int flushFileSystem(int folder) {
#ifdef __EMSCRIPTEN__
    (void)folder;
    return 0;
#else
    return ::syncfs(folder);
#endif
}

// A NUL inside a part would end the name early in the system call, so another file than the one
// asked for would be opened.
bool isSafePart(const std::string& part) {
    return !part.empty() && part != "." && part != ".." && part.find('\0') == std::string::npos;
}

}  // namespace

// A folder that cannot be opened leaves _root negative, and begin then returns false.
FolderWriter::FolderWriter(const std::string& folder) {
    _root = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FolderWriter::~FolderWriter() {
    discard();
    if (_root >= 0) ::close(_root);
}

// Works upwards by recursion: "a/b" first needs "a", which needs the root. Opened folders are
// kept, so later files in them reuse the descriptor. "a//b" fails on its empty part.
int FolderWriter::openFolder(const std::string& path) {
    if (path.empty()) return _root;
    auto known = _folders.find(path);
    if (known != _folders.end()) return known->second;
    size_t slash = path.rfind('/');
    std::string part = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!isSafePart(part)) return -1;
    int at = openFolder(slash == std::string::npos ? std::string() : path.substr(0, slash));
    if (at < 0) return -1;
    int next = ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT) {
        if (::mkdirat(at, part.c_str(), 0755) != 0) return -1;
        // Parents are recorded before their children, which discard relies on when it goes
        // backwards.
        _made.emplace_back(at, part);
        next = ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    // A link (ELOOP with O_NOFOLLOW), a file or anything else in the way ends here.
    if (next < 0) return -1;
    _folders[path] = next;
    return next;
}

bool FolderWriter::begin(const std::string& name) {
    // Starting a file finishes the previous one; if its close fails, no new file is begun.
    if (_root < 0 || !closeCurrent()) return false;
    size_t slash = name.rfind('/');
    std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    // A leading slash is refused explicitly, because the empty parent before it would otherwise
    // mean the root.
    if (!isSafePart(leaf) || (slash != std::string::npos && slash == 0)) return false;
    int parent = openFolder(slash == std::string::npos ? std::string() : name.substr(0, slash));
    if (parent < 0) return false;
    struct stat st;
    // An existing folder cannot be replaced by a file, so it is caught here rather than at the
    // rename in commit.
    if (::fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp =
            std::string(kStagePrefix) + std::to_string(::getpid()) + "-" + std::to_string(g_stageNumber++);
        int fd = ::openat(_root, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // The name is taken, perhaps by a leftover; the next attempt has a new number.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return false;
        _current = fd;
        _staged.push_back({temp, parent, leaf});
        return true;
    }
    return false;
}

bool FolderWriter::write(const void* data, size_t size) {
    if (_current < 0) return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(_current, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool FolderWriter::closeCurrent() {
    if (_current < 0) return true;
    bool ok = ::close(_current) == 0;
    _current = -1;
    return ok;
}

bool FolderWriter::commit() {
    // One flush of the file system for all staged files, before any of them takes its place.
    if (!closeCurrent() || flushFileSystem(_root) != 0) return false;
    while (!_staged.empty()) {
        const Staged& file = _staged.front();
        if (::renameat(_root, file.temp.c_str(), file.parent, file.leaf.c_str()) != 0) return false;
        // A file already in place leaves the list, so if a later rename fails, discard removes
        // only the stage files that remain.
        _staged.erase(_staged.begin());
    }
    for (const auto& folder : _folders) ::fsync(folder.second);
    ::fsync(_root);
    // The new folders now belong to the result, so a later discard must not try to remove them.
    _made.clear();
    FileUtils::getInstance()->noteChange();
    return true;
}

void FolderWriter::discard() {
    if (_current >= 0) ::close(_current);
    _current = -1;
    for (const Staged& file : _staged) ::unlinkat(_root, file.temp.c_str(), 0);
    _staged.clear();
    // Backwards, so that "a/b" goes before "a". A folder that has gained files is not empty and
    // stays. This must come before the descriptors are closed, as it uses them.
    for (auto it = _made.rbegin(); it != _made.rend(); ++it) ::unlinkat(it->first, it->second.c_str(), AT_REMOVEDIR);
    _made.clear();
    for (const auto& folder : _folders) ::close(folder.second);
    _folders.clear();
}

// Looks only in the folder itself, where begin puts its stage files. It goes by the prefix alone,
// so it must run while no writer has files staged there.
int FolderWriter::removeStaleFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    size_t prefix = std::strlen(kStagePrefix);
    while (dirent* entry = ::readdir(dir))
        if (std::strncmp(entry->d_name, kStagePrefix, prefix) == 0 && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    ::closedir(dir);
    return removed;
}

}  // namespace eng
