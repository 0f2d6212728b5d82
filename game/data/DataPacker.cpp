/*
 * Keeps a folder of unpacked packs in step with a server's list. The list is fetched and compared
 * with the saved record, non-optional packs that are new or changed are queued, and each queued
 * pack is downloaded, unpacked on the worker and recorded before the next begins. nextFile drives
 * that chain: it is entered after a list, a request or a finished unpack, and starts at most one
 * download. The work state tells whether a chain is under way, so a request made meanwhile only
 * joins the queue. A failure ends the chain and leaves the failed pack queued.
 */
#include "data/DataPacker.h"

#include <algorithm>
#include <cstring>

#include "data/NvBuffer.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"
#include "eng/base/FolderWriter.h"
#include "eng/net/Downloader.h"

namespace {

constexpr int kInfoBufferSize = 5120;
constexpr size_t kCopyChunk = 65536;
// No pack of this game comes near these; a pack past them is refused before anything is written.
constexpr size_t kMaxPackEntries = 4096;
constexpr long long kMaxPackBytes = 256LL << 20;
constexpr int kMaxHeaderBytes = 4 << 20;
constexpr const char* kCacheFolderName = "downloadcache";

// Names the packer keeps for itself: the pack record, the download cache and staged files.
bool isReservedPackEntryName(const std::string& name) {
    // compare with a count tests a prefix and copes with names shorter than it. The slash belongs
    // to the cache prefix, so "downloadcache/a" is refused while "downloadcache2/a" passes.
    return name == DataPacker::kInfoName ||
           name.compare(0, std::strlen(kCacheFolderName) + 1, std::string(kCacheFolderName) + "/") == 0 ||
           name.compare(0, std::strlen(eng::FolderWriter::kStagePrefix), eng::FolderWriter::kStagePrefix) == 0;
}

struct PackEntry {
    std::string name;
    int size;
};

// Reads the pack's header and content list; false when a count, size or name cannot be right for this file.
bool readPackHeader(std::FILE* file, std::string& name, int& version, std::vector<PackEntry>& entries) {
    // The file is a four-byte header length, the header (pack name, version, then a name and size
    // per file) and the files' bytes in the same order. On success the read position is left at
    // the first file's first byte, where extractPack goes on.
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    long long fileSize = std::ftell(file);
    if (fileSize < 4 || std::fseek(file, 0, SEEK_SET) != 0) return false;
    NvBuffer lengthBytes(4);
    if (!DataPacker::readToBuff(lengthBytes, 4, file)) return false;
    int headerLength = lengthBytes.getInt();
    // Checked before the buffer is allocated, so a wrong length cannot ask for more memory than
    // the file size or the cap allows.
    if (headerLength <= 0 || headerLength > fileSize - 4 || headerLength > kMaxHeaderBytes) return false;
    NvBuffer header(headerLength);
    if (!DataPacker::readToBuff(header, headerLength, file)) return false;
    name = header.getString();
    version = header.getInt();
    long long content = 0;
    while (!header.isOverrun() && header.getPosition() < headerLength) {
        // Braces evaluate left to right, so the name is read before the size; function arguments
        // in parentheses would not promise that order.
        PackEntry entry{header.getString(), header.getInt()};
        if (header.isOverrun() || entry.size < 0 || !isSafePackEntryName(entry.name) ||
            isReservedPackEntryName(entry.name) || entries.size() == kMaxPackEntries)
            return false;
        content += entry.size;
        // In a 1,000-byte file with a 96-byte header the sizes may add up to 900 at most. The sum
        // is wider than int, so many large sizes cannot wrap past the check.
        if (content > fileSize - 4 - headerLength || content > kMaxPackBytes) return false;
        entries.push_back(entry);
    }
    return !header.isOverrun();
}

}  // namespace

