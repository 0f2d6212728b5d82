// Base of the listeners registered with the EventDispatcher at a fixed priority (lower runs first).
// A disabled listener stays registered but hears nothing. Main thread only.
#pragma once

#include "eng/base/Ref.h"

namespace eng {

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, TouchAllAtOnce, Keyboard };

    Type getType() const { return _type; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    bool isRegistered() const { return _registered; }
    int getFixedPriority() const { return _priority; }

protected:
    explicit EventListener(Type type) : _type(type) {}

private:
    friend class EventDispatcher;

    Type _type;
    bool _enabled = true;
    bool _registered = false;
    int _priority = 0;
};

}  // namespace eng
