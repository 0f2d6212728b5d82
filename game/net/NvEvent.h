// The record that travels through the manager's event queue to the current screen: a type (negative for
// application events, otherwise the JSON request number it answers), an integer value, a text and a value.
// Built on any thread by SuperManager::pushEvent, read and released on the main thread.
#pragma once

#include <string>

#include "eng/base/Ref.h"

class Obj;

class NvEvent : public eng::Ref {
public:
    // Takes over one reference of `data` (may be null) and releases it with the event.
    NvEvent(int type, int value, std::string text, Obj* data);
    ~NvEvent() override;

    int type;
    // 1 when the HTTP exchange of a response succeeded, else 0; 0 for events without a value.
    int value;
    std::string text;
    Obj* data;
};
