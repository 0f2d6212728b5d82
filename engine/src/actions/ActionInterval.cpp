#include "eng/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "Tween.h"
#include "eng/scene/Node.h"

namespace eng {

namespace {

// Exact at both ends: t = 1 gives `to` without rounding error.
float lerp(float from, float to, float t) { return from * (1.f - t) + to * t; }

// Easings may overshoot, so the value is clamped before rounding.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    return static_cast<uint8_t>(std::clamp(lerp(from, to, t), 0.f, 255.f) + 0.5f);
}

// Records a leaf whose state the runner starts and applies.
template <typename State>
bool compileLeaf(std::vector<Tween>& out, Tween::Kind kind, float duration, State Tween::Leaf::*member,
                 const State& state) {
    Tween& tween = out.emplace_back(kind, duration);
    tween.leaf.*member = state;
    return true;
}

}  // namespace

ActionInterval::ActionInterval(float duration) { setDuration(duration); }

void ActionInterval::setDuration(float duration) {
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
    update(reachedEnd() ? 1.f : static_cast<float>(_elapsed * _inverseDuration));
}

MoveTo* MoveTo::create(float duration, const Vec2& position) { return autoreleased(new MoveTo(duration, position)); }

void MoveTo::start(State& state, Node* target) { state.start = target->getPosition(); }

void MoveTo::apply(const State& state, Node* target, float t) {
    target->setPosition(lerp(state.start.x, state.end.x, t), lerp(state.start.y, state.end.y, t));
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start(_state, target);
}

void MoveTo::update(float t) {
    if (_target) apply(_state, _target, t);
}

bool MoveTo::compileInto(std::vector<Tween>& out) const {
    return compileLeaf(out, Tween::Kind::MoveTo, _duration, &Tween::Leaf::moveTo, _state);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return autoreleased(new MoveBy(duration, delta)); }

void MoveBy::start(State& state, Node* target) { state.start = state.previous = target->getPosition(); }

void MoveBy::apply(State& state, Node* target, float t) {
    state.start += target->getPosition() - state.previous;
    Vec2 position = state.start + state.delta * t;
    target->setPosition(position);
    state.previous = position;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start(_state, target);
}

void MoveBy::update(float t) {
    if (_target) apply(_state, _target, t);
}

bool MoveBy::compileInto(std::vector<Tween>& out) const {
    return compileLeaf(out, Tween::Kind::MoveBy, _duration, &Tween::Leaf::moveBy, _state);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return autoreleased(new ScaleTo(duration, State{1.f, 1.f, scaleX, scaleY, 1.f, 1.f, false}));
}

void ScaleTo::start(State& state, Node* target) {
    state.startX = target->getScaleX();
    state.startY = target->getScaleY();
    if (state.relative) {
        state.endX = state.startX * state.byX;
        state.endY = state.startY * state.byY;
    }
}

void ScaleTo::apply(const State& state, Node* target, float t) {
    target->setScale(lerp(state.startX, state.endX, t), lerp(state.startY, state.endY, t));
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start(_state, target);
}

void ScaleTo::update(float t) {
    if (_target) apply(_state, _target, t);
}

bool ScaleTo::compileInto(std::vector<Tween>& out) const {
    return compileLeaf(out, Tween::Kind::Scale, _duration, &Tween::Leaf::scale, _state);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    return autoreleased(new ScaleBy(duration, scaleX, scaleY));
}

RotateTo* RotateTo::create(float duration, float degrees) { return autoreleased(new RotateTo(duration, degrees)); }

void RotateTo::start(State& state, Node* target) {
    state.start = std::fmod(target->getRotation(), 360.f);
    state.diff = std::fmod(state.end - state.start, 360.f);
    if (state.diff > 180.f) state.diff -= 360.f;
    if (state.diff < -180.f) state.diff += 360.f;
}

void RotateTo::apply(const State& state, Node* target, float t) {
    target->setRotation(t == 1.f ? state.end : state.start + state.diff * t);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start(_state, target);
}

void RotateTo::update(float t) {
    if (_target) apply(_state, _target, t);
}

bool RotateTo::compileInto(std::vector<Tween>& out) const {
    return compileLeaf(out, Tween::Kind::RotateTo, _duration, &Tween::Leaf::rotateTo, _state);
}

RotateBy* RotateBy::create(float duration, float degrees) { return autoreleased(new RotateBy(duration, degrees)); }

void RotateBy::start(State& state, Node* target) { state.start = target->getRotation(); }

void RotateBy::apply(const State& state, Node* target, float t) {
    target->setRotation(lerp(state.start, state.start + state.by, t));
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start(_state, target);
}

void RotateBy::update(float t) {
    if (_target) apply(_state, _target, t);
}

bool RotateBy::compileInto(std::vector<Tween>& out) const {
    return compileLeaf(out, Tween::Kind::RotateBy, _duration, &Tween::Leaf::rotateBy, _state);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return autoreleased(new FadeTo(duration, opacity)); }

void FadeTo::start(State& state, Node* target) { state.start = target->getOpacity(); }

void FadeTo::apply(const State& state, Node* target, float t) {
    target->setOpacity(lerpByte(state.start, state.end, t));
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start(_state, target);
}

void FadeTo::update(float t) {
    if (_target) apply(_state, _target, t);
}

bool FadeTo::compileInto(std::vector<Tween>& out) const {
    return compileLeaf(out, Tween::Kind::Fade, _duration, &Tween::Leaf::fade, _state);
}

FadeIn* FadeIn::create(float duration) { return autoreleased(new FadeIn(duration)); }

FadeOut* FadeOut::create(float duration) { return autoreleased(new FadeOut(duration)); }

TintTo* TintTo::create(float duration, const Color3B& color) { return autoreleased(new TintTo(duration, color)); }

void TintTo::start(State& state, Node* target) { state.start = target->getColor(); }

void TintTo::apply(const State& state, Node* target, float t) {
    target->setColor(Color3B(lerpByte(state.start.r, state.end.r, t), lerpByte(state.start.g, state.end.g, t),
                             lerpByte(state.start.b, state.end.b, t)));
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start(_state, target);
}

void TintTo::update(float t) {
    if (_target) apply(_state, _target, t);
}

bool TintTo::compileInto(std::vector<Tween>& out) const {
    return compileLeaf(out, Tween::Kind::Tint, _duration, &Tween::Leaf::tint, _state);
}

DelayTime* DelayTime::create(float duration) { return autoreleased(new DelayTime(duration)); }

bool DelayTime::compileInto(std::vector<Tween>& out) const {
    out.emplace_back(Tween::Kind::Delay, _duration);
    return true;
}

}  // namespace eng
