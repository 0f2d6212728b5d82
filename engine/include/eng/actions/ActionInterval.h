// Actions that last a set time: the interval base, which turns frame steps into progress 0..1 and lands
// exactly on 1 in the frame that reaches the duration, and the property actions (move, scale, rotate,
// fade, tint, delay). Each property action keeps what it changes in a `State`, started and applied by its
// static functions, which the ActionManager's compiled tweens share. Main thread only.
#pragma once

#include <vector>

#include "eng/actions/Action.h"
#include "eng/base/Types.h"

namespace eng {

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) final;
    bool isDone() const final { return reachedEnd(); }
    // Seconds run since the start; may pass the duration by part of the last frame.
    double getElapsed() const { return _elapsed; }

    // Frame steps summed in float fall a hair short of round durations; this much early counts as reached.
    static constexpr double TIME_TOLERANCE = 1e-6;

protected:
    explicit ActionInterval(float duration);
    // For composites, whose length is known only once their parts are in.
    void setDuration(float duration);
    bool reachedEnd() const { return _elapsed + TIME_TOLERANCE >= _duration; }
    double _elapsed = 0.0;

private:
    friend class ActionManager;  // keeps the time of a compiled action's handle
    double _inverseDuration = 0.0;
};

class MoveTo : public ActionInterval {
public:
    struct State {
        Vec2 start, end;
    };
    static void start(State& state, Node* target);
    static void apply(const State& state, Node* target, float t);

    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool compileInto(std::vector<Tween>& out) const override;

private:
    MoveTo(float duration, const Vec2& position) : ActionInterval(duration), _state{Vec2(), position} {}
    State _state;
};

// Moves by an offset; moves made meanwhile by others (another MoveBy, say) are kept and add up.
class MoveBy : public ActionInterval {
public:
    struct State {
        Vec2 delta, start, previous;
    };
    static void start(State& state, Node* target);
    static void apply(State& state, Node* target, float t);

    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool compileInto(std::vector<Tween>& out) const override;

private:
    MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), _state{delta, Vec2(), Vec2()} {}
    State _state;
};

class ScaleTo : public ActionInterval {
public:
    // A relative state multiplies the starting scale by (byX, byY).
    struct State {
        float startX, startY, endX, endY, byX, byY;
        bool relative;
    };
    static void start(State& state, Node* target);
    static void apply(const State& state, Node* target, float t);

    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool compileInto(std::vector<Tween>& out) const override;

protected:
    ScaleTo(float duration, const State& state) : ActionInterval(duration), _state(state) {}
    State _state;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleBy* create(float duration, float scaleX, float scaleY);

private:
    ScaleBy(float duration, float scaleX, float scaleY)
        : ScaleTo(duration, State{1.f, 1.f, scaleX, scaleY, scaleX, scaleY, true}) {}
};

// Turns the short way round and ends on exactly the given angle.
class RotateTo : public ActionInterval {
public:
    struct State {
        float start, diff, end;
    };
    static void start(State& state, Node* target);
    static void apply(const State& state, Node* target, float t);

    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool compileInto(std::vector<Tween>& out) const override;

private:
    RotateTo(float duration, float degrees) : ActionInterval(duration), _state{0.f, 0.f, degrees} {}
    State _state;
};

class RotateBy : public ActionInterval {
public:
    struct State {
        float start, by;
    };
    static void start(State& state, Node* target);
    static void apply(const State& state, Node* target, float t);

    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool compileInto(std::vector<Tween>& out) const override;

private:
    RotateBy(float duration, float degrees) : ActionInterval(duration), _state{0.f, degrees} {}
    State _state;
};

class FadeTo : public ActionInterval {
public:
    struct State {
        uint8_t start, end;
    };
    static void start(State& state, Node* target);
    static void apply(const State& state, Node* target, float t);

    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool compileInto(std::vector<Tween>& out) const override;

protected:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), _state{255, opacity} {}
    State _state;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

class TintTo : public ActionInterval {
public:
    struct State {
        Color3B start, end;
    };
    static void start(State& state, Node* target);
    static void apply(const State& state, Node* target, float t);

    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) {
        return create(duration, Color3B(r, g, b));
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool compileInto(std::vector<Tween>& out) const override;

private:
    TintTo(float duration, const Color3B& color) : ActionInterval(duration), _state{Color3B(), color} {}
    State _state;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool compileInto(std::vector<Tween>& out) const override;

private:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

}  // namespace eng
