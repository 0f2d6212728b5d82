// A wait for a set of resource packs on behalf of a screen (its NvListener): asks the packer for each
// missing pack in turn and calls back on progress, failure and when all are there. A monitoring task follows
// the packer's whole work instead of its own names. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "eng/base/Ref.h"

class NvListener;

class NvDownload : public eng::Ref {
public:
    using Done = std::function<void()>;
    using Failure = std::function<void(const std::string& name)>;
    using Progress = std::function<void(int bytes, int expected)>;

    NvDownload* add(const std::string& name);
    NvDownload* setMonitoring(bool monitoring) {
        _monitoring = monitoring;
        return this;
    }
    NvDownload* setListener(NvListener* listener) {
        _listener = listener;
        return this;
    }
    NvDownload* setOnDone(Done callback) {
        _onDone = std::move(callback);
        return this;
    }
    NvDownload* setOnFailure(Failure callback) {
        _onFailure = std::move(callback);
        return this;
    }
    NvDownload* setOnProgress(Progress callback) {
        _onProgress = std::move(callback);
        return this;
    }

    // Runs check() on the main thread at the next frame.
    void execute();
    void abort();
    bool contain(const std::string& name) const;
    bool isDone() const;
    const std::vector<std::string>& getNames() const { return _names; }

    void check();
    void onDownloaded(const std::string& name);
    void onFailure(const std::string& name);
    void onProgress(const std::string& name, int bytes, int expected);

private:
    void leaveListener();

    NvListener* _listener = nullptr;
    std::vector<std::string> _names;
    Done _onDone;
    Failure _onFailure;
    Progress _onProgress;
    int _bytes = 0;
    int _expected = 0;
    bool _monitoring = false;
};
