#include "eng/actions/ActionInstant.h"

#include "eng/scene/Node.h"

namespace eng {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float dt) {
    if (!_target || _done) return;
    // Set first, so that a step() made from within update() does not run the effect twice.
    _done = true;
    update(1.f);
}

Show* Show::create() { return autoreleased(new Show()); }

void Show::update(float t) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide()); }

void Hide::update(float t) {
    if (_target) _target->setVisible(false);
}

CallFunc* CallFunc::create(std::function<void()> fn) { return autoreleased(new CallFunc(std::move(fn))); }

void CallFunc::update(float t) {
    // Calling an empty std::function would throw, so it is skipped.
    if (_target && _fn) _fn();
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return autoreleased(new RemoveSelf(cleanup)); }

void RemoveSelf::update(float t) {
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

}  // namespace eng
