/*
 * Passes the packer's reports on to the download tasks and owns one reference to each task in its
 * list. Tasks call back into removeDownloadTask when they finish, fail or are aborted, so the list
 * can change during a report.
 */
#include "data/NvListener.h"

#include <algorithm>

#include "data/NvDownload.h"

NvListener::~NvListener() {
    // Tasks held elsewhere outlive the list, so they must forget this listener first.
    for (NvDownload* task : _downloads) {
        task->setListener(nullptr);
        task->release();
    }
}

template <typename Call>
void NvListener::forEachTask(Call call) {
    std::vector<NvDownload*> tasks(_downloads.rbegin(), _downloads.rend());
    for (NvDownload* task : tasks) task->retain();
    for (NvDownload* task : tasks) {
        call(task);
        task->release();
    }
}

void NvListener::onDataProgress(const std::string& name, int bytes, int, int, int, int expected) {
    forEachTask([&](NvDownload* task) { task->onProgress(name, bytes, expected); });
}

void NvListener::onDataSuccess() {
    // The empty name matches no awaited pack, so just monitoring tasks react.
    forEachTask([](NvDownload* task) { task->onDownloaded(""); });
}

void NvListener::onDataFailure(const std::string& name) {
    forEachTask([&](NvDownload* task) { task->onFailure(name); });
}

void NvListener::onDataDownloaded(const std::string& name) {
    forEachTask([&](NvDownload* task) { task->onDownloaded(name); });
}

NvDownload* NvListener::createDownloadTask() {
    auto* task = new NvDownload();
    task->setListener(this);
    _downloads.push_back(task);
    return task;
}

void NvListener::removeDownloadTask(NvDownload* task) {
    auto it = std::find(_downloads.begin(), _downloads.end(), task);
    if (it == _downloads.end()) return;
    _downloads.erase(it);
    // The task may still be running the method that led here, so its reference is dropped later.
    task->autorelease();
}

void NvListener::stopAllTask() {
    // abort erases from _downloads, hence the copy.
    std::vector<NvDownload*> tasks = _downloads;
    for (NvDownload* task : tasks) task->abort();
}
