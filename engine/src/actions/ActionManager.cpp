/*
 * Keeps the running actions of each node and steps them in update(). _byTarget maps a node to its
 * index in _elements, and the element's slots hold the actions; both node and actions are retained
 * meanwhile. Removing an action only empties its slot, so indices stay valid while callbacks add
 * or remove actions. sweep() closes the gaps once no update is running, and lets go of nodes that
 * have no actions left.
 */
#include "eng/actions/ActionManager.h"

#include <algorithm>

#include "eng/actions/Action.h"
#include "eng/scene/Node.h"

namespace eng {

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    size_t e = find(target);
    // The paused argument counts only for a new element; a node that already has one keeps its
    // present state.
    if (e == kNone) {
        e = _elements.size();
        Element element;
        element.target = target;
        element.paused = paused;
        target->retain();
        _elements.push_back(std::move(element));
        _byTarget[target] = e;
    }
    action->retain();
    // An action added while _frameOpen is set is marked fresh: the next update() to reach it
    // passes over it once and then clears the mark.
    _elements[e].slots.push_back({action, _frameOpen});
    ++_elements[e].live;
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // Looked up by the original target, because stop() has cleared the current one on an action
    // that was stopped.
    size_t e = find(action->getOriginalTarget());
    if (e == kNone) return;
    const std::vector<Slot>& slots = _elements[e].slots;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].action == action) {
            removeSlot(e, i);
            break;
        }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    size_t e = find(target);
    if (e == kNone) return;
    const std::vector<Slot>& slots = _elements[e].slots;
    for (size_t i = 0; i < slots.size(); ++i) {
        Action* action = slots[i].action;
        if (action && action->getTag() == tag) {
            removeSlot(e, i);
            break;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    size_t e = find(target);
    if (e == kNone) return;
    // The element is indexed anew on each pass, since removeSlot() may call back and grow the
    // vectors, which would leave a reference dangling.
    for (size_t i = 0; i < _elements[e].slots.size(); ++i)
        if (_elements[e].slots[i].action) removeSlot(e, i);
}

void ActionManager::removeAllActions() {
    for (size_t e = 0; e < _elements.size(); ++e)
        for (size_t i = 0; i < _elements[e].slots.size(); ++i)
            if (_elements[e].slots[i].action) removeSlot(e, i);
    // Does nothing if called from within update(), which sweeps at its own end.
    sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (tag == Action::INVALID_TAG) return nullptr;
    size_t e = find(target);
    if (e == kNone) return nullptr;
    for (const Slot& slot : _elements[e].slots)
        if (slot.action && slot.action->getTag() == tag) return slot.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    size_t e = find(target);
    // The count of live actions leaves out slots that are emptied but not yet swept.
    return e == kNone ? 0 : _elements[e].live;
}

void ActionManager::pauseTarget(Node* target) {
    size_t e = find(target);
    if (e != kNone) _elements[e].paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    size_t e = find(target);
    if (e != kNone) _elements[e].paused = false;
}

void ActionManager::update(float dt) {
    _updating = true;
    bool hadFresh = false;
    // Sizes are read again on each pass, so targets and actions added by a step are reached too.
    // The references to element and slot are not used after step(), which may move both vectors.
    for (size_t e = 0; e < _elements.size(); ++e) {
        for (size_t i = 0; i < _elements[e].slots.size(); ++i) {
            const Element& element = _elements[e];
            const Slot& slot = element.slots[i];
            if (slot.fresh) hadFresh = true;
            if (element.paused || !slot.action || slot.fresh) continue;
            Action* action = slot.action;
            // The step may remove this action, its siblings or the node, or add targets; removeSlot then
            // leaves the release of this one to us.
            _stepping = action;
            _steppingRemoved = false;
            action->step(dt);
            _stepping = nullptr;
            // Released only now that step() has returned, so that an action that removes itself is
            // not destroyed while its own code still runs.
            if (_steppingRemoved)
                action->release();
            else if (action->isDone())
                removeSlot(e, i);
        }
    }
    if (hadFresh)
        for (Element& element : _elements)
            for (Slot& slot : element.slots) slot.fresh = false;
    _frameOpen = false;
    // Must be cleared before sweep(), which returns at once while it is set.
    _updating = false;
    sweep();
}

size_t ActionManager::find(const Node* target) const {
    if (!target) return kNone;
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? kNone : it->second;
}

void ActionManager::removeSlot(size_t element, size_t index) {
    Element& entry = _elements[element];
    Action* action = entry.slots[index].action;
    // Emptied before stop(), so that a nested removal no longer finds the action and cannot
    // release it a second time.
    entry.slots[index].action = nullptr;
    --entry.live;
    _needsSweep = true;
    // Nothing of the entry is used past here: stopping or releasing may call back into the manager.
    action->stop();
    if (action == _stepping)
        _steppingRemoved = true;
    else
        action->release();
}

void ActionManager::sweep() {
    if (_updating || _sweeping || !_needsSweep) return;
    _sweeping = true;
    _needsSweep = false;
    std::vector<Node*> released;
    size_t kept = 0;
    for (size_t e = 0; e < _elements.size(); ++e) {
        Element& element = _elements[e];
        if (element.live == 0) {
            _byTarget.erase(element.target);
            released.push_back(element.target);
            continue;
        }
        auto& slots = element.slots;
        slots.erase(std::remove_if(slots.begin(), slots.end(), [](const Slot& s) { return !s.action; }), slots.end());
        // Kept elements move down over the dropped ones, and the map must follow. If the second of
        // three has no live actions, the third moves from index 2 to 1.
        if (kept != e) {
            _elements[kept] = std::move(element);
            _byTarget[_elements[kept].target] = kept;
        }
        ++kept;
    }
    _elements.resize(kept);
    // By now the vector and the map agree again, so calls made back during the releases may add,
    // remove and sweep.
    _sweeping = false;
    // Last: releasing a node may destroy it, and its destructor calls back in here.
    for (Node* target : released) target->release();
}

}  // namespace eng
