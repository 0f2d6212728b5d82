// What the manager delivers queued events to: the current screen. NvScreen implements it.
// Main thread only.
#pragma once

class NvEvent;

class EventReceiver {
public:
    virtual ~EventReceiver() = default;
    // The event stays valid for the call; the manager releases it afterwards.
    virtual void processEvent(NvEvent* event) = 0;
};
