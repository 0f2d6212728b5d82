#include "eng/actions/ActionEase.h"

#include <cmath>

#include "Tween.h"

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979f;
// The usual overshoot: about 10 % past the end.
constexpr float kBackOvershoot = 1.70158f;
}  // namespace

namespace easing {

float sineIn(float t) { return t >= 1.f ? 1.f : 1.f - std::cos(t * kPi / 2.f); }

float sineOut(float t) { return t >= 1.f ? 1.f : std::sin(t * kPi / 2.f); }

float sineInOut(float t) { return t >= 1.f ? 1.f : -0.5f * (std::cos(kPi * t) - 1.f); }

float backOut(float t) {
    t -= 1.f;
    return t * t * ((kBackOvershoot + 1.f) * t + kBackOvershoot) + 1.f;
}

float cubicInOut(float t) {
    if (t < 0.5f) return 4.f * t * t * t;
    float u = 2.f - 2.f * t;
    return 1.f - u * u * u / 2.f;
}

float powerIn(float t, float rate) { return std::pow(t, rate); }

float powerOut(float t, float rate) { return rate != 0.f ? std::pow(t, 1.f / rate) : 1.f; }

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

bool ActionEase::compileEase(std::vector<Tween>& out, const Tween& head) const {
    const size_t at = out.size();
    out.push_back(head);
    if (!_inner->compileInto(out)) return false;
    out[at].size = static_cast<uint32_t>(out.size() - at);
    return true;
}

bool ActionEase::compileCurve(std::vector<Tween>& out, float (*curve)(float)) const {
    Tween head(Tween::Kind::EaseCurve, _duration);
    head.leaf.curve = curve;
    return compileEase(out, head);
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    return autoreleased(new EaseIn(action, rate));
}

float EaseIn::ease(float t) const { return easing::powerIn(t, _rate); }

bool EaseIn::compileInto(std::vector<Tween>& out) const {
    Tween head(Tween::Kind::EaseIn, _duration);
    head.leaf.rate = _rate;
    return compileEase(out, head);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    if (!action) return nullptr;
    return autoreleased(new EaseOut(action, rate));
}

float EaseOut::ease(float t) const { return easing::powerOut(t, _rate); }

bool EaseOut::compileInto(std::vector<Tween>& out) const {
    Tween head(Tween::Kind::EaseOut, _duration);
    head.leaf.rate = _rate;
    return compileEase(out, head);
}

}  // namespace eng
