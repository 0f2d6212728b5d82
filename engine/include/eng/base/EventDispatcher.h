// Hands input events to listeners registered at fixed priorities: lower priorities first, equal ones in
// order of registration. Listeners may be added or removed while an event is being dispatched: a removed one
// hears nothing more, an added one hears from the next event on. Main thread only.
#pragma once

#include <cstddef>
#include <vector>

namespace eng {

class EventListener;
class EventKeyboard;
class EventTouch;
class Touch;

class EventDispatcher {
public:
    ~EventDispatcher();

    // Retains the listener. A listener already registered is left as it is.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    void removeEventListener(EventListener* listener);
    void removeAllEventListeners();
    size_t getListenerCount() const { return _listeners.size(); }

    void dispatchTouchEvent(EventTouch& event);
    void dispatchKeyboardEvent(EventKeyboard& event);

private:
    void dispatchOneByOne(EventTouch& event, std::vector<EventListener*>& listeners, std::vector<Touch*>& remaining);
    void dispatchAllAtOnce(EventTouch& event, std::vector<EventListener*>& listeners,
                           const std::vector<Touch*>& remaining);

    std::vector<EventListener*> _listeners;  // sorted by priority, stable
};

}  // namespace eng
