/*
 * Collects callbacks from any thread under a lock and runs them in push order on the thread that
 * calls drain.
 */
#include "eng/base/MainThreadQueue.h"

namespace eng {

MainThreadQueue* MainThreadQueue::getInstance() {
    static MainThreadQueue queue;
    return &queue;
}

void MainThreadQueue::push(std::function<void()> fn) {
    std::lock_guard<std::mutex> guard(_lock);
    _queue.push_back(std::move(fn));
}

void MainThreadQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> guard(_lock);
        // Callbacks run without the lock, so they may push more; those wait for the next drain.
        batch.swap(_queue);
    }
    for (auto& fn : batch) fn();
}

size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _queue.size();
}

}  // namespace eng
