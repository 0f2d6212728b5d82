// Steps one compiled action tree (a run of Tween records starting at `root`) on its node: the same
// arithmetic, the same order of starts, updates and stops as the actions' own step() and update(). Anything
// a callback or a node's setter does is allowed, adding actions (which may move the records) and stopping
// this one included: after every call out the records are found again and the handle is asked whether it
// still runs; once stopped, nothing more happens.
#pragma once

#include <cstddef>
#include <vector>

#include "Tween.h"

namespace eng {

class TweenRunner {
public:
    TweenRunner(std::vector<Tween>& tweens, size_t root, Node* target, const Action* handle)
        : _tweens(tweens),
          _root(root),
          _records(tweens.data() + root),
          _target(target),
          _handle(handle),
          _alive(handle->getTarget() != nullptr) {}

    // As startWithTarget on the root.
    void start();
    // As step(dt) on the root.
    void step(float dt);

private:
    Tween& at(size_t offset) { return _records[offset]; }
    bool alive() const { return _alive; }
    // After anything that may have run other code.
    void calledOut() {
        _records = _tweens.data() + _root;
        _alive = _handle->getTarget() != nullptr;
    }

    void start(size_t offset);
    // Starts a record that is stepped (the root, or the action of a RepeatForever) from time 0.
    void startStepped(size_t offset);
    // Steps the interval record at offset by dt.
    void stepInterval(size_t offset, float dt);
    void update(size_t offset, float t);
    void updateSequence(size_t offset, float t);
    void updateSpawn(size_t offset, float t);
    void updateRepeat(size_t offset, float t);

    std::vector<Tween>& _tweens;
    size_t _root;
    Tween* _records;
    Node* _target;
    const Action* _handle;
    bool _alive;
};

}  // namespace eng
