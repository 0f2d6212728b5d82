/*
 * Delivers touch and key events to registered listeners in ascending priority. A touch event goes
 * first to the one-by-one listeners, touch by touch; a listener that accepts a touch in
 * onTouchBegan claims it and alone among them gets its later events, unless others claimed it too.
 * Touches that no swallowing listener took then go as one group to the all-at-once listeners. Each
 * dispatch walks a retained copy of the list, so handlers may add or remove listeners; an added
 * one first hears the next event.
 */
#include "eng/base/EventDispatcher.h"

#include <algorithm>

#include "eng/base/EventKeyboard.h"
#include "eng/base/EventListenerKeyboard.h"
#include "eng/base/EventListenerTouchAllAtOnce.h"
#include "eng/base/EventListenerTouchOneByOne.h"
#include "eng/base/EventTouch.h"

namespace eng {

namespace {

// Holds a reference on every listener of a dispatch, so handlers may remove any of them safely.
struct Snapshot {
    std::vector<EventListener*> listeners;
    explicit Snapshot(std::vector<EventListener*> l) : listeners(std::move(l)) {
        for (EventListener* listener : listeners) listener->retain();
    }
    ~Snapshot() {
        for (EventListener* listener : listeners) listener->release();
    }
};

// Asked again right before each call, because an earlier handler in the same dispatch may have
// removed or disabled the listener that the snapshot still holds.
bool hears(const EventListener* listener, EventListener::Type type) {
    return listener->getType() == type && listener->isRegistered() && listener->isEnabled();
}

bool contains(const std::vector<Touch*>& touches, const Touch* touch) {
    return std::find(touches.begin(), touches.end(), touch) != touches.end();
}

// Calls a copy, so a handler may reassign itself while running.
template <typename Handler, typename... Args>
void call(const Handler& handler, Args&&... args) {
    Handler copy(handler);
    if (copy) copy(std::forward<Args>(args)...);
}

}  // namespace

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    // A listener is in the list at most once; adding it again is ignored and keeps its old
    // priority.
    if (!listener || listener->_registered) return;
    listener->retain();
    listener->_registered = true;
    listener->_priority = fixedPriority;
    // upper_bound places the listener after those of equal priority, so equals are called in the
    // order they were added. Adding 0 to priorities -1, 0, 5 puts it between 0 and 5.
    auto pos = std::upper_bound(_listeners.begin(), _listeners.end(), fixedPriority,
                                [](int p, const EventListener* l) { return p < l->_priority; });
    _listeners.insert(pos, listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it == _listeners.end()) return;
    _listeners.erase(it);
    listener->_registered = false;
    // Old claims must not survive, or a listener added again later would receive moves for touches
    // it never accepted.
    if (listener->getType() == EventListener::Type::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(listener)->_claimedTouches.clear();
    // Comes last, since it may free the listener when the list held the final reference.
    listener->release();
}

void EventDispatcher::removeAllEventListeners() {
    while (!_listeners.empty()) removeEventListener(_listeners.back());
}

void EventDispatcher::dispatchTouchEvent(EventTouch& event) {
    Snapshot snap(_listeners);
    // A copy to cross touches off from, which leaves the event's own list intact while it is being
    // walked.
    std::vector<Touch*> remaining = event.getTouches();
    dispatchOneByOne(event, snap.listeners, remaining);
    if (!remaining.empty()) dispatchAllAtOnce(event, snap.listeners, remaining);
}

void EventDispatcher::dispatchOneByOne(EventTouch& event, std::vector<EventListener*>& listeners,
                                       std::vector<Touch*>& remaining) {
    using Code = EventTouch::EventCode;
    for (Touch* touch : event.getTouches()) {
        for (EventListener* base : listeners) {
            if (!hears(base, EventListener::Type::TouchOneByOne)) continue;
            auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
            auto& claimed = listener->_claimedTouches;
            bool taken = false;
            if (event.getEventCode() == Code::BEGAN) {
                // Copied for the same reason as in call(), which cannot be used here because it
                // drops the handler's return value.
                auto began = listener->onTouchBegan;
                if (began && began(touch, &event)) {
                    // onTouchBegan may have removed its own listener, which then must not keep a
                    // claim. The touch still counts as taken for this event.
                    if (listener->isRegistered() && !contains(claimed, touch)) claimed.push_back(touch);
                    taken = true;
                }
            } else if (contains(claimed, touch)) {
                taken = true;
                switch (event.getEventCode()) {
                    case Code::MOVED:
                        call(listener->onTouchMoved, touch, &event);
                        break;
                    case Code::ENDED:
                    case Code::CANCELLED: {
                        // The claim ends before the handler runs, so the touch is already free if
                        // the handler removes the listener, which clears the claims. claimed holds
                        // a touch at most once, so one erase is enough.
                        claimed.erase(std::find(claimed.begin(), claimed.end(), touch));
                        auto& handler =
                            event.getEventCode() == Code::ENDED ? listener->onTouchEnded : listener->onTouchCancelled;
                        call(handler, touch, &event);
                        break;
                    }
                    case Code::BEGAN:
                        break;
                }
            }
            // Swallowing hides the touch from later one-by-one listeners and from the all-at-once
            // group. Without it, several listeners may claim the same touch. With touches A and B
            // and a swallowed A, just B is left in remaining.
            if (taken && listener->isSwallowTouches()) {
                remaining.erase(std::remove(remaining.begin(), remaining.end(), touch), remaining.end());
                break;
            }
        }
    }
}

void EventDispatcher::dispatchAllAtOnce(EventTouch& event, std::vector<EventListener*>& listeners,
                                        const std::vector<Touch*>& remaining) {
    for (EventListener* base : listeners) {
        if (!hears(base, EventListener::Type::TouchAllAtOnce)) continue;
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
        // Points at the member, not at a copy; call() makes the copy before running it, and an
        // unset handler is skipped there.
        const EventListenerTouchAllAtOnce::Handler* handler = nullptr;
        switch (event.getEventCode()) {
            case EventTouch::EventCode::BEGAN:
                handler = &listener->onTouchesBegan;
                break;
            case EventTouch::EventCode::MOVED:
                handler = &listener->onTouchesMoved;
                break;
            case EventTouch::EventCode::ENDED:
                handler = &listener->onTouchesEnded;
                break;
            case EventTouch::EventCode::CANCELLED:
                handler = &listener->onTouchesCancelled;
                break;
        }
        call(*handler, remaining, &event);
    }
}

void EventDispatcher::dispatchKeyboardEvent(EventKeyboard& event) {
    Snapshot snap(_listeners);
    // Keys have no claiming or swallowing: every enabled keyboard listener hears the event, in
    // priority order.
    for (EventListener* base : snap.listeners) {
        if (!hears(base, EventListener::Type::Keyboard)) continue;
        auto* listener = static_cast<EventListenerKeyboard*>(base);
        auto& handler = event.isPressed() ? listener->onKeyPressed : listener->onKeyReleased;
        call(handler, event.getKeyCode(), &event);
    }
}

}  // namespace eng
