// The resource-pack side of a screen: keeps its download tasks (each retained) and the packer, and hands the
// packer's reports to the tasks, newest first. Loading tasks belong to the screen base. Main thread only.
#pragma once

#include <string>
#include <vector>

class DataPacker;
class NvDownload;

class NvListener {
public:
    virtual ~NvListener();

    virtual DataPacker* getPacker() { return _packer; }
    virtual void setPacker(DataPacker* packer) { _packer = packer; }
    virtual void onDataWorking() {}
    virtual void onDataProgress(const std::string& name, int bytes, int receivedOfFile, int expectedOfFile,
                                int downloaded, int expected);
    virtual void onDataSuccess();
    virtual void onDataFailure(const std::string& name);
    virtual void onDataDownloaded(const std::string& name);

    // A new task reporting here, kept until it completes, fails or is aborted.
    NvDownload* createDownloadTask();
    // Takes the task out of the list; it lives to the end of the frame.
    void removeDownloadTask(NvDownload* task);
    void stopAllTask();
    const std::vector<NvDownload*>& getDownloadTasks() const { return _downloads; }

private:
    // A copy, newest first, each retained for the call: a task may leave the list while it is called.
    template <typename Call>
    void forEachTask(Call call);

    std::vector<NvDownload*> _downloads;
    DataPacker* _packer = nullptr;
};
