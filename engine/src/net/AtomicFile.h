// A file written under a temporary name beside its target and renamed over it only when complete.
// Used by one thread at a time (the downloader's worker); a file neither committed nor kept is removed.
#pragma once

#include <string>

namespace eng {

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile() { discard(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file in the target's folder; false (with the reason in error) when it cannot.
    bool open(const std::string& target, std::string& error);
    bool write(const char* data, size_t length);
    // Flushes to disk and renames onto the target; on failure the temporary file is removed.
    bool commit(std::string& error);
    void discard();

private:
    std::string _target;
    std::string _tempPath;
    int _fd = -1;
};

}  // namespace eng
