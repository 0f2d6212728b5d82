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
    std::lock_guard<std::mutex> guard(_lock);
    _queue.emplace_back(std::move(task), std::move(callback));
    startTask();
}

void MultiThreadTask::startTask() {
    if (_running) return;
    // The running flag is cleared under the queue's lock as the thread's last step: a thread seen stopped has
    // let go of this object, and is let go without a join (a browser's main thread must not wait on one).
    if (_thread.joinable()) _thread.detach();
    _running = true;
    _thread = std::thread([this] { run(); });
}

void MultiThreadTask::stopTask() {
    _running = false;
    if (_thread.joinable()) _thread.join();
}

bool MultiThreadTask::isIdle() {
    std::lock_guard<std::mutex> guard(_lock);
    return _queue.empty() && !_running;
}

void MultiThreadTask::clearTask() {
    std::lock_guard<std::mutex> guard(_lock);
    _queue.clear();
}

void MultiThreadTask::run() {
    std::weak_ptr<bool> alive = _alive;
    while (_running) {
        std::pair<Task, Task> next;
        {
            std::lock_guard<std::mutex> guard(_lock);
            if (_queue.empty()) {
                _running = false;
                return;
            }
            next = std::move(_queue.front());
            _queue.pop_front();
        }
        if (!next.first) continue;
        next.first();
        if (next.second)
            eng::MainThreadQueue::getInstance()->push([alive, callback = std::move(next.second)] {
                if (alive.lock()) callback();
            });
    }
}
