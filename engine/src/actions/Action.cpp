/*
 * Takes the memory of actions from the pool and keeps their target: stop() clears _target but
 * leaves _originalTarget, by which ActionManager still finds the action.
 */
#include "eng/actions/Action.h"

#include "eng/actions/ActionPool.h"

namespace eng {

void* Action::operator new(std::size_t size) { return actionpool::allocate(size); }

void Action::operator delete(void* block, std::size_t size) noexcept { actionpool::deallocate(block, size); }

void Action::startWithTarget(Node* target) {
    _target = target;
    _originalTarget = target;
}

void Action::stop() { _target = nullptr; }

}  // namespace eng
