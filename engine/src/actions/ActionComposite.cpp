#include "eng/actions/ActionComposite.h"

#include <algorithm>

namespace eng {

namespace {

// A zero length gives 0 rather than a division by zero; such a part goes straight to update(1) and
// never uses the factor.
double inverse(double duration) { return duration > 0.0 ? 1.0 / duration : 0.0; }

}  // namespace

// --- Sequence -------------------------------------------------------------------------------------------

Sequence* Sequence::createWithActions(const std::vector<FiniteTimeAction*>& actions) {
    return autoreleased(new Sequence(actions));
}

Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions) : ActionInterval(0.f) {
    // One block for the list, not one per growth step.
    _parts.reserve(actions.size());
    // Durations 1, 0 and 2 become the spans 0 to 1, 1 to 1 and 1 to 3, with a total of 3. Null
    // entries take up no time.
    double end = 0.0;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        action->retain();
        double begin = end;
        end += action->getDuration();
        _parts.push_back({action, begin, end, inverse(action->getDuration())});
    }
    setDuration(static_cast<float>(end));
}

Sequence::~Sequence() {
    for (Part& part : _parts) part.action->release();
}

// Only rewinds. The parts are started one by one in update(), so that each reads the node's state
// as the part before left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    ActionInterval::stop();
    // Earlier parts were stopped in update() and later ones have not begun, so at most the current
    // part needs a stop.
    if (_currentStarted && _current < _parts.size()) {
        _currentStarted = false;
        _parts[_current].action->stop();
    }
}

void Sequence::update(float t) {
    if (!_target) return;
    bool atEnd = t >= 1.f;
    double now = atEnd ? _duration : static_cast<double>(t) * _duration;
    // One long step can finish several parts. With durations 1 and 2, t = 0.5 means now = 1.5: the
    // first part gets update(1) and stop(), then the second starts and gets (1.5 - 1) * 0.5 =
    // 0.25.
    while (_current < _parts.size()) {
        const Part& part = _parts[_current];
        if (!_currentStarted) {
            part.action->startWithTarget(_target);
            _currentStarted = true;
        }
        // At the end the times are not compared at all, so rounding in the float total cannot
        // leave a last part unfinished.
        if (!atEnd && now + TIME_TOLERANCE < part.end) {
            part.action->update(static_cast<float>((now - part.begin) * part.inverseDuration));
            return;
        }
        part.action->update(1.f);
        if (!_target) return;  // the part stopped the sequence, and stop() has stopped the part
        _currentStarted = false;
        part.action->stop();
        ++_current;
    }
}

// --- Spawn ----------------------------------------------------------------------------------------------

Spawn* Spawn::createWithActions(const std::vector<FiniteTimeAction*>& actions) {
    return autoreleased(new Spawn(actions));
}

Spawn::Spawn(const std::vector<FiniteTimeAction*>& actions) : ActionInterval(0.f) {
    _parts.reserve(actions.size());
    float longest = 0.f;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        action->retain();
        // Marked finished until startWithTarget(), so that stop() on a spawn that never ran leaves
        // the parts alone.
        _parts.push_back({action, inverse(action->getDuration()), true});
        longest = std::max(longest, action->getDuration());
    }
    setDuration(longest);
}

Spawn::~Spawn() {
    for (Part& part : _parts) part.action->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // All parts start before the first update, so each reads the node's state as it was before the
    // spawn changed it.
    for (Part& part : _parts) {
        part.finished = false;
        part.action->startWithTarget(target);
    }
}

void Spawn::stop() {
    ActionInterval::stop();
    for (Part& part : _parts)
        if (!part.finished) {
            part.finished = true;
            part.action->stop();
        }
}

void Spawn::update(float t) {
    if (!_target) return;
    bool atEnd = t >= 1.f;
    double now = atEnd ? _duration : static_cast<double>(t) * _duration;
    // Each part runs on its own length. With durations 1 and 4, t = 0.5 means now = 2: the first
    // part gets update(1) once and is then skipped, the second gets 2 * 0.25 = 0.5.
    for (Part& part : _parts) {
        if (part.finished) continue;
        if (!atEnd && now + TIME_TOLERANCE < part.action->getDuration()) {
            part.action->update(static_cast<float>(now * part.inverseDuration));
        } else {
            part.action->update(1.f);
            if (!_target) return;
            part.finished = true;
            part.action->stop();
        }
        if (!_target) return;
    }
}

// --- Repeat ---------------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return action ? autoreleased(new Repeat(action, times)) : nullptr;
}

// The action must not be null, which create() checks. With times = 0 the duration is 0 and the
// inner action is never started.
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

// Each pass starts the inner action afresh, so relative actions go on from where the last pass
// ended. With a length of 2 and 3 passes, t = 0.75 means now = 4.5: two passes are complete and
// the third gets (4.5 - 4) / 2 = 0.25. If the length is 0, all passes finish in one update and the
// division is not reached.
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
    // Time past the end is carried into the next round, so the rhythm does not drift. An inner
    // action of 1 second stepped from 0.9 by 0.25 has 0.15 over, restarts and is stepped by 0.15;
    // a larger excess goes round the loop again.
    while (_target && _inner->isDone()) {
        double over = _inner->getElapsed() - _inner->getDuration();
        _inner->stop();
        _inner->startWithTarget(_target);
        // A zero-length action runs once a frame rather than forever within one.
        if (_inner->getDuration() <= 0.f || over <= ActionInterval::TIME_TOLERANCE) break;
        _inner->step(static_cast<float>(over));
    }
}

}  // namespace eng
