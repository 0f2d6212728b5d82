/*
 * Moves a scroll offset between _min and _max by drag, fling and easing. onDown records the base,
 * onDrag derives the offset from it, and onUp picks the speed and target that refresh then works
 * through, one step per call, while _moving is set. In drags and steps, updateContent runs before
 * onScrollChanged, so the listener hears of an offset already applied.
 */
#include "widgets/NvCalculator.h"

#include <algorithm>
#include <cmath>

#include "data/entry.h"
#include "widgets/NvScrollListener.h"

namespace {

// Past either end the offset settles back faster than inside.
constexpr float kOutRatio = 0.3f;
constexpr float kOutDrag = 3.f;
// Design units per frame above which a release counts as a fling.
constexpr float kFlingSpeed = 10.f;

}  // namespace

NvCalculator::NvCalculator() : _stopThreshold(entry::scalef(1.f)) {}

float NvCalculator::clamp(float offset) const { return std::min(std::max(offset, _min), _max); }

// Equal ends would divide by zero. An offset past an end gives a value below 0 or above 1.
float NvCalculator::getPercentOffset() const { return _min == _max ? 0.f : (_offset - _min) / (_max - _min); }

void NvCalculator::setup(float length, float bounce) {
    _min = 0;
    _max = std::max(length, 0.f);
    _bounce = bounce;
    // Only the first setup starts at 0; a later one keeps the current offset, clamped to the new
    // length, and ends any motion.
    if (_target == kUnset) {
        _offset = _target = 0;
        stopScroll(true);
    } else {
        stopScroll(false);
    }
    if (_listener) _listener->onSizeChanged();
}

void NvCalculator::stopScroll(bool keepTarget) {
    if (keepTarget)
        _offset = _target;
    else
        _offset = _target = clamp(_offset);
    updateContent();
    if (_listener) _listener->onScrollChanged(true);
    _speed = 0;
    _moving = false;
}

void NvCalculator::onDown() {
    _dragBase = _offset;
    _moving = false;
    reset();
    _drag = true;
    if (_listener) _listener->onPress();
}

void NvCalculator::onDrag(float travel) {
    if (!_drag) return;
    update(travel);
    // Travel is the total since onDown, not a per-move delta.
    float v = _dragBase + travel;
    // Travel past an end counts for a third: with _max 300, base 280 and travel 80, v is 360 and
    // the offset 320.
    if (v < _min)
        _offset = _canOut ? _min + (v - _min) / kOutDrag : _min;
    else if (v > _max)
        _offset = _canOut ? _max + (v - _max) / kOutDrag : _max;
    else
        _offset = v;
    _target = _offset;
    updateContent();
    if (_listener) {
        _listener->onDrag();
        _listener->onScrollChanged(false);
    }
}

void NvCalculator::onUp(bool cancelled) {
    if (!_drag) return;
    _drag = false;
    if (_listener) _listener->onRelease(cancelled);
    _speed = 0;
    // Released past an end, it eases back without a fling; inside, it carries on at the measured
    // velocity.
    if (_offset > _max) {
        _target = _max;
    } else if (_offset < _min) {
        _target = _min;
    } else {
        _speed = getVelocity();
        _target = _offset;
    }
    _moving = true;
}

NvCalculator* NvCalculator::setOffset(float offset, bool animate) {
    // Ends a drag in progress: onDrag and onUp then return early until the next onDown.
    _drag = false;
    _speed = 0;
    _target = clamp(offset);
    if (animate)
        _moving = true;
    else
        stopScroll(true);
    return this;
}

void NvCalculator::prepareJum() {
    // Starts one bounce before the beginning, so the following steps slide the content in to _min.
    _offset = -_bounce;
    _target = _min;
    _speed = 0;
    _moving = true;
}

void NvCalculator::refresh() {
    if (!_moving) return;
    const bool out = _offset < _min || _offset > _max;
    if (_speed != 0) {
        _speed *= _ratio;
        if (out) {
            // The further out, the harder the braking: with a bounce of 100, being 25 past keeps
            // 0.75 of the speed.
            float past = _offset < _min ? _min - _offset : _offset - _max;
            if (past > _bounce || _bounce <= 0)
                _speed = 0;
            else
                _speed *= 1.f - past / _bounce;
        }
        _offset += _speed;
        if (std::fabs(_speed) < _stopThreshold) _speed = 0;
        _target = out ? (_offset < _min ? _min : _max) : _offset;
        if (!_canOut && (_offset < _min || _offset > _max)) {
            _offset = _target = clamp(_offset);
            _speed = 0;
        }
    }
    if (_speed == 0) settle(out ? kOutRatio : _targetRatio);
    finishStep();
}

void NvCalculator::settleStep() {
    if (!_moving) return;
    settle(_targetRatio);
    finishStep();
}

void NvCalculator::settle(float share) {
    float d = _target - _offset;
    // Each step covers only a share of the gap (0.3 of 100 leaves 70, then 49), so without this
    // snap it would never quite arrive.
    if (std::fabs(d) < _stopThreshold) {
        _offset = _target;
        _moving = false;
    } else {
        _offset += d * share;
    }
}

void NvCalculator::finishStep() {
    updateContent();
    // Passes true on the step where settle cleared _moving.
    if (_listener) _listener->onScrollChanged(!_moving);
}

int NvCalculator::snapPage(float velocity, int current, int down, float centre, float length) {
    const float threshold = entry::scalef(kFlingSpeed);
    // A fling turns one page from the pressed one: with down 3, a backward fling gives 2 whether
    // current is still 3 or already 2.
    if (velocity < -threshold) return current < down ? current : current - 1;
    if (velocity > threshold) return current > down ? current : current + 1;
    // Slow releases go by distance from the middle of the page: for length 400 and current 1 the
    // middle is 600, so a centre of 850 is 250 past and gives page 2. The result is not bounded
    // here.
    float past = centre - (current + 0.5f) * length;
    if (past > length / 2) return current + 1;
    if (past < -length / 2) return current - 1;
    return current;
}
