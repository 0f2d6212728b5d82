// Opens a request path as a regular file inside a served folder, or refuses it.
// The path is walked from the folder's descriptor one component at a time without following any symlink, so
// nothing swapped in during the walk can lead outside; "..", absolute paths and non-regular files are refused.
// Any thread.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

namespace devserver {

// An open served file: its descriptor (closed with the last copy) and what fstat said of it.
struct ServedFile {
    std::shared_ptr<int> fd;
    struct stat info {};

    explicit operator bool() const { return fd != nullptr; }
};

// The file, or an empty ServedFile when the request must not be served.
ServedFile openServedFile(const std::string& root, const std::string& relative);

}  // namespace devserver
