// The one-dimensional scroll model: an offset resting in [min, max], dragged by the finger (a third of the
// travel past either end), flung with inertia that decays per frame, cut past the bounce distance and
// settled back on a target. Steps once per drawn frame, so its constants are per frame. Main thread only.
#pragma once

#include "widgets/NvVelocity.h"

class NvScrollListener;

class NvCalculator : public NvVelocity {
public:
    // The target of a model that was never set up.
    static constexpr float kUnset = 1e9f;

    NvCalculator();

    // One frame of inertia or settling; nothing while at rest.
    virtual void refresh();
    virtual void onDown();
    // `travel`: the finger's displacement since the press, positive towards larger offsets.
    virtual void onDrag(float travel);
    virtual void onUp(bool cancelled);
    virtual void setup(float length, float bounce);
    // With `keepTarget` the offset jumps to the target, otherwise both rest at the clamped offset.
    virtual void stopScroll(bool keepTarget);
    virtual NvScrollListener* getListener() { return _listener; }
    virtual NvCalculator* setListener(NvScrollListener* listener) {
        _listener = listener;
        return this;
    }
    virtual NvCalculator* setCanOut(bool canOut) {
        _canOut = canOut;
        return this;
    }
    virtual float getTargetRatio() { return _targetRatio; }
    virtual NvCalculator* setTargetRatio(float ratio) {
        _targetRatio = ratio;
        return this;
    }
    virtual float getRatio() { return _ratio; }
    virtual NvCalculator* setRatio(float ratio) {
        _ratio = ratio;
        return this;
    }
    virtual NvCalculator* setDrag(bool drag) {
        _drag = drag;
        return this;
    }
    // Moves what the offset shows.
    virtual void updateContent() = 0;

    // Clamped into the range; with `animate` the model glides there frame by frame.
    NvCalculator* setOffset(float offset, bool animate);
    float getCurrentOffset() const { return _offset; }
    float getMinOffset() const { return _min; }
    float getMaxOffset() const { return _max; }
    float getTarget() const { return _target; }
    float getSpeed() const { return _speed; }
    float getBounce() const { return _bounce; }
    bool getCanOut() const { return _canOut; }
    bool isDrag() const { return _drag; }
    float getPercentOffset() const;
    bool isStopped() const { return !_moving; }
    // The content is more than 2 points longer than the view.
    bool canClip() const { return _min < _max - 2.f; }
    bool canDrag() const { return canClip() || _canOut; }
    // The content slides in from beyond its start.
    void prepareJum();

    // The page to snap to after a release on page `current` of a gesture that began on page `down`, with
    // the view's centre `centre` and pages `length` long: one page on a fling, else the nearest page.
    static int snapPage(float velocity, int current, int down, float centre, float length);

protected:
    // The paged step: no inertia, only settling towards the target at the target ratio.
    void settleStep();

    float _min = 0, _max = 0;
    float _speed = 0;
    float _offset = 0;
    float _target = kUnset;
    float _bounce = 0;
    bool _moving = true;
    float _dragBase = 0;
    float _stopThreshold;
    NvScrollListener* _listener = nullptr;
    bool _canOut = true;
    float _targetRatio = 0.1f;
    float _ratio = 0.9f;
    bool _drag = false;

private:
    float clamp(float offset) const;
    // Closes part of the gap to the target, or lands on it and stops.
    void settle(float share);
    void finishStep();
};
