#include "eng/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "eng/scene/Node.h"

namespace eng {

namespace {

// Exact at both ends: t = 1 gives `to` without rounding error.
float lerp(float from, float to, float t) { return from * (1.f - t) + to * t; }

// Easings may overshoot, so the value is clamped before rounding.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    // The cast cuts off the fraction, so 0.5 is added to round: 0 to 255 at t = 0.5 gives 127.5
    // and is stored as 128. The upper limit becomes 255.5 and still fits as 255.
    return static_cast<uint8_t>(std::clamp(lerp(from, to, t), 0.f, 255.f) + 0.5f);
}

}  // namespace

ActionInterval::ActionInterval(float duration) { setDuration(duration); }

void ActionInterval::setDuration(float duration) {
    // A negative duration counts as 0, and the inverse is then 0 instead of a division by zero.
    _duration = std::max(0.f, duration);
    _inverseDuration = _duration > 0.f ? 1.0 / _duration : 0.0;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0;
}

void ActionInterval::step(float dt) {
    if (!_target) return;
    _elapsed += dt;
    // The end is passed as exactly 1, so that update() lands on the end value however the steps
    // added up. Before that, 0.5 of 2 seconds gives 0.25.
    update(reachedEnd() ? 1.f : static_cast<float>(_elapsed * _inverseDuration));
}

MoveTo* MoveTo::create(float duration, const Vec2& position) { return autoreleased(new MoveTo(duration, position)); }

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
}

void MoveTo::update(float t) {
    if (_target) _target->setPosition(lerp(_start.x, _end.x, t), lerp(_start.y, _end.y, t));
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return autoreleased(new MoveBy(duration, delta)); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = _previous = target->getPosition();
}

void MoveBy::update(float t) {
    if (!_target) return;
    // Whatever moved the node since the last update is added to the start, so several moves can
    // act on one node. With start 0 and delta 100, t = 0.5 puts it at 50; if something else shifts
    // it to 60, the start becomes 10 and t = 0.6 gives 70.
    _start += _target->getPosition() - _previous;
    Vec2 position = _start + _delta * t;
    _target->setPosition(position);
    _previous = position;
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return autoreleased(new ScaleTo(duration, scaleX, scaleY));
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (_target) _target->setScale(lerp(_startX, _endX, t), lerp(_startY, _endY, t));
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    return autoreleased(new ScaleBy(duration, scaleX, scaleY));
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // The end follows from the scale at the start, so repeated runs multiply: a factor of 1.5
    // takes 2 to 3, then 3 to 4.5. ScaleTo::update() does the rest.
    _endX = _startX * _byX;
    _endY = _startY * _byY;
}

RotateTo* RotateTo::create(float duration, float degrees) { return autoreleased(new RotateTo(duration, degrees)); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = std::fmod(target->getRotation(), 360.f);
    // Picks the shorter way round. From 350 to 10 the difference is -340, which becomes +20. A
    // difference of exactly 180 either way is kept as it is.
    _diff = std::fmod(_end - _start, 360.f);
    if (_diff > 180.f) _diff -= 360.f;
    if (_diff < -180.f) _diff += 360.f;
}

void RotateTo::update(float t) {
    // The turn from 350 to 10 runs up to 370, so the last update sets the angle that was asked
    // for, 10, instead.
    if (_target) _target->setRotation(t == 1.f ? _end : _start + _diff * t);
}

RotateBy* RotateBy::create(float duration, float degrees) { return autoreleased(new RotateBy(duration, degrees)); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
}

// Unlike RotateTo this goes the whole way: 720 degrees are two full turns.
void RotateBy::update(float t) {
    if (_target) _target->setRotation(lerp(_start, _start + _by, t));
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return autoreleased(new FadeTo(duration, opacity)); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getOpacity();
}

void FadeTo::update(float t) {
    if (_target) _target->setOpacity(lerpByte(_start, _end, t));
}

FadeIn* FadeIn::create(float duration) { return autoreleased(new FadeIn(duration)); }

FadeOut* FadeOut::create(float duration) { return autoreleased(new FadeOut(duration)); }

TintTo* TintTo::create(float duration, const Color3B& color) { return autoreleased(new TintTo(duration, color)); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getColor();
}

void TintTo::update(float t) {
    if (_target)
        _target->setColor(
            Color3B(lerpByte(_start.r, _end.r, t), lerpByte(_start.g, _end.g, t), lerpByte(_start.b, _end.b, t)));
}

DelayTime* DelayTime::create(float duration) { return autoreleased(new DelayTime(duration)); }

}  // namespace eng
