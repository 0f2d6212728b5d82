// Hears key presses and releases. Main thread only.
#pragma once

#include <functional>

#include "eng/base/EventKeyboard.h"
#include "eng/base/EventListener.h"

namespace eng {

class EventListenerKeyboard : public EventListener {
public:
    using Handler = std::function<void(EventKeyboard::KeyCode, Event*)>;
    static EventListenerKeyboard* create();

    Handler onKeyPressed;
    Handler onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace eng
