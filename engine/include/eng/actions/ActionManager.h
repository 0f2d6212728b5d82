// Runs the actions of every node: one entry per target in order of first use, its actions in order of
// arrival. Actions and callbacks may add, stop or remove anything mid-step (their own node included):
// removals take effect at once, actions added during a step first run in the next frame. A target whose
// last action ends is released at the end of the next update. Main thread only.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ~ActionManager();

    // Retains the target and the action until the action is done or removed; starts it at once.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    // Also releases at once every target whose actions have all ended.
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Marks the start of a frame: actions added from now on wait for the next frame's update.
    void beginFrame() { _frameOpen = true; }
    void update(float dt);

private:
    struct Slot {
        Action* action;
        bool fresh;  // added during the current frame
    };
    // Held by value: the frame's pass walks one array. Steps may add targets, which moves the array, so
    // code that calls out of the manager keeps indexes, not references.
    struct Element {
        Node* target = nullptr;
        std::vector<Slot> slots;  // null action: removed, swept after the frame's pass
        size_t live = 0;
        bool paused = false;
    };
    static constexpr size_t kNone = static_cast<size_t>(-1);

    size_t find(const Node* target) const;
    void removeSlot(size_t element, size_t index);
    void sweep();

    std::vector<Element> _elements;
    std::unordered_map<const Node*, size_t> _byTarget;
    Action* _stepping = nullptr;  // the action inside step(), released by update() if removed meanwhile
    bool _steppingRemoved = false;
    bool _updating = false;
    bool _frameOpen = false;
    bool _needsSweep = false;
    bool _sweeping = false;
};

}  // namespace eng
