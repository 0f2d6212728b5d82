// The file cache for downloaded files (server images): one folder in the writable directory, one file per
// 64-bit id named by its decimal value, and an index of version, size and last use per id. Damaged files
// and indexes are dropped, and a cache of 100 files or more is cut to the 50 most recently used at start.
// Main thread only.
#pragma once

#include <string>
#include <unordered_map>

class Storage {
public:
    struct Entry {
        long long version;
        int size;
        // entry::realTime() milliseconds of the last save, check or touch.
        long long time;
    };

    static constexpr int kIndexFormat = 1;
    static constexpr int kEvictAt = 100;
    static constexpr int kKeep = 50;

    virtual ~Storage() = default;

    // Folder = writable directory + name + "/", index = folder + name; loads the index and evicts.
    void createStorage(const std::string& name);
    // "" until createStorage has named the folder.
    std::string fullPath(long long id) const;
    // True when the file exists with the recorded size; a damaged one is forgotten and removed.
    bool hasFile(long long id);
    // A malloc block the caller frees and its size; 0 with `out` null when absent or damaged.
    int loadFile(long long id, unsigned char*& out);
    // Writes and records the file; its path, or "" (nothing left behind) when the write failed.
    std::string saveFile(long long id, const unsigned char* data, int length, long long version);
    long long getVersion(long long id) const;
    void modify(long long id);
    void deleteFile(long long id);
    // Writes the index; an empty cache leaves the file as it is. False when the write failed.
    bool saveMap() const;
    void increateStorage();
    // Removes every cached file and entry; the empty folder stays usable.
    void cleanCache();

    const std::string& getFolder() const { return _folder; }
    size_t getFileCount() const { return _entries.size(); }

private:
    // A missing index is an empty cache; a short, damaged or foreign one wipes the folder.
    void loadIndex();

    std::string _folder;
    std::string _indexPath;
    std::unordered_map<long long, Entry> _entries;
};
