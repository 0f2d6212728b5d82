// Hears touches one at a time: a touch whose onTouchBegan returns true is claimed, and only its claimer
// hears its moves and end. With swallowing on, a claimed touch reaches no later listener. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "eng/base/EventListener.h"

namespace eng {

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { _swallowTouches = swallow; }
    bool isSwallowTouches() const { return _swallowTouches; }

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

    bool _swallowTouches = false;
    std::vector<Touch*> _claimedTouches;
};

}  // namespace eng
