// File access for the whole program: search paths for reading, the writable folder, whole-file reads,
// crash-safe replacement of files, folders and sizes. POSIX only; relative names never reach the disk unresolved.
// Thread-safe: the paths are guarded by a lock, so worker threads may read files while the main thread runs.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Folders searched in order for relative names, then the resource root, then the writable path. Stored with
    // a trailing "/".
    std::vector<std::string> getSearchPaths() const;
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    // The program's own bundled files: found by plain names whatever the search paths are (a phone's package
    // assets). "" for none.
    std::string getResourceRoot() const;
    void setResourceRoot(const std::string& path);

    // The folder the program may write to, with a trailing "/"; created when first asked for.
    // Default: $XDG_DATA_HOME/brick-rampart/, else ~/.local/share/brick-rampart/.
    std::string getWritablePath();
    // Overrides the folder (tests, other platforms); a relative one is taken from the working folder at the call;
    // "" returns to the default.
    void setWritablePath(const std::string& path);

    // An absolute name as it stands; a relative one as the first existing file in the search order; "" when none.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& path) const;
    // Size in bytes of the file found for `name`; -1 when missing.
    long long getFileSize(const std::string& name) const;

    // Whole file found for `name`; empty when missing or unreadable.
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;

    // Replaces the file at `path` (taken as given) crash-safely: a reader sees the old or the new content, never a mix.
    // On failure errno holds the cause.
    bool writeDataToFile(const void* data, size_t size, const std::string& path);
    bool writeStringToFile(const std::string& text, const std::string& path);
    // The last steps of every replacement, for content written to `temp` (beside `path`) through `fd`: syncs and
    // closes fd, renames temp onto path and syncs the folder. On failure temp is removed (once renamed, it is
    // the file at `path`).
    bool commitReplacement(int fd, const std::string& temp, const std::string& path);

    // Creates the folder and its missing parents.
    bool createDirectory(const std::string& path);
    // Removes the folder with everything under it; symbolic links are removed, never followed.
    bool removeDirectory(const std::string& path);
    bool removeFile(const std::string& path);
    // Removes the temporaries that replacements killed midway left in `folder` ("NAME.tmp-XXXXXX"); one that a
    // live replacement still writes is kept. Returns how many were removed.
    int removeStaleTemporaries(const std::string& folder);

    // Advances on every file or folder this class (or noteChange) creates, replaces or removes. Where the disk is
    // only a copy of the real store (the browser's), the platform writes the copy back whenever it has moved.
    uint64_t getChangeCount() const { return _changes.load(); }
    void noteChange() { ++_changes; }
    // Advances whenever the search paths, the resource root or the writable folder are set: a name may then
    // resolve to another file.
    uint64_t getSearchChangeCount() const { return _searchChanges.load(); }

    // The system calls of a replacement, injectable so that tests can fail each step.
    struct ReplaceSteps {
        std::function<ssize_t(int fd, const void* data, size_t size)> write;
        std::function<int(int fd)> syncFile;
        std::function<int(const char* from, const char* to)> rename;
        std::function<int(int fd)> syncFolder;
    };
    static ReplaceSteps systemReplaceSteps();
    void setReplaceSteps(const ReplaceSteps& steps);

    // Told the path of every call that reaches the disk (look-up, read, size, replace, the writable folder's
    // check), on the calling thread; tests count them. Empty to stop.
    void setDiskCallObserver(std::function<void(const std::string& path)> observer);

private:
    FileUtils();
    std::string resolve(const std::string& name) const;
    // A relative name through the search paths, the resource root and the writable folder; "" when nowhere.
    std::string search(const std::string& name) const;
    void observe(const std::string& path) const;

    mutable std::mutex _lock;
    std::vector<std::string> _searchPaths;
    std::string _resourceRoot;
    std::string _writablePath;
    // The writable folder last seen to exist.
    std::string _checkedWritablePath;
    ReplaceSteps _steps;
    std::function<void(const std::string&)> _observer;
    std::atomic<uint64_t> _changes{0};
    std::atomic<uint64_t> _searchChanges{0};
};

}  // namespace eng