bool isSafePackEntryName(const std::string& name) {
    // A zero byte would end the path early in C file calls, so the name checked would differ from
    // the name opened.
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // Running up to and including size() lets "a/" yield an empty last part and be refused.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

DataPacker::DataPacker() : _downloader(std::make_unique<eng::Downloader>()) {
    _downloader->setOnDataSuccess([this](const eng::DownloadTask&, const std::string& data) { onListArrived(data); });
    _downloader->setOnFileSuccess([this](const eng::DownloadTask& task) { onPackArrived(task); });
    _downloader->setOnProgress([this](const eng::DownloadTask& task, int64_t step, int64_t received, int64_t expected) {
        onProgress(task, step, received, expected);
    });
    _downloader->setOnError([this](const eng::DownloadTask& task, long, const std::string&) { onError(task); });
    setPath(eng::FileUtils::getInstance()->getWritablePath() + "downloaded");
}

DataPacker::~DataPacker() {
    // The worker reads nothing of this packer, but its callbacks must not outlive it.
    clearTask();
    stopTask();
}

void DataPacker::setPath(const std::string& folder) {
    _folder = folder;
    if (_folder.empty() || _folder.back() != '/') _folder += "/";
    _infoPath = _folder + kInfoName;
    _cacheFolder = _folder + kCacheFolderName + "/";
    entry::createFolder(_folder);
    // Whatever a kill left behind: half-downloaded packs and files staged by an unfinished unpack.
    entry::removeFolder(_cacheFolder);
    entry::createFolder(_cacheFolder);
    eng::FolderWriter::removeStaleFiles(_folder);
    _unpacked.clear();
    _infoVersion = 0;
    char* bytes = nullptr;
    int length = entry::readFile(_infoPath, bytes);
    // Without a readable record the list stays empty, and the next server list counts its packs as
    // new.
    if (length > 0) _unpacked = loadFromBytes(bytes, length, _infoVersion);
    std::free(bytes);
}

void DataPacker::setDataUrl(const std::string& url) {
    _dataUrl = url;
    if (!_dataUrl.empty() && _dataUrl.back() != '/') _dataUrl += "/";
}

void DataPacker::startWork() {
    if (_dataUrl.empty()) {
        _workState = Idle;
        return;
    }
    if (_workState != Idle) return;
    _workState = FetchingList;
    _downloader->createDownloadDataTask(_dataUrl + kInfoName, kInfoName);
}

void DataPacker::requestData(const std::string& name) {
    if (isQueued(name)) return;
    _queue.push_back(name);
    updateProgress();
    // With work under way the running chain reaches the name by itself; with no list yet,
    // parseConfig starts the queue when one arrives.
    if (_workState != Idle || _available.empty()) return;
    _downloaded = 0;
    onDataWorking();
    nextFile("", 0);
}

bool DataPacker::isDownloaded(const std::string& name) const {
    return std::any_of(_unpacked.begin(), _unpacked.end(), [&](const PackInfo& p) { return p.name == name; });
}

bool DataPacker::isAvailable(const std::string& name) const {
    return std::any_of(_available.begin(), _available.end(), [&](const PackInfo& p) { return p.name == name; });
}

int DataPacker::countSize(const std::vector<std::string>& names) const {
    long long total = 0;
    for (const std::string& name : names)
        for (const PackInfo& pack : _available)
            if (pack.name == name) {
                total += pack.size;
                break;
            }
    return static_cast<int>(std::min<long long>(total, INT32_MAX));
}

void DataPacker::updateProgress() { _expected = countSize(_queue); }

void DataPacker::parseConfig(const std::string& bytes) {
    int serverInfoVersion = 0;
    _available = loadFromBytes(bytes.data(), static_cast<int>(bytes.size()), serverInfoVersion);
    // A pack's name is also its file in the cache folder: only plain file names are offered.
    _available.erase(std::remove_if(_available.begin(), _available.end(),
                                    [](const PackInfo& p) {
                                        return !isSafePackEntryName(p.name) || p.name.find('/') != std::string::npos;
                                    }),
                     _available.end());
    std::vector<PackInfo> fresh = _available;
    // Both loops run backwards so that an erase does not shift entries still to be visited. A pack
    // of the same version needs no download; on another version the old record goes, so
    // isDownloaded turns false and nextFile can fetch the pack again. An optional pack in that
    // position waits for a requestData.
    for (int i = static_cast<int>(fresh.size()) - 1; i >= 0; --i) {
        for (int j = static_cast<int>(_unpacked.size()) - 1; j >= 0; --j) {
            if (_unpacked[j].name != fresh[i].name) continue;
            if (_unpacked[j].version == fresh[i].version) {
                fresh.erase(fresh.begin() + i);
                break;
            }
            _unpacked.erase(_unpacked.begin() + j);
        }
    }
    // Saved before the downloads start, so after a kill the record does not claim a version the
    // list has replaced.
    saveInfo();
    // Each insert goes to the front, so A then B is fetched as B, A, ahead of names already
    // requested.
    for (const PackInfo& pack : fresh)
        if (pack.optional == 0 && !isQueued(pack.name)) _queue.insert(_queue.begin(), pack.name);
    updateProgress();
    if (!_queue.empty()) {
        _downloaded = 0;
        onDataWorking();
    }
    nextFile("", 0);
}

void DataPacker::nextFile(const std::string& name, int version) {
    if (!name.empty()) {
        for (PackInfo& pack : _available) {
            if (pack.name != name) continue;
            // The version from the pack's own header is what gets recorded. If it differs from the
            // server's, as the 0 of a missing file normally does, the next list comparison drops
            // the record again.
            if (pack.version != version) pack.version = version;
            _unpacked.push_back(pack);
            break;
        }
        removeQueued(name);
        saveInfo();
        // In the chain the state is still Unpacking here, so a hook that calls requestData only
        // adds to the queue, and the code below picks it up.
        onDataDownloaded(name);
    }
    if (_queue.empty()) {
        onDataSuccess();
        _workState = Idle;
        return;
    }
    _workState = Idle;
    while (!_queue.empty()) {
        std::string next = _queue.front();
        if (isAvailable(next) && !isDownloaded(next)) {
            _downloader->createDownloadFileTask(_dataUrl + next, _cacheFolder + next, next);
            _workState = Downloading;
            return;
        }
        _queue.erase(_queue.begin());
        if (isAvailable(next)) onDataDownloaded(next);
    }
}

void DataPacker::onListArrived(const std::string& data) { parseConfig(data); }

void DataPacker::onPackArrived(const eng::DownloadTask& task) {
    _workState = Unpacking;
    struct Result {
        std::string name;
        bool success = false;
        int version = 0;
    };
    auto result = std::make_shared<Result>();
    // Copied so that the worker touches no member of the packer. The result is shared: the task
    // fills it in, and the callback reads it on the main thread once the task is done.
    std::string folder = _folder, path = task.storagePath, identifier = task.identifier;
    sendTask(
        [result, folder, path] {
            std::string packName;
            result->success = extractPack(folder, path, packName, result->version);
            std::remove(path.c_str());
        },
        [this, result, identifier] {
            if (result->success) {
                nextFile(identifier, result->version);
            } else {
                _workState = Idle;
                onDataFailure(identifier);
            }
        });
}

void DataPacker::onProgress(const eng::DownloadTask& task, long long step, long long received, long long expected) {
    if (_workState != Downloading) return;
    _downloaded += step;
    onDataProgress(task.identifier, static_cast<int>(step), static_cast<int>(received), static_cast<int>(expected),
                   static_cast<int>(_downloaded), static_cast<int>(_expected));
}

void DataPacker::onError(const eng::DownloadTask& task) {
    // A failed list fetch ends here too and is reported under "packinfos.dat".
    _workState = Idle;
    onDataFailure(task.identifier);
}

bool DataPacker::extractData(const std::string& path, std::string& name, int& version) const {
    return extractPack(_folder, path, name, version);
}

bool DataPacker::extractPack(const std::string& folder, const std::string& path, std::string& name, int& version) {
    version = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // Nothing to unpack: recorded at version 0, so the next list fetches it again.
    if (!file) return true;
    std::vector<PackEntry> entries;
    bool ok = readPackHeader(file, name, version, entries);
    // Staged and put in place together: a pack that fails half-way leaves the folder as it was.
    eng::FolderWriter writer(folder);
    ok = ok && writer.isOpen();
    std::vector<char> chunk(kCopyChunk);
    for (size_t i = 0; ok && i < entries.size(); ++i) {
        ok = writer.begin(entries[i].name);
        // The contents follow each other without separators, so the header's sizes alone divide
        // them. A file that ends early gives n = 0 and fails the pack; an entry of size 0 is begun
        // and gets no bytes.
        for (size_t left = static_cast<size_t>(entries[i].size); ok && left > 0;) {
            size_t n = std::fread(chunk.data(), 1, std::min(left, chunk.size()), file);
            ok = n > 0 && writer.write(chunk.data(), n);
            left -= n;
        }
    }
    std::fclose(file);
    ok = ok && writer.commit();
    if (!ok) writer.discard();
    return ok;
}

bool DataPacker::readToBuff(NvBuffer& block, int length, std::FILE* file) {
    block.setPosition(0);
    block.checkStorage(length);
    int got = 0;
    while (got < length) {
        // fread may return less than asked, hence the loop. The bytes go straight into storage and
        // the position stays 0, ready for the first get.
        size_t n = std::fread(block.getData() + got, 1, static_cast<size_t>(length - got), file);
        if (n == 0) break;
        got += static_cast<int>(n);
    }
    return got == length;
}

void DataPacker::saveInfo() {
    // The field order must match loadFromBytes, which reads both this record and the server's
    // list.
    NvBuffer buffer(kInfoBufferSize);
    buffer.putInt(_infoVersion);
    buffer.putInt(static_cast<int>(_unpacked.size()));
    for (const PackInfo& pack : _unpacked) {
        buffer.putString(pack.name);
        buffer.putInt(pack.version);
        buffer.putInt(pack.size);
        buffer.putInt(pack.optional);
    }
    entry::writeFile(_infoPath, reinterpret_cast<char*>(buffer.getData()), buffer.getPosition());
}

std::vector<PackInfo> DataPacker::loadFromBytes(const char* bytes, int length, int& infoVersion) {
    std::vector<PackInfo> packs;
    infoVersion = 0;
    if (!bytes || length <= 0) return packs;
    // The copy is needed because the buffer frees its storage, and these bytes belong to the
    // caller.
    NvBuffer buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes)), length, true);
    infoVersion = buffer.getInt();
    int count = buffer.getInt();
    for (int i = 0; i < count && !buffer.isOverrun(); ++i) {
        PackInfo pack;
        pack.name = buffer.getString();
        pack.version = buffer.getInt();
        pack.size = buffer.getInt();
        pack.optional = buffer.getInt();
        // An entry cut off by the end of the bytes is not one.
        if (!buffer.isOverrun()) packs.push_back(pack);
    }
    return packs;
}

void DataPacker::removeQueued(const std::string& name) {
    auto it = std::find(_queue.begin(), _queue.end(), name);
    if (it != _queue.end()) _queue.erase(it);
}

bool DataPacker::isQueued(const std::string& name) const {
    return std::find(_queue.begin(), _queue.end(), name) != _queue.end();
}
