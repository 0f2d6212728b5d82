#include "eng/actions/ActionManager.h"

#include <algorithm>

#include "eng/actions/Action.h"
#include "eng/scene/Node.h"

namespace eng {

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* element = find(target);
    if (!element) {
        element = new Element;
        element->target = target;
        element->paused = paused;
        target->retain();
        _elements.push_back(element);
        _byTarget[target] = element;
    }
    action->retain();
    element->slots.push_back({action, _frameOpen});
    ++element->live;
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* element = find(action->getOriginalTarget());
    if (!element) return;
    for (size_t i = 0; i < element->slots.size(); ++i)
        if (element->slots[i].action == action) {
            removeSlot(*element, i);
            break;
        }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (size_t i = 0; i < element->slots.size(); ++i) {
        Action* action = element->slots[i].action;
        if (action && action->getTag() == tag) {
            removeSlot(*element, i);
            break;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (size_t i = 0; i < element->slots.size(); ++i)
        if (element->slots[i].action) removeSlot(*element, i);
}

void ActionManager::removeAllActions() {
    for (size_t e = 0; e < _elements.size(); ++e)
        for (size_t i = 0; i < _elements[e]->slots.size(); ++i)
            if (_elements[e]->slots[i].action) removeSlot(*_elements[e], i);
    sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (tag == Action::INVALID_TAG) return nullptr;
    Element* element = find(target);
    if (!element) return nullptr;
    for (const Slot& slot : element->slots)
        if (slot.action && slot.action->getTag() == tag) return slot.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    return element ? element->live : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

void ActionManager::update(float dt) {
    _updating = true;
    bool hadFresh = false;
    for (size_t e = 0; e < _elements.size(); ++e) {
        Element* element = _elements[e];
        for (size_t i = 0; i < element->slots.size(); ++i) {
            Slot& slot = element->slots[i];
            if (slot.fresh) hadFresh = true;
            if (element->paused || !slot.action || slot.fresh) continue;
            Action* action = slot.action;
            // The step may remove this action, its siblings or the node; removeSlot then leaves the
            // release of this one to us.
            _stepping = action;
            _steppingRemoved = false;
            action->step(dt);
            _stepping = nullptr;
            if (_steppingRemoved)
                action->release();
            else if (action->isDone())
                removeSlot(*element, i);
        }
    }
    if (hadFresh)
        for (Element* element : _elements)
            for (Slot& slot : element->slots) slot.fresh = false;
    _frameOpen = false;
    _updating = false;
    sweep();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    if (!target) return nullptr;
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : it->second;
}

void ActionManager::removeSlot(Element& element, size_t index) {
    Action* action = element.slots[index].action;
    element.slots[index].action = nullptr;
    --element.live;
    _needsSweep = true;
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
    auto out = _elements.begin();
    for (Element* element : _elements) {
        if (element->live == 0) {
            _byTarget.erase(element->target);
            released.push_back(element->target);
            delete element;
            continue;
        }
        auto& slots = element->slots;
        slots.erase(std::remove_if(slots.begin(), slots.end(), [](const Slot& s) { return !s.action; }), slots.end());
        *out++ = element;
    }
    _elements.erase(out, _elements.end());
    _sweeping = false;
    // Last: releasing a node may destroy it, and its destructor calls back in here.
    for (Node* target : released) target->release();
}

}  // namespace eng
