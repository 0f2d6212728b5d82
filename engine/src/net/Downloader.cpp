/*
 * Downloads to memory or to a file and reports to the owner's callbacks through the main thread
 * queue. start hands an order to the worker and records the task under the id it returns. The
 * worker's progress and completion reports become queued calls that look the task up again by that
 * id. They hold the shared state weakly, so a report that arrives after the downloader has gone
 * does nothing.
 */
#include "eng/net/Downloader.h"

#include <mutex>
#include <unordered_map>

#include "eng/base/MainThreadQueue.h"
#include "net/TransferWorker.h"

namespace eng {

// Shared with the worker's reports; progress is coalesced so that at most one report per task waits in the queue.
struct Downloader::State {
    struct Entry {
        DownloadTask task;
        int64_t received = 0;
        int64_t expected = 0;
        // The byte count the last report showed; the next one passes on the difference as its
        // step.
        int64_t reported = 0;
        bool progressQueued = false;
    };

    Downloader* downloader = nullptr;
    mutable std::mutex lock;
    std::unordered_map<uint64_t, Entry> entries;

    // Worker thread.
    static void noteProgress(const std::weak_ptr<State>& weak, uint64_t id, int64_t received, int64_t expected) {
        std::shared_ptr<State> state = weak.lock();
        if (!state) return;
        // Declared after state, so the lock is released before what may be the last reference to
        // the state that contains it.
        std::lock_guard<std::mutex> guard(state->lock);
        auto it = state->entries.find(id);
        if (it == state->entries.end()) return;
        it->second.received = received;
        it->second.expected = expected;
        // A queued report reads the latest numbers when it runs. If 100, 250 and 400 bytes come in
        // before that, one report tells of 400 with a step of 400; reaching 500 later gives a step
        // of 100.
        if (it->second.progressQueued) return;
        it->second.progressQueued = true;
        MainThreadQueue::getInstance()->push([weak, id] { reportProgress(weak, id); });
    }

    // Main thread.
    static void reportProgress(const std::weak_ptr<State>& weak, uint64_t id) {
        std::shared_ptr<State> state = weak.lock();
        if (!state) return;
        DownloadTask task;
        int64_t step = 0, received = 0, expected = 0;
        Downloader* downloader = nullptr;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            auto it = state->entries.find(id);
            if (it == state->entries.end()) return;
            Entry& entry = it->second;
            // Cleared under the same lock that reads the numbers, so bytes arriving after this
            // point queue a new report.
            entry.progressQueued = false;
            step = entry.received - entry.reported;
            entry.reported = received = entry.received;
            expected = entry.expected;
            task = entry.task;
            downloader = state->downloader;
        }
        // Called without the lock, so the callback can start another download or ask for the
        // pending count, both of which take it.
        if (downloader && step > 0 && downloader->_onProgress) downloader->_onProgress(task, step, received, expected);
    }

    // Main thread; a progress report queued before it has already run.
    static void complete(const std::weak_ptr<State>& weak, uint64_t id, TransferResult& result) {
        std::shared_ptr<State> state = weak.lock();
        if (!state) return;
        DownloadTask task;
        Downloader* downloader = nullptr;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            auto it = state->entries.find(id);
            if (it == state->entries.end()) return;
            task = std::move(it->second.task);
            // Removed before the callback runs, so getPendingCount no longer counts this task
            // there.
            state->entries.erase(it);
            downloader = state->downloader;
        }
        if (!downloader) return;
        if (!result.succeeded) {
            if (downloader->_onError) downloader->_onError(task, result.responseCode, result.error);
        } else if (task.storagePath.empty()) {
            if (downloader->_onDataSuccess) downloader->_onDataSuccess(task, result.body);
        } else {
            if (downloader->_onFileSuccess) downloader->_onFileSuccess(task);
        }
    }
};

Downloader::Downloader(const HttpLimits& limits) : _limits(limits), _state(std::make_shared<State>()) {
    // Made first so that it is destroyed after this downloader, whose worker may still push into it.
    MainThreadQueue::getInstance();
    _state->downloader = this;
    _worker = TransferWorker::create();
}

Downloader::~Downloader() {
    // Ends the worker before the lock is taken: its thread may be waiting for that lock in
    // noteProgress, and joining it while holding the lock would never finish.
    _worker.reset();
    std::lock_guard<std::mutex> guard(_state->lock);
    _state->downloader = nullptr;
    _state->entries.clear();
}

void Downloader::createDownloadDataTask(const std::string& url, const std::string& identifier) {
    // The empty storage path marks a data task: the worker keeps the body in memory and complete
    // passes it to _onDataSuccess.
    start(DownloadTask{identifier, url, std::string()});
}

void Downloader::createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                        const std::string& identifier) {
    start(DownloadTask{identifier, url, storagePath});
}

void Downloader::start(DownloadTask task) {
    TransferOrder order;
    order.url = task.requestURL;
    order.limits = _limits;
    order.filePath = task.storagePath;
    // An error page must not be stored as the requested file; such an answer goes to _onError with
    // its status.
    order.requireSuccessStatus = true;

    std::weak_ptr<State> weak = _state;
    // Held across start so that the entry exists before the worker reports on it.
    std::lock_guard<std::mutex> guard(_state->lock);
    // The reports take the state's lock while the worker holds none of its own, so calling start
    // under that lock cannot deadlock.
    uint64_t id = _worker->start(
        std::move(order),
        [weak](uint64_t id, TransferResult&& result) {
            MainThreadQueue::getInstance()->push(
                [weak, id, result = std::move(result)]() mutable { State::complete(weak, id, result); });
        },
        [weak](uint64_t id, int64_t received, int64_t expected) { State::noteProgress(weak, id, received, expected); });
    _state->entries[id].task = std::move(task);
}

size_t Downloader::getPendingCount() const {
    std::lock_guard<std::mutex> guard(_state->lock);
    return _state->entries.size();
}

}  // namespace eng
