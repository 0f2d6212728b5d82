// Actions that last a set time: the interval base, which turns frame steps into progress 0..1 and lands
// exactly on 1 in the frame that reaches the duration, and the property actions (move, scale, rotate,
// fade, tint, delay). Main thread only.
#pragma once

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
    double _inverseDuration = 0.0;
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    MoveTo(float duration, const Vec2& position) : ActionInterval(duration), _end(position) {}
    Vec2 _start, _end;
};

// Moves by an offset; moves made meanwhile by others (another MoveBy, say) are kept and add up.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), _delta(delta) {}
    Vec2 _delta, _start, _previous;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float duration, float scaleX, float scaleY) : ActionInterval(duration), _endX(scaleX), _endY(scaleY) {}
    float _startX = 1.f, _startY = 1.f, _endX, _endY;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;

private:
    ScaleBy(float duration, float scaleX, float scaleY)
        : ScaleTo(duration, scaleX, scaleY), _byX(scaleX), _byY(scaleY) {}
    float _byX, _byY;
};

// Turns the short way round and ends on exactly the given angle.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateTo(float duration, float degrees) : ActionInterval(duration), _end(degrees) {}
    float _start = 0.f, _diff = 0.f, _end;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateBy(float duration, float degrees) : ActionInterval(duration), _by(degrees) {}
    float _start = 0.f, _by;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), _end(opacity) {}
    uint8_t _start = 255, _end;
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
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) {
        return create(duration, Color3B(r, g, b));
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    TintTo(float duration, const Color3B& color) : ActionInterval(duration), _end(color) {}
    Color3B _start, _end;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

private:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

}  // namespace eng
