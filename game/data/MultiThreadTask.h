// A worker thread that runs queued tasks one after another and posts each task's callback to the main thread;
// started by the first task, it waits for more until it is stopped.
// sendTask, clearTask and stopTask may be called from any thread; callbacks run on the main thread and are
// dropped once the owner is destroyed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

class MultiThreadTask {
public:
    using Task = std::function<void()>;

    MultiThreadTask();
    virtual ~MultiThreadTask();
    MultiThreadTask(const MultiThreadTask&) = delete;
    MultiThreadTask& operator=(const MultiThreadTask&) = delete;

    void sendTask(Task task, Task callback);
    // Starts the worker if it is not running; with the queue's lock held.
    void startTask();
    // Lets the current task finish, then ends the worker; not from inside a task.
    void stopTask();
    void clearTask();
    void run();
    // No task queued or running (a finished task's callback may still wait on the main thread).
    bool isIdle();

private:
    std::thread _thread;
    std::atomic<bool> _running{false};
    bool _busy = false;  // a task is running
    std::deque<std::pair<Task, Task>> _queue;
    std::mutex _lock;
    std::condition_variable _wake;
    // Posted callbacks hold it weakly, so they die with their owner.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
