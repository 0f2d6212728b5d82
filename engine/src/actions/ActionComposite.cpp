#include "eng/actions/ActionComposite.h"

#include <algorithm>

namespace eng {

namespace {

template <typename T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

std::vector<FiniteTimeAction*> retainAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> kept;
    for (FiniteTimeAction* action : actions)
        if (action) {
            action->retain();
            kept.push_back(action);
        }
    return kept;
}

void releaseAll(const std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* action : actions) action->release();
}

}  // namespace

// --- Sequence -------------------------------------------------------------------------------------------

Sequence* Sequence::createWithActions(const std::vector<FiniteTimeAction*>& actions) {
    return autoreleased(new Sequence(actions));
}

Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions) : ActionInterval(0.f), _actions(retainAll(actions)) {
    double end = 0.0;
    for (FiniteTimeAction* action : _actions) {
        end += action->getDuration();
        _ends.push_back(end);
    }
    _duration = static_cast<float>(end);
}

Sequence::~Sequence() { releaseAll(_actions); }

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    ActionInterval::stop();
    if (_currentStarted && _current < _actions.size()) {
        _currentStarted = false;
        _actions[_current]->stop();
    }
}

void Sequence::update(float t) {
    if (!_target) return;
    bool atEnd = t >= 1.f;
    double now = atEnd ? _duration : static_cast<double>(t) * _duration;
    while (_current < _actions.size()) {
        FiniteTimeAction* part = _actions[_current];
        if (!_currentStarted) {
            part->startWithTarget(_target);
            _currentStarted = true;
        }
        if (!atEnd && now + TIME_TOLERANCE < _ends[_current]) {
            double begin = _ends[_current] - part->getDuration();
            part->update(static_cast<float>((now - begin) / part->getDuration()));
            return;
        }
        part->update(1.f);
        if (!_target) return;  // the part stopped the sequence, and stop() has stopped the part
        _currentStarted = false;
        part->stop();
        ++_current;
    }
}

// --- Spawn ----------------------------------------------------------------------------------------------

Spawn* Spawn::createWithActions(const std::vector<FiniteTimeAction*>& actions) {
    return autoreleased(new Spawn(actions));
}

Spawn::Spawn(const std::vector<FiniteTimeAction*>& actions) : ActionInterval(0.f), _actions(retainAll(actions)) {
    for (FiniteTimeAction* action : _actions) _duration = std::max(_duration, action->getDuration());
    _finished.assign(_actions.size(), true);
}

Spawn::~Spawn() { releaseAll(_actions); }

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (size_t i = 0; i < _actions.size(); ++i) {
        _finished[i] = false;
        _actions[i]->startWithTarget(target);
    }
}

void Spawn::stop() {
    ActionInterval::stop();
    for (size_t i = 0; i < _actions.size(); ++i)
        if (!_finished[i]) {
            _finished[i] = true;
            _actions[i]->stop();
        }
}

void Spawn::update(float t) {
    if (!_target) return;
    bool atEnd = t >= 1.f;
    double now = atEnd ? _duration : static_cast<double>(t) * _duration;
    for (size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i]) continue;
        FiniteTimeAction* part = _actions[i];
        if (!atEnd && now + TIME_TOLERANCE < part->getDuration()) {
            part->update(static_cast<float>(now / part->getDuration()));
        } else {
            part->update(1.f);
            if (!_target) return;
            _finished[i] = true;
            part->stop();
        }
        if (!_target) return;
    }
}

// --- Repeat ---------------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return action ? autoreleased(new Repeat(action, times)) : nullptr;
}

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(action->getDuration() * static_cast<float>(times)), _inner(action), _times(times) {
    _inner->retain();
}

Repeat::~Repeat() { _inner->release(); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    _innerStarted = false;
}

void Repeat::stop() {
    ActionInterval::stop();
    if (_innerStarted) {
        _innerStarted = false;
        _inner->stop();
    }
}

void Repeat::update(float t) {
    if (!_target) return;
    bool atEnd = t >= 1.f;
    double length = _inner->getDuration();
    double now = atEnd ? _duration : static_cast<double>(t) * _duration;
    while (_completed < _times) {
        if (!_innerStarted) {
            _inner->startWithTarget(_target);
            _innerStarted = true;
        }
        double begin = length * _completed;
        if (!atEnd && now + TIME_TOLERANCE < begin + length) {
            _inner->update(static_cast<float>((now - begin) / length));
            return;
        }
        _inner->update(1.f);
        if (!_target) return;
        _innerStarted = false;
        _inner->stop();
        ++_completed;
    }
}

// --- RepeatForever --------------------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return action ? autoreleased(new RepeatForever(action)) : nullptr;
}

RepeatForever::RepeatForever(ActionInterval* action) : _inner(action) { _inner->retain(); }

RepeatForever::~RepeatForever() { _inner->release(); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    Action::stop();
    _inner->stop();
}

void RepeatForever::step(float dt) {
    if (!_target) return;
    _inner->step(dt);
    while (_target && _inner->isDone()) {
        double over = _inner->getElapsed() - _inner->getDuration();
        _inner->stop();
        _inner->startWithTarget(_target);
        // A zero-length action runs once a frame rather than forever within one.
        if (_inner->getDuration() <= 0.f || over <= ActionInterval::TIME_TOLERANCE) break;
        _inner->step(static_cast<float>(over));
    }
}

} // namespace eng
