/*
 * Keeps a table of cached files in memory in step with one folder on disk. createStorage has to
 * run first, because it names the folder from which the other methods build their paths. Saves,
 * checks and touches stamp an entry's use time in memory, and eviction ranks entries by that time.
 * The index on disk changes through saveMap, so the table outlasts the process only if that is
 * called. A file that does not match its recorded size loses both its entry and its place on disk.
 */
#include "data/Storage.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "data/NvBuffer.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"

namespace {

// Two ints, format and count, then 8 + 8 + 4 + 8 bytes per entry, so an index of two entries is 8
// + 2 * 28 = 64 bytes. These must change together with the fields saveMap writes, or loadIndex
// will refuse the index.
constexpr int kHeaderBytes = 8;
constexpr int kEntryBytes = 28;

}  // namespace

void Storage::createStorage(const std::string& name) {
    _folder = eng::FileUtils::getInstance()->getWritablePath() + name + "/";
    _indexPath = _folder + name;
    _entries.clear();
    loadIndex();
    increateStorage();
    // Comes after loadIndex, which removes the whole folder when the index is bad.
    entry::createFolder(_folder);
}

void Storage::loadIndex() {
    char* bytes = nullptr;
    int length = entry::readFile(_indexPath, bytes);
    if (length == 0) return;
    NvBuffer index(reinterpret_cast<unsigned char*>(bytes), length, false);
    int format = index.getInt();
    int count = index.getInt();
    // Only an index of exactly the size its count announces is read; anything else is not ours to trust.
    bool whole =
        !index.isOverrun() && count >= 0 && kHeaderBytes + static_cast<long long>(count) * kEntryBytes == length;
    if (format != kIndexFormat || !whole) {
        entry::removeFolder(_folder);
        return;
    }
    for (int i = 0; i < count; ++i) {
        long long id = index.getInt64();
        Entry e;
        e.version = index.getInt64();
        e.size = index.getInt();
        e.time = index.getInt64();
        _entries[id] = e;
    }
}

std::string Storage::fullPath(long long id) const {
    if (_folder.empty()) return "";
    return _folder + std::to_string(id);
}

bool Storage::hasFile(long long id) {
    auto it = _entries.find(id);
    if (it == _entries.end()) return false;
    it->second.time = entry::realTime();
    eng::FileUtils* files = eng::FileUtils::getInstance();
    std::string path = fullPath(id);
    if (files->isFileExist(path) && files->getFileSize(path) == it->second.size) return true;
    deleteFile(id);
    return false;
}

// Unlike hasFile this does not stamp the use time, so a file that is only loaded ages towards
// eviction.
int Storage::loadFile(long long id, unsigned char*& out) {
    out = nullptr;
    auto it = _entries.find(id);
    if (it == _entries.end()) return 0;
    char* bytes = nullptr;
    int length = entry::readFile(fullPath(id), bytes);
    if (length != it->second.size) {
        std::free(bytes);
        deleteFile(id);
        return 0;
    }
    out = reinterpret_cast<unsigned char*>(bytes);
    return length;
}

std::string Storage::saveFile(long long id, const unsigned char* data, int length, long long version) {
    std::string path = fullPath(id);
    if (path.empty() || !entry::writeFile(path, reinterpret_cast<const char*>(data), length)) {
        // Drops the old entry as well, so a failed overwrite cannot leave a record describing a
        // half-written file.
        deleteFile(id);
        return "";
    }
    _entries[id] = Entry{version, length, entry::realTime()};
    return path;
}

long long Storage::getVersion(long long id) const {
    auto it = _entries.find(id);
    return it == _entries.end() ? 0 : it->second.version;
}

void Storage::modify(long long id) {
    auto it = _entries.find(id);
    if (it != _entries.end()) it->second.time = entry::realTime();
}

void Storage::deleteFile(long long id) {
    _entries.erase(id);
    std::string path = fullPath(id);
    if (!path.empty()) eng::FileUtils::getInstance()->removeFile(path);
}

bool Storage::saveMap() const {
    if (_entries.empty()) return true;
    NvBuffer index(1024);
    index.putInt(kIndexFormat);
    index.putInt(static_cast<int>(_entries.size()));
    for (const auto& [id, e] : _entries) {
        index.putInt64(id);
        index.putInt64(e.version);
        index.putInt(e.size);
        index.putInt64(e.time);
    }
    return index.save(_indexPath);
}

void Storage::increateStorage() {
    // Works in a batch: 99 entries are left alone, while 120 are sorted newest first and the last
    // 70 deleted, which leaves 50.
    if (static_cast<int>(_entries.size()) < kEvictAt) return;
    std::vector<std::pair<long long, long long>> byTime;  // (time, id)
    byTime.reserve(_entries.size());
    for (const auto& [id, e] : _entries) byTime.emplace_back(e.time, id);
    std::sort(byTime.begin(), byTime.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = kKeep; i < byTime.size(); ++i) deleteFile(byTime[i].second);
}

// The index lies inside the folder and goes with it, so the next start finds an empty cache.
void Storage::cleanCache() {
    _entries.clear();
    if (_folder.empty()) return;
    entry::removeFolder(_folder);
    entry::createFolder(_folder);
}
