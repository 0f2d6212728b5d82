#include "TweenRunner.h"

#include "eng/actions/ActionEase.h"
#include "eng/scene/Node.h"

namespace eng {

namespace {
constexpr double kTolerance = ActionInterval::TIME_TOLERANCE;
}  // namespace

void TweenRunner::start() {
    if (at(0).kind == Tween::Kind::RepeatForever)
        start(0);
    else
        startStepped(0);
}

void TweenRunner::startStepped(size_t offset) {
    at(offset).elapsed = 0.0;
    start(offset);
}

void TweenRunner::start(size_t offset) {
    Tween& tween = at(offset);
    switch (tween.kind) {
        case Tween::Kind::MoveTo:
            MoveTo::start(tween.leaf.moveTo, _target);
            break;
        case Tween::Kind::MoveBy:
            MoveBy::start(tween.leaf.moveBy, _target);
            break;
        case Tween::Kind::Scale:
            ScaleTo::start(tween.leaf.scale, _target);
            break;
        case Tween::Kind::RotateTo:
            RotateTo::start(tween.leaf.rotateTo, _target);
            break;
        case Tween::Kind::RotateBy:
            RotateBy::start(tween.leaf.rotateBy, _target);
            break;
        case Tween::Kind::Fade:
            FadeTo::start(tween.leaf.fade, _target);
            break;
        case Tween::Kind::Tint:
            TintTo::start(tween.leaf.tint, _target);
            break;
        case Tween::Kind::Sequence:
            tween.current = 1;
            tween.started = false;
            break;
        case Tween::Kind::Spawn:
            for (size_t part = 1; part < tween.size; part += at(offset + part).size) {
                at(offset + part).finished = false;
                start(offset + part);
            }
            break;
        case Tween::Kind::Repeat:
            tween.current = 0;
            tween.started = false;
            break;
        case Tween::Kind::RepeatForever:
            startStepped(offset + 1);
            break;
        case Tween::Kind::EaseCurve:
        case Tween::Kind::EaseIn:
        case Tween::Kind::EaseOut:
            start(offset + 1);
            break;
        case Tween::Kind::Delay:
        case Tween::Kind::Show:
        case Tween::Kind::Hide:
        case Tween::Kind::Call:
        case Tween::Kind::RemoveSelf:
            break;
    }
}

void TweenRunner::step(float dt) {
    if (at(0).kind != Tween::Kind::RepeatForever) {
        stepInterval(0, dt);
        return;
    }
    // Restarts its action each time it ends, carrying over the time past the end.
    if (!alive()) return;
    stepInterval(1, dt);
    while (alive() && at(1).reachedEnd()) {
        double over = at(1).elapsed - at(1).duration;
        startStepped(1);
        if (at(1).duration <= 0.f || over <= kTolerance) break;
        stepInterval(1, static_cast<float>(over));
    }
}

void TweenRunner::stepInterval(size_t offset, float dt) {
    if (!alive()) return;
    Tween& tween = at(offset);
    tween.elapsed += dt;
    update(offset, tween.reachedEnd() ? 1.f : static_cast<float>(tween.elapsed * tween.inverseDuration));
}

void TweenRunner::update(size_t offset, float t) {
    const Tween& tween = at(offset);
    switch (tween.kind) {
        case Tween::Kind::MoveTo:
            MoveTo::apply(tween.leaf.moveTo, _target, t);
            break;
        case Tween::Kind::MoveBy: {
            // The setter may move the records: the state is written back after it.
            MoveBy::State state = tween.leaf.moveBy;
            MoveBy::apply(state, _target, t);
            _tweens[_root + offset].leaf.moveBy = state;
            break;
        }
        case Tween::Kind::Scale:
            ScaleTo::apply(tween.leaf.scale, _target, t);
            break;
        case Tween::Kind::RotateTo:
            RotateTo::apply(tween.leaf.rotateTo, _target, t);
            break;
        case Tween::Kind::RotateBy:
            RotateBy::apply(tween.leaf.rotateBy, _target, t);
            break;
        case Tween::Kind::Fade:
            FadeTo::apply(tween.leaf.fade, _target, t);
            break;
        case Tween::Kind::Tint:
            TintTo::apply(tween.leaf.tint, _target, t);
            break;
        case Tween::Kind::Delay:
            return;
        case Tween::Kind::Show:
            _target->setVisible(true);
            break;
        case Tween::Kind::Hide:
            _target->setVisible(false);
            break;
        case Tween::Kind::Call:
            tween.leaf.call->call();
            break;
        case Tween::Kind::RemoveSelf:
            _target->removeFromParentAndCleanup(tween.leaf.cleanup);
            break;
        case Tween::Kind::Sequence:
            updateSequence(offset, t);
            return;
        case Tween::Kind::Spawn:
            updateSpawn(offset, t);
            return;
        case Tween::Kind::Repeat:
            updateRepeat(offset, t);
            return;
        case Tween::Kind::RepeatForever:
            return;  // only ever a root, stepped by step()
        case Tween::Kind::EaseCurve:
            if (alive()) update(offset + 1, tween.leaf.curve(t));
            return;
        case Tween::Kind::EaseIn:
            if (alive()) update(offset + 1, easing::powerIn(t, tween.leaf.rate));
            return;
        case Tween::Kind::EaseOut:
            if (alive()) update(offset + 1, easing::powerOut(t, tween.leaf.rate));
            return;
    }
    calledOut();
}

void TweenRunner::updateSequence(size_t offset, float t) {
    if (!alive()) return;
    const bool atEnd = t >= 1.f;
    const double duration = at(offset).duration;
    const double now = atEnd ? duration : static_cast<double>(t) * duration;
    while (at(offset).current < at(offset).size) {
        const size_t part = offset + at(offset).current;
        if (!at(offset).started) {
            start(part);
            at(offset).started = true;
        }
        if (!atEnd && now + kTolerance < at(part).end()) {
            update(part, static_cast<float>((now - at(part).begin) * at(part).inverseDuration));
            return;
        }
        update(part, 1.f);
        if (!alive()) return;  // the part stopped the whole
        at(offset).started = false;
        at(offset).current += at(part).size;
    }
}

void TweenRunner::updateSpawn(size_t offset, float t) {
    if (!alive()) return;
    const bool atEnd = t >= 1.f;
    const double duration = at(offset).duration;
    const double now = atEnd ? duration : static_cast<double>(t) * duration;
    for (size_t p = 1; p < at(offset).size; p += at(offset + p).size) {
        const size_t part = offset + p;
        if (at(part).finished) continue;
        if (!atEnd && now + kTolerance < at(part).duration) {
            update(part, static_cast<float>(now * at(part).inverseDuration));
        } else {
            update(part, 1.f);
            if (!alive()) return;
            at(part).finished = true;
        }
        if (!alive()) return;
    }
}

void TweenRunner::updateRepeat(size_t offset, float t) {
    if (!alive()) return;
    const bool atEnd = t >= 1.f;
    const double length = at(offset + 1).duration;
    const double duration = at(offset).duration;
    const double now = atEnd ? duration : static_cast<double>(t) * duration;
    while (at(offset).current < at(offset).leaf.times) {
        if (!at(offset).started) {
            start(offset + 1);
            at(offset).started = true;
        }
        const double begin = length * at(offset).current;
        if (!atEnd && now + kTolerance < begin + length) {
            update(offset + 1, static_cast<float>((now - begin) / length));
            return;
        }
        update(offset + 1, 1.f);
        if (!alive()) return;
        at(offset).started = false;
        ++at(offset).current;
    }
}

}  // namespace eng
