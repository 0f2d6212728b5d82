#include "data/NvDownload.h"

#include <algorithm>

#include "data/DataPacker.h"
#include "data/NvListener.h"
#include "eng/base/MainThreadQueue.h"

NvDownload* NvDownload::add(const std::string& name) {
    if (std::find(_names.begin(), _names.end(), name) == _names.end()) _names.push_back(name);
    return this;
}

void NvDownload::execute() {
    retain();
    eng::MainThreadQueue::getInstance()->push([this] {
        check();
        release();
    });
}

void NvDownload::abort() { leaveListener(); }

bool NvDownload::contain(const std::string& name) const {
    return _monitoring || std::find(_names.begin(), _names.end(), name) != _names.end();
}

bool NvDownload::isDone() const {
    if (!_monitoring) return _names.empty();
    DataPacker* packer = _listener ? _listener->getPacker() : nullptr;
    return packer && packer->isFinished();
}

void NvDownload::check() {
    if (!_names.empty()) {
        DataPacker* packer = _listener ? _listener->getPacker() : nullptr;
        if (packer) packer->requestData(_names.front());
        return;
    }
    if (!isDone()) return;
    // Kept alive across the callback, which may drop the last outside reference.
    retain();
    if (_onDone) _onDone();
    if (!_monitoring) leaveListener();
    release();
}

void NvDownload::onDownloaded(const std::string& name) {
    auto it = std::find(_names.begin(), _names.end(), name);
    if (!name.empty() && it != _names.end()) {
        _names.erase(it);
        check();
    } else if (_monitoring) {
        check();
    }
}

void NvDownload::onFailure(const std::string& name) {
    if (!contain(name)) return;
    retain();
    if (_onFailure) _onFailure(name);
    if (!_monitoring) leaveListener();
    release();
}

void NvDownload::onProgress(const std::string& name, int bytes, int expected) {
    if (!_onProgress || !contain(name)) return;
    _bytes += bytes;
    // A task fetches its packs one at a time, so the packer's total covers only the current one: the task's
    // own total is its packs' sizes when the first of them starts.
    if (_monitoring) {
        _expected = expected;
    } else if (_expected == 0) {
        DataPacker* packer = _listener ? _listener->getPacker() : nullptr;
        _expected = packer ? packer->countSize(_names) : 0;
    }
    _onProgress(_bytes, _expected);
}

void NvDownload::leaveListener() {
    NvListener* listener = _listener;
    _listener = nullptr;
    if (listener) listener->removeDownloadTask(this);
}
