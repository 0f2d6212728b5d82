// Writes a set of files into one folder by relative names and never outside it: each step of a name is opened
// without following links, files are staged under temporary names at the folder's top and put in place
// together by commit, and whatever was not committed (staged files, folders made for them) is removed.
// POSIX only. One thread at a time per writer.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class FolderWriter {
public:
    // The prefix of staged files; stale ones (a kill mid-write) are what removeStaleFiles clears.
    static constexpr const char* kStagePrefix = ".staged-";

    // Opens `folder` (which must exist).
    explicit FolderWriter(const std::string& folder);
    ~FolderWriter();
    FolderWriter(const FolderWriter&) = delete;
    FolderWriter& operator=(const FolderWriter&) = delete;

    bool isOpen() const { return _root >= 0; }
    // Starts the file `name` ("a/b/c.png": no empty, "." or ".." part), making its folders; false when a part of
    // the way is a link or not a folder, or the place is a folder.
    bool begin(const std::string& name);
    // Appends to the file begun last.
    bool write(const void* data, size_t size);
    // Puts every staged file in place (a link standing there is replaced, never followed); false when one
    // could not be, and then the files not yet moved are removed.
    bool commit();
    // Removes the staged files and the folders made for them that stayed empty.
    void discard();

    // Removes files left staged at the top of `folder`; returns how many.
    static int removeStaleFiles(const std::string& folder);

private:
    struct Staged {
        std::string temp;
        int parent;
        std::string leaf;
    };
    // The folder `path` (relative, may be "") below the root, made when missing; -1 when it cannot be.
    // Kept open until the writer is done, one descriptor per folder.
    int openFolder(const std::string& path);
    bool closeCurrent();

    int _root = -1;
    int _current = -1;
    std::vector<Staged> _staged;
    std::map<std::string, int> _folders;
    // Folders made here, as (parent descriptor, name), deepest last.
    std::vector<std::pair<int, std::string>> _made;
};

}  // namespace eng
