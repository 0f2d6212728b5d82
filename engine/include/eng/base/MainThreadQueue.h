// Functions posted from any thread, run on the main thread when the Director drains the queue each frame.
// push is thread-safe; drain runs on the main thread only.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadQueue {
public:
    static MainThreadQueue* getInstance();

    void push(std::function<void()> fn);
    // Runs what was queued before the call, in push order; functions they queue run at the next drain.
    void drain();
    size_t pending() const;

private:
    MainThreadQueue() = default;
    mutable std::mutex _lock;
    std::vector<std::function<void()>> _queue;
};

}  // namespace eng
