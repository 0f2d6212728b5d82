/*
 * Routes touches to registered children through two parallel arrays, one of touch interfaces and
 * one of their nodes, sorted by ascending local z. A new touch is offered from the back, topmost
 * first, and the child that accepts it receives the later moves and the end or cancel. Adding,
 * removing and reordering change both arrays together, so an index means the same child in each.
 */
#include "touch/NvTouchGroupImpl.h"

#include <utility>

#include "eng/scene/Node.h"
#include "touch/NodeKind.h"

bool NvTouchGroupImpl::onTouchBegan(eng::Touch* touch) {
    // A capture still open from an earlier touch is cancelled first, with that child's own last
    // touch, so only one child is captured at a time.
    if (NvTouch* previous = _touchRef) {
        _touchRef = nullptr;
        previous->onTouchCancelled(previous->getTouch());
    }
    // A child's handler may change the list, so the walk re-checks its bounds.
    for (int i = static_cast<int>(_touchArray.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<int>(_touchArray.size())) continue;
        NvTouch* child = _touchArray[i];
        if (!_touchNodes[i]->isVisible() || !child->isEnable()) continue;
        if (!child->onTouchBegan(touch)) continue;
        child->setTouch(touch);
        _touchRef = child;
        return true;
    }
    return isSwallowTouch(touch);
}

void NvTouchGroupImpl::onTouchMoved(eng::Touch* touch) {
    if (!_touchRef || !touch) return;
    _touchRef->setTouch(touch);
    _touchRef->onTouchMoved(touch);
}

// The capture is cleared before the child hears the end, so a child that leaves the group from its own
// handler is not cancelled on top of it.
void NvTouchGroupImpl::onTouchEnded(eng::Touch* touch) {
    NvTouch* captured = std::exchange(_touchRef, nullptr);
    if (captured) captured->onTouchEnded(touch);
}

void NvTouchGroupImpl::onTouchCancelled(eng::Touch* touch) {
    NvTouch* captured = std::exchange(_touchRef, nullptr);
    if (captured) captured->onTouchCancelled(touch);
}

void NvTouchGroupImpl::addTouch(eng::Node* child, int) {
    // Adding a child again moves it instead of listing it twice, and cancels a capture it held.
    removeTouch(child);
    auto* touch = entry::kindOf<NvTouch>(child);
    if (!touch) return;
    _touchArray.push_back(touch);
    _touchNodes.push_back(child);
    updateTouchOrder(child, static_cast<int>(_touchArray.size()) - 1);
}

void NvTouchGroupImpl::removeTouch(eng::Node* child) {
    int index = indexOf(child);
    if (index < 0) return;
    if (_touchArray[index] == _touchRef) onTouchCancelled(nullptr);
    // Cancelling may have changed the list.
    index = indexOf(child);
    if (index < 0) return;
    _touchArray.erase(_touchArray.begin() + index);
    _touchNodes.erase(_touchNodes.begin() + index);
}

void NvTouchGroupImpl::clearAllTouch() {
    if (_touchRef) onTouchCancelled(nullptr);
    _touchArray.clear();
    _touchNodes.clear();
}

// Only strictly greater or smaller neighbours are passed, so among equal z the child added last
// stays on top. With z values 0, 5, 5 and a new 3 at index 3, two swaps give 0, 3, 5, 5.
void NvTouchGroupImpl::updateTouchOrder(eng::Node* child, int index) {
    int count = static_cast<int>(_touchArray.size());
    if (index < 0 || index >= count || _touchNodes[index] != child) index = indexOf(child);
    if (index < 0) return;
    int z = zOf(index);
    // At either end the neighbour is the entry itself, whose equal z triggers no move.
    int prev = index > 0 ? index - 1 : index;
    int next = index < count - 1 ? index + 1 : index;
    if (zOf(prev) > z) {
        for (; index > 0 && zOf(index - 1) > z; --index) swapEntries(index, index - 1);
    } else if (zOf(next) < z) {
        for (; index < count - 1 && zOf(index + 1) < z; ++index) swapEntries(index, index + 1);
    }
}

int NvTouchGroupImpl::indexOf(const eng::Node* child) const {
    for (int i = static_cast<int>(_touchNodes.size()) - 1; i >= 0; --i)
        if (_touchNodes[i] == child) return i;
    return -1;
}

int NvTouchGroupImpl::zOf(int index) const { return _touchNodes[index]->getLocalZOrder(); }

void NvTouchGroupImpl::swapEntries(int a, int b) {
    std::swap(_touchArray[a], _touchArray[b]);
    std::swap(_touchNodes[a], _touchNodes[b]);
}
