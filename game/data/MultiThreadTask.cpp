#include "data/MultiThreadTask.h"

#include "eng/base/MainThreadQueue.h"

MultiThreadTask::MultiThreadTask() {
    // Made first so that it outlives this worker, which may still post into it.
    eng::MainThreadQueue::getInstance();
}

MultiThreadTask::~MultiThreadTask() {
    clearTask();
    stopTask();
}

void MultiThreadTask::sendTask(Task task, Task callback) {
    {
        std::lock_guard<std::mutex> guard(_lock);
        _queue.emplace_back(std::move(task), std::move(callback));
        startTask();
    }
    _wake.notify_one();
}

void MultiThreadTask::startTask() {
    if (_running) return;
    // The worker waits for work instead of ending with its queue, so the main thread never joins one on the way
    // (a browser's main thread must not wait for a thread).
    _running = true;
    _thread = std::thread([this] { run(); });
}

void MultiThreadTask::stopTask() {
    {
        std::lock_guard<std::mutex> guard(_lock);
        _running = false;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
}

bool MultiThreadTask::isIdle() {
    std::lock_guard<std::mutex> guard(_lock);
    return _queue.empty() && !_busy;
}

void MultiThreadTask::clearTask() {
    std::lock_guard<std::mutex> guard(_lock);
    _queue.clear();
}

void MultiThreadTask::run() {
    std::weak_ptr<bool> alive = _alive;
    for (;;) {
        std::pair<Task, Task> next;
        {
            std::unique_lock<std::mutex> guard(_lock);
            _wake.wait(guard, [this] { return !_running || !_queue.empty(); });
            if (!_running) return;
            next = std::move(_queue.front());
            _queue.pop_front();
            _busy = true;
        }
        if (next.first) next.first();
        if (next.first && next.second)
            eng::MainThreadQueue::getInstance()->push([alive, callback = std::move(next.second)] {
                if (alive.lock()) callback();
            });
        std::lock_guard<std::mutex> guard(_lock);
        _busy = false;
    }
}
