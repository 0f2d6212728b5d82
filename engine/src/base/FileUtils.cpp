/*
 * Finds, reads, replaces and removes files. Relative names go through resolve, which tries the
 * search paths, the resource root and the writable folder in that order; an absolute name is used
 * as given once a pending save to it is done. A save is written to a temporary file beside its
 * target and renamed over it, so a reader finds the old contents or the new, not a mixture. The
 * settings are guarded by _lock, which is released before the observer runs or a save is written.
 * Successful changes on disk are counted through noteChange.
 */
#include "eng/base/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "eng/base/AssetWatch.h"
#include "eng/base/SaveWriter.h"

namespace eng {

namespace {

constexpr const char kTemporaryMark[] = ".tmp-";
constexpr size_t kTemporarySuffix = 6;

// "NAME.tmp-XXXXXX" with the six letters or digits mkstemp fills in.
bool isTemporaryName(const std::string& name) {
    const size_t mark = sizeof kTemporaryMark - 1;
    // Something must stand before the mark: "a.tmp-Ab12Cd" has 12 characters and goes on with the
    // mark expected at 1, while ".tmp-Ab12Cd" has only 11 and is refused.
    if (name.size() <= mark + kTemporarySuffix) return false;
    const size_t at = name.size() - kTemporarySuffix - mark;
    if (name.compare(at, mark, kTemporaryMark) != 0) return false;
    for (size_t i = name.size() - kTemporarySuffix; i < name.size(); ++i) {
        char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Removes `temp` and gives back the errno of the step that failed.
void discard(const std::string& temp) {
    int cause = errno;
    ::unlink(temp.c_str());
    errno = cause;
}

// An empty path becomes "./" and not "/", so a name appended to it stays relative to the working
// folder.
std::string withSlash(std::string path) {
    if (path.empty()) return "./";
    if (path.back() != '/') path += '/';
    return path;
}

// A relative folder is taken from the working folder now, so that later look-ups never search it elsewhere.
std::string absoluteFolder(const std::string& path) {
    if (!path.empty() && path[0] == '/') return withSlash(path);
    char cwd[4096];
    // Without a known working folder the path stays relative.
    if (!::getcwd(cwd, sizeof cwd)) return withSlash(path);
    std::string base = withSlash(cwd);
    std::string rest = path;
    while (rest.rfind("./", 0) == 0) rest.erase(0, 2);
    // With the working folder /home/u, "./data" gives "/home/u/data/", and both "." and "./" give
    // "/home/u/".
    return rest.empty() || rest == "." ? base : withSlash(base + rest);
}

std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid by the XDG rules and ignored.
    if (xdg && xdg[0] == '/') return withSlash(xdg) + "brick-rampart/";
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the user's entry in the password database, and after
    // that to a folder below the working folder.
    if (!home || !home[0]) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !home[0]) return absoluteFolder("brick-rampart");
    return withSlash(home) + ".local/share/brick-rampart/";
}

// The result can always be opened as a folder name: "/a.txt" gives "/", and "a.txt" gives "."
// instead of an empty string.
std::string parentFolder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// stat follows links, so a link to a folder counts as a folder here; the remove methods use lstat
// because there the difference matters.
bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Called by nftw for each entry. remove deletes files and empty folders alike, and a result other
// than 0 stops the walk.
int removeEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() : _steps(systemReplaceSteps()) {}

// Both flushes are fsync, but they are separate steps so that setReplaceSteps can replace the one
// for the file and the one for the folder independently.
FileUtils::ReplaceSteps FileUtils::systemReplaceSteps() {
    return {[](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
            [](int fd) { return ::fsync(fd); }, [](const char* from, const char* to) { return ::rename(from, to); },
            [](int fd) { return ::fsync(fd); }};
}

void FileUtils::setReplaceSteps(const ReplaceSteps& steps) {
    std::lock_guard<std::mutex> guard(_lock);
    _steps = steps;
}

void FileUtils::setDiskCallObserver(std::function<void(const std::string& path)> observer) {
    std::lock_guard<std::mutex> guard(_lock);
    _observer = std::move(observer);
}

void FileUtils::observe(const std::string& path) const {
    std::function<void(const std::string&)> observer;
    {
        // The observer is copied and then called without the lock: _lock is not recursive, so an
        // observer that calls back into FileUtils would otherwise hang.
        std::lock_guard<std::mutex> guard(_lock);
        observer = _observer;
    }
    if (observer) observer(path);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _searchPaths;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> guard(_lock);
    _searchPaths.clear();
    for (const std::string& p : paths) _searchPaths.push_back(withSlash(p));
    ++_searchChanges;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> guard(_lock);
    std::string p = withSlash(path);
    // A folder already listed keeps its place, even when the front is asked for. The slash is
    // added before comparing, so "res" and "res/" are the same folder.
    for (const std::string& existing : _searchPaths)
        if (existing == p) return;
    if (front)
        _searchPaths.insert(_searchPaths.begin(), p);
    else
        _searchPaths.push_back(p);
    ++_searchChanges;
}

std::string FileUtils::getWritablePath() {
    std::string path;
    {
        std::lock_guard<std::mutex> guard(_lock);
        path = _writablePath.empty() ? defaultWritablePath() : _writablePath;
        // Asked for on every save: the folder is looked at once, and the save writer remakes it if it goes.
        if (path == _checkedWritablePath) return path;
    }
    // The lock has to be free by now, because observe takes it again.
    observe(path);
    // When the folder cannot be made, its path is still returned but not remembered as checked, so
    // the next call tries again.
    if (!isFolder(path) && !createDirectory(path)) return path;
    std::lock_guard<std::mutex> guard(_lock);
    _checkedWritablePath = path;
    return path;
}

std::string FileUtils::getResourceRoot() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _resourceRoot;
}

void FileUtils::setResourceRoot(const std::string& path) {
    std::lock_guard<std::mutex> guard(_lock);
    // Empty is stored as empty, which makes search skip the root; withSlash would turn it into
    // "./" and search the working folder.
    _resourceRoot = path.empty() ? "" : withSlash(path);
    ++_searchChanges;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> guard(_lock);
    _writablePath = path.empty() ? "" : absoluteFolder(path);
    // Forgetting the checked folder makes the next getWritablePath look at the new one and create
    // it if needed.
    _checkedWritablePath.clear();
    ++_searchChanges;
}

// Gives an empty string for a relative name found nowhere. An absolute name comes back without a
// test for existence, so callers must still check the file itself.
std::string FileUtils::resolve(const std::string& name) const {
    if (name.empty()) return "";
    observe(name);
    if (name[0] == '/') {
        // A file handed to the save writer is seen as it will be once written.
        SaveWriter::getInstance()->waitFor(name);
        return name;
    }
    std::string found = search(name);
    assetwatch::asked(assetwatch::Kind::File, name, !found.empty());
    return found;
}

// The first match wins, so a file in a search path hides one of the same name in the resource root
// or the writable folder. Only existence is tested, so folders are found too, which
// isDirectoryExist relies on.
std::string FileUtils::search(const std::string& name) const {
    std::lock_guard<std::mutex> guard(_lock);
    for (const std::string& folder : _searchPaths) {
        std::string candidate = folder + name;
        if (::access(candidate.c_str(), F_OK) == 0) return candidate;
    }
    if (!_resourceRoot.empty()) {
        std::string candidate = _resourceRoot + name;
        if (::access(candidate.c_str(), F_OK) == 0) return candidate;
    }
    std::string candidate = (_writablePath.empty() ? defaultWritablePath() : _writablePath) + name;
    if (::access(candidate.c_str(), F_OK) == 0) return candidate;
    return "";
}

std::string FileUtils::fullPathForFilename(const std::string& name) const { return resolve(name); }

bool FileUtils::isFileExist(const std::string& name) const {
    std::string path = resolve(name);
    return !path.empty() && isRegularFile(path);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::string full = resolve(path);
    return !full.empty() && isFolder(full);
}

// Anything missing or not a regular file gives -1, which keeps it apart from an empty file with
// size 0.
long long FileUtils::getFileSize(const std::string& name) const {
    std::string path = resolve(name);
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

// A file that cannot be opened gives no bytes, just as an empty one does; callers who need the
// difference can ask isFileExist.
std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const {
    std::vector<unsigned char> bytes;
    std::string path = resolve(name);
    if (path.empty()) return bytes;
    // Opened without blocking: opening a FIFO for reading would wait for a writer forever.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return bytes;
    struct stat st;
    // Only regular files: a device or a pipe could stream without end.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "FileUtils: \"%s\" is not a regular file; not read\n", path.c_str());
        ::close(fd);
        return bytes;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The size is taken once. A file that grows meanwhile is cut at that size, and one that
    // shrinks is trimmed below: with 100 bytes expected and 60 read before the end, 60 are
    // returned.
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<unsigned char> bytes = getDataFromFile(name);
    return std::string(bytes.begin(), bytes.end());
}

// Zero bytes are a valid save: the write loop is skipped and an empty file takes the target's
// place. On failure before the rename the old file is untouched.
bool FileUtils::writeDataToFile(const void* data, size_t size, const std::string& path) {
    if (path.empty() || path.back() == '/') return false;
    observe(path);
    // A save handed over earlier must not land on top of this one.
    SaveWriter::getInstance()->waitFor(path);
    // The steps are copied so that slow disk work does not hold the lock.
    ReplaceSteps steps;
    {
        std::lock_guard<std::mutex> guard(_lock);
        steps = _steps;
    }
    // The temporary file lies in the target's own folder because rename cannot cross file systems.
    // Its name must keep the form isTemporaryName accepts, or leftovers would not be cleaned up.
    std::string temp = path + kTemporaryMark + "XXXXXX";
    int fd = ::mkstemp(&temp[0]);
    if (fd < 0) return false;
    ::fchmod(fd, 0644);
    // Held until the descriptor closes: the start-up clean-up of another process leaves this file alone.
    ::flock(fd, LOCK_EX | LOCK_NB);

    bool ok = true;
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (ok && done < size) {
        // Cleared so that a write returning 0 can be told from one that set a cause; an old errno
        // would otherwise be reported.
        errno = 0;
        ssize_t n = steps.write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    if (!ok) {
        // A write that stores nothing without a cause is a full disk.
        if (errno == 0) errno = ENOSPC;
        discard(temp);
        // close may change errno, so the cause of the failed write is carried past it for the
        // caller.
        int cause = errno;
        ::close(fd);
        errno = cause;
        return false;
    }
    return commitReplacement(fd, temp, path);
}

// Takes over fd and closes it on every path. False can also mean that the rename succeeded but the
// folder was not flushed: the new contents are then in place, though they may not survive a crash.
bool FileUtils::commitReplacement(int fd, const std::string& temp, const std::string& path) {
    ReplaceSteps steps;
    {
        std::lock_guard<std::mutex> guard(_lock);
        steps = _steps;
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file.
    bool ok = steps.syncFile(fd) == 0;
    if (!ok) discard(temp);
    // close can report a late write error, so its failure also stops the replacement. It runs even
    // after a failed sync, so that fd does not leak.
    if (::close(fd) != 0 && ok) {
        ok = false;
        discard(temp);
    }
    if (!ok) return false;
    if (steps.rename(temp.c_str(), path.c_str()) != 0) {
        discard(temp);
        return false;
    }
    // Counted right after the rename, since the file has changed even if the folder flush below
    // fails.
    noteChange();
    // The rename is durable only once the folder entry is on disk.
    int folder = ::open(parentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    ok = steps.syncFolder(folder) == 0;
    ::close(folder);
    return ok;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) {
    return writeDataToFile(text.data(), text.size(), path);
}

bool FileUtils::createDirectory(const std::string& path) {
    if (path.empty()) return false;
    if (isFolder(path)) return true;
    std::string partial;
    size_t start = 0;
    // Each leading part is made in turn: "/a/b" gives an empty part, which is skipped, then "/a",
    // then "/a/b".
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        if (!partial.empty() && !isFolder(partial)) {
            if (::mkdir(partial.c_str(), 0755) == 0)
                noteChange();
            else if (errno != EEXIST)
                return false;
        }
        start = slash + 1;
    }
    // EEXIST is let through above because another process may have made the folder in the
    // meantime; this last look catches a file standing in the way.
    return isFolder(path);
}

bool FileUtils::removeDirectory(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a link to a folder is refused and its target left alone.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Counted before the walk, because a walk that fails halfway may already have removed files.
    noteChange();
    // FTW_DEPTH visits contents before their folder, which must be empty to be removed; FTW_PHYS
    // keeps the walk from following links out of the tree. At most 16 folders are held open at
    // once.
    return ::nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

int FileUtils::removeStaleTemporaries(const std::string& folder) {
    int dirFd = ::open(withSlash(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    // After fdopendir the stream owns dirFd, so closedir closes it; until then it still serves
    // openat and unlinkat.
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isTemporaryName(name)) continue;
        // O_NOFOLLOW skips links, and O_NONBLOCK keeps a FIFO with a matching name from stalling
        // the clean-up.
        int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        // Only a live replacement holds the lock.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlinkat(dirFd, name.c_str(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    if (removed > 0) noteChange();
    return removed;
}

// A link is removed itself and not its target. Folders are refused; they go through
// removeDirectory.
bool FileUtils::removeFile(const std::string& path) {
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (::unlink(path.c_str()) != 0) return false;
    noteChange();
    return true;
}

}  // namespace eng
