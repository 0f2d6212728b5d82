#include "eng/actions/ActionInstant.h"

#include "Tween.h"
#include "eng/scene/Node.h"

namespace eng {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float dt) {
    if (!_target || _done) return;
    _done = true;
    update(1.f);
}

Show* Show::create() { return autoreleased(new Show()); }

void Show::update(float t) {
    if (_target) _target->setVisible(true);
}

bool Show::compileInto(std::vector<Tween>& out) const {
    out.emplace_back(Tween::Kind::Show);
    return true;
}

Hide* Hide::create() { return autoreleased(new Hide()); }

void Hide::update(float t) {
    if (_target) _target->setVisible(false);
}

bool Hide::compileInto(std::vector<Tween>& out) const {
    out.emplace_back(Tween::Kind::Hide);
    return true;
}

CallFunc* CallFunc::create(std::function<void()> fn) { return autoreleased(new CallFunc(std::move(fn))); }

void CallFunc::update(float t) {
    if (_target) call();
}

void CallFunc::call() const {
    if (_fn) _fn();
}

bool CallFunc::compileInto(std::vector<Tween>& out) const {
    out.emplace_back(Tween::Kind::Call).leaf.call = this;
    return true;
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return autoreleased(new RemoveSelf(cleanup)); }

void RemoveSelf::update(float t) {
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

bool RemoveSelf::compileInto(std::vector<Tween>& out) const {
    out.emplace_back(Tween::Kind::RemoveSelf).leaf.cleanup = _cleanup;
    return true;
}

}  // namespace eng
