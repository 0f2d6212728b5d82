// Where widget clicks go: the running screen queues them (debounced, a moment later); the shared delivery
// finds it through the central manager's current receiver. Main thread only.
#pragma once

#include <functional>

namespace eng {
class Node;
}

class NvClickQueue {
public:
    virtual ~NvClickQueue() = default;
    // Runs `callback` later, or drops it when it comes too soon after the last one.
    virtual void requestClick(std::function<void()> callback) = 0;

    // The current queue, or null when the manager has none (or its screen queues no clicks).
    static NvClickQueue* getCurrent();
    // A widget's click: at once when fast or when no queue is current, otherwise through the current queue.
    // The widget is held until then and, once it has left the screen (its popup closed, say), no longer
    // clicks, since whatever its action refers to may be gone.
    static void deliver(eng::Node* widget, bool fast, const std::function<void()>& action);
};
