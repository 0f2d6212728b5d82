// Base of every action: something that changes a node over time, stepped by the ActionManager each frame.
// An action runs on one target at a time; `stop` detaches it, after which it does nothing more.
// Main thread only.
#pragma once

#include <cstddef>

#include "eng/base/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    // Called once when the action ends or is removed; afterwards getTarget() is null.
    virtual void stop();
    // Advances by dt seconds of the frame.
    virtual void step(float dt) = 0;
    // Applies progress t in [0, 1] (easings may overshoot it).
    virtual void update(float t) {}
    virtual bool isDone() const = 0;

    Node* getTarget() const { return _target; }
    // The node the action was run on; kept after stop so the manager can find its entry.
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    // Actions come from the action pool (eng/actions/ActionPool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

protected:
    Action() = default;

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
};

// An action with a known length in seconds (0 for instant ones).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }

protected:
    float _duration = 0.f;
};

}  // namespace eng
