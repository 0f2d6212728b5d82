// The interface of everything that takes touches from a touch group: an enable flag, the owner's click
// code, the touch being handled, and the four touch handlers. Main thread only.
#pragma once

#include "eng/base/Ref.h"
#include "eng/base/Touch.h"

class NvTouch {
public:
    virtual ~NvTouch() = default;

    // When false the owner group skips this child for new touches.
    virtual void setEnable(bool enable) { _enable = enable; }
    bool isEnable() const { return _enable; }
    // True accepts the touch and captures it until it ends.
    virtual bool onTouchBegan(eng::Touch* touch) = 0;
    virtual void onTouchMoved(eng::Touch* touch) = 0;
    virtual void onTouchEnded(eng::Touch* touch) = 0;
    // `touch` is null when the capture ends because the child left its group.
    virtual void onTouchCancelled(eng::Touch* touch) = 0;
    virtual int getCode() { return _code; }
    virtual void setCode(int code) { _code = code; }
    virtual eng::Touch* getTouch() { return _touch.get(); }
    virtual void setTouch(eng::Touch* touch) { _touch = touch; }

protected:
    bool _enable = true;
    int _code = 0;
    // Held so that a capture cancelled after its touch has ended never sees a freed touch.
    eng::RefPtr<eng::Touch> _touch;
};
