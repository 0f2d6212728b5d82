/*
 * Makes the three kinds of event listener. Each create() hands the new object's first reference to
 * the autorelease pool, so a caller that wants to keep the listener past that pool's clearing must
 * retain it.
 */
#include "eng/base/EventListenerKeyboard.h"
#include "eng/base/EventListenerTouchAllAtOnce.h"
#include "eng/base/EventListenerTouchOneByOne.h"

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new EventListenerTouchAllAtOnce();
    listener->autorelease();
    return listener;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

}  // namespace eng
