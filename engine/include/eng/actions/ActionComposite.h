// Actions made of actions: Sequence (one after another), Spawn (together), Repeat (n times) and
// RepeatForever. One long frame step runs every part it crosses, each to its end and in order; when a part
// stops the whole (say, a callback removing the node) nothing after it runs. Main thread only.
#pragma once

#include <vector>

#include "eng/actions/ActionInterval.h"
#include "eng/actions/ActionPool.h"

namespace eng {

class Sequence : public ActionInterval {
public:
    // Retains the actions; nulls are skipped.
    static Sequence* createWithActions(const std::vector<FiniteTimeAction*>& actions);
    template <typename... Actions>
    static Sequence* create(Actions*... actions) {
        return createWithActions({static_cast<FiniteTimeAction*>(actions)...});
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    explicit Sequence(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    struct Part {
        FiniteTimeAction* action;
        double begin, end;  // seconds from the sequence's start
        double inverseDuration;
    };
    std::vector<Part, actionpool::Allocator<Part>> _parts;
    size_t _current = 0;
    bool _currentStarted = false;
};

class Spawn : public ActionInterval {
public:
    static Spawn* createWithActions(const std::vector<FiniteTimeAction*>& actions);
    template <typename... Actions>
    static Spawn* create(Actions*... actions) {
        return createWithActions({static_cast<FiniteTimeAction*>(actions)...});
    }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    explicit Spawn(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    struct Part {
        FiniteTimeAction* action;
        double inverseDuration;
        bool finished;
    };
    std::vector<Part, actionpool::Allocator<Part>> _parts;
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    Repeat(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    FiniteTimeAction* _inner;
    unsigned _times;
    unsigned _completed = 0;
    bool _innerStarted = false;
};

// Restarts its action each time it ends, carrying over the time past the end. Never done.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    explicit RepeatForever(ActionInterval* action);
    ~RepeatForever() override;

    ActionInterval* _inner;
};

}  // namespace eng
