// Easings: wrap an interval action and reshape its progress curve. BackOut overshoots past 1 on the way;
// every easing maps 0 to 0 and 1 to 1, so the wrapped action still lands exactly. Main thread only.
#pragma once

#include "eng/actions/ActionInterval.h"

namespace eng {

class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    explicit ActionEase(ActionInterval* inner);
    ~ActionEase() override;
    virtual float ease(float t) const = 0;

    ActionInterval* _inner;
};

// The fixed curves.
namespace easing {
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float backOut(float t);
float cubicInOut(float t);
}  // namespace easing

template <float (*Curve)(float)>
class EaseCurve : public ActionEase {
public:
    static EaseCurve* create(ActionInterval* action) {
        if (!action) return nullptr;
        return autoreleased(new EaseCurve(action));
    }

private:
    explicit EaseCurve(ActionInterval* inner) : ActionEase(inner) {}
    float ease(float t) const override { return Curve(t); }
};

using EaseSineIn = EaseCurve<&easing::sineIn>;
using EaseSineOut = EaseCurve<&easing::sineOut>;
using EaseSineInOut = EaseCurve<&easing::sineInOut>;
using EaseBackOut = EaseCurve<&easing::backOut>;
using EaseCubicInOut = EaseCurve<&easing::cubicInOut>;

// t to the power `rate` (EaseIn) or 1 / `rate` (EaseOut).
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);

private:
    EaseIn(ActionInterval* inner, float rate) : ActionEase(inner), _rate(rate) {}
    float ease(float t) const override;
    float _rate;
};

class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);

private:
    EaseOut(ActionInterval* inner, float rate) : ActionEase(inner), _rate(rate) {}
    float ease(float t) const override;
    float _rate;
};

}  // namespace eng
