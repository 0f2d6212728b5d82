// A texture preloading task of a screen: loads its listed images one by one through the texture cache's
// asynchronous loads, reporting bytes loaded against the total of the files' sizes, then calls done and leaves
// its screen. Reference counted; main thread only (completions arrive there).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "eng/base/Ref.h"

namespace eng {
class Texture2D;
}

class NvLoading : public eng::Ref {
public:
    using Progress = std::function<void(long long loaded, long long total)>;
    // The screen that owns the task; told when the task leaves it.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void removeLoadingTask(NvLoading* task) = 0;
    };

    static NvLoading* create();

    // Also marks the total as not yet computed.
    NvLoading* add(const std::string& file);
    void reset();
    bool isDone() const { return _files.empty(); }
    // Not retained: the screen owns its tasks.
    NvLoading* setListener(Listener* listener);
    NvLoading* setOnDone(std::function<void()> onDone);
    NvLoading* setOnProgress(Progress onProgress);
    // Starts at the next frame.
    void execute();
    // Stops loading; no further report, and the screen drops the task.
    void abort();
    void updateTotal();
    void next(eng::Texture2D* texture);

    long long getLoaded() const { return _loaded; }
    long long getTotal() const { return _total; }
    const std::vector<std::string>& getFiles() const { return _files; }

private:
    NvLoading() = default;
    void leave();

    std::vector<std::string> _files;
    long long _loaded = 0;
    long long _total = 0;
    bool _firstStep = true;
    bool _aborted = false;
    std::function<void()> _onDone;
    Progress _onProgress;
    Listener* _listener = nullptr;
};
