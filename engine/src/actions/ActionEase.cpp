#include "eng/actions/ActionEase.h"

#include <cmath>

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979f;
// The usual overshoot: about 10 % past the end.
constexpr float kBackOvershoot = 1.70158f;
}  // namespace

namespace easing {

// The end is returned outright, as the cosine of a rounded kPi / 2 need not be exactly 0.
float sineIn(float t) { return t >= 1.f ? 1.f : 1.f - std::cos(t * kPi / 2.f); }

float sineOut(float t) { return t >= 1.f ? 1.f : std::sin(t * kPi / 2.f); }

float sineInOut(float t) { return t >= 1.f ? 1.f : -0.5f * (std::cos(kPi * t) - 1.f); }

float backOut(float t) {
    // Shifted so that the end lies at 0, where the product vanishes and the result is exactly 1.
    // The peak is about 1.1, near an original t of 0.58.
    t -= 1.f;
    return t * t * ((kBackOvershoot + 1.f) * t + kBackOvershoot) + 1.f;
}

float cubicInOut(float t) {
    // Both halves give 0.5 at t = 0.5, so the curve has no jump.
    if (t < 0.5f) return 4.f * t * t * t;
    float u = 2.f - 2.f * t;
    return 1.f - u * u * u / 2.f;
}

}  // namespace easing

ActionEase::ActionEase(ActionInterval* inner) : ActionInterval(inner->getDuration()), _inner(inner) {
    _inner->retain();
}

ActionEase::~ActionEase() { _inner->release(); }

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    ActionInterval::stop();
    _inner->stop();
}

void ActionEase::update(float t) {
    if (_target) _inner->update(ease(t));
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    return autoreleased(new EaseIn(action, rate));
}

// A rate of 2 turns 0.5 into 0.25, a slow start.
float EaseIn::ease(float t) const { return std::pow(t, _rate); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    return autoreleased(new EaseOut(action, rate));
}

// A rate of 2 turns 0.5 into about 0.71. A rate of 0 would divide by zero, so the inner action is
// put at its end at once.
float EaseOut::ease(float t) const { return _rate != 0.f ? std::pow(t, 1.f / _rate) : 1.f; }

}  // namespace eng
