// Resource packs: keeps the server's list and the record of unpacked packs ("packinfos.dat" in the pack
// folder), fetches queued packs one at a time with the engine's downloader and unpacks each on the worker
// thread into the pack folder, reporting to its own DataPackerListener hooks. Everything but the unpacking
// runs on the main thread; the lists are touched there only.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/MultiThreadTask.h"

namespace eng {
class Downloader;
struct DownloadTask;
}  // namespace eng

class NvBuffer;

struct PackInfo {
    std::string name;
    int version = 0;
    int size = 0;
    int optional = 0;
};

class DataPackerListener {
public:
    virtual ~DataPackerListener() = default;
    virtual void onDataWorking() {}
    virtual void onDataProgress(const std::string& name, int bytes, int receivedOfFile, int expectedOfFile,
                                int downloaded, int expected) {
        (void)name, (void)bytes, (void)receivedOfFile, (void)expectedOfFile, (void)downloaded, (void)expected;
    }
    virtual void onDataDownloaded(const std::string& name) { (void)name; }
    virtual void onDataSuccess() {}
    virtual void onDataFailure(const std::string& name) { (void)name; }
};

class DataPacker : public DataPackerListener, public MultiThreadTask {
public:
    static constexpr const char* kInfoName = "packinfos.dat";
    enum WorkState { Idle = 0, FetchingList = 1, Downloading = 2, Unpacking = 3 };

    DataPacker();
    ~DataPacker() override;

    void setPath(const std::string& folder);
    const std::string& getFolder() const { return _folder; }
    void setDataUrl(const std::string& url);

    void startWork();
    void requestData(const std::string& name);
    bool isDownloaded(const std::string& name) const;
    bool isAvailable(const std::string& name) const;
    bool isFinished() const { return !_available.empty() && _queue.empty(); }
    int countSize(const std::vector<std::string>& names) const;
    void updateProgress();
    void stopWork() { stopTask(); }
    int getWorkState() const { return _workState; }
    const std::vector<PackInfo>& getUnpacked() const { return _unpacked; }
    const std::vector<std::string>& getQueue() const { return _queue; }

    void parseConfig(const std::string& bytes);
    void nextFile(const std::string& name, int version);
    // Worker thread. Unpacks the pack file at `path` into the folder, streaming each file to disk. A pack whose
    // header runs past the file, that holds more than 4,096 files or 256 MiB, or that names a file outside the
    // folder or one the packer keeps ("packinfos.dat", "downloadcache/") fails before anything is written; one
    // that fails later (a link or a file in the way) leaves the folder as it was. Links are never followed.
    bool extractData(const std::string& path, std::string& name, int& version) const;
    static bool extractPack(const std::string& folder, const std::string& path, std::string& name, int& version);
    void saveInfo();
    static std::vector<PackInfo> loadFromBytes(const char* bytes, int length, int& infoVersion);
    // Reads until `length` bytes are in `block` or the file ends; true when all arrived.
    static bool readToBuff(NvBuffer& block, int length, std::FILE* file);

private:
    void onListArrived(const std::string& data);
    void onPackArrived(const eng::DownloadTask& task);
    void onProgress(const eng::DownloadTask& task, long long step, long long received, long long expected);
    void onError(const eng::DownloadTask& task);
    void removeQueued(const std::string& name);
    bool isQueued(const std::string& name) const;

    std::string _folder;
    std::string _infoPath;
    std::string _cacheFolder;
    std::string _dataUrl;
    long long _downloaded = 0;
    long long _expected = 0;
    int _infoVersion = 0;
    int _workState = Idle;
    std::vector<PackInfo> _unpacked;
    std::vector<PackInfo> _available;
    std::vector<std::string> _queue;
    std::unique_ptr<eng::Downloader> _downloader;
};

// A name a pack may give a contained file: relative, no empty, "." or ".." part, so it stays in the folder.
bool isSafePackEntryName(const std::string& name);
