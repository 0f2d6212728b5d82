// What a scroll model reports to whoever follows it (a scroll bar, an owner): presses, drags, releases,
// range changes and every offset change. Main thread only.
#pragma once

class NvScrollListener {
public:
    virtual ~NvScrollListener() = default;
    // `atRest`: the model has just stopped moving.
    virtual void onScrollChanged(bool atRest) = 0;
    virtual void onPress() {}
    virtual void onDrag() {}
    virtual void onRelease(bool cancelled) {}
    virtual void onSizeChanged() {}
};
