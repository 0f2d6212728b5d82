// Hears every touch of a phase together, after the one-by-one listeners (minus the touches they swallowed).
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "eng/base/EventListener.h"

namespace eng {

class Event;
class Touch;

class EventListenerTouchAllAtOnce : public EventListener {
public:
    using Handler = std::function<void(const std::vector<Touch*>&, Event*)>;
    static EventListenerTouchAllAtOnce* create();

    Handler onTouchesBegan;
    Handler onTouchesMoved;
    Handler onTouchesEnded;
    Handler onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

}  // namespace eng
