/*
 * Runs a widget's click at once or passes it to the current screen's queue, wrapped in a check
 * that the widget is still running.
 */
#include "touch/NvClickQueue.h"

#include "eng/base/Ref.h"
#include "eng/scene/Node.h"
#include "net/EventReceiver.h"
#include "net/SuperManager.h"

NvClickQueue* NvClickQueue::getCurrent() {
    SuperManager* manager = SuperManager::getInstance();
    return manager ? dynamic_cast<NvClickQueue*>(manager->getScreen()) : nullptr;
}

void NvClickQueue::deliver(eng::Node* widget, bool fast, const std::function<void()>& action) {
    if (!action) return;
    NvClickQueue* queue = getCurrent();
    if (fast || !queue) {
        action();
        return;
    }
    // The action is copied, since the caller's reference may not last until the queue runs it.
    queue->requestClick([held = eng::RefPtr<eng::Node>(widget), action] {
        if (held->isRunning()) action();
    });
}
