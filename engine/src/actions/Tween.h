// A compiled action tree: one flat record per action, the tree in pre-order (a record, then its parts), held
// in the ActionManager's one array and stepped by TweenRunner without a virtual call per action. Each record
// keeps the same numbers its action would, so both paths give the same values frame by frame.
#pragma once

#include <cstdint>

#include "eng/actions/ActionInstant.h"
#include "eng/actions/ActionInterval.h"

namespace eng {

struct alignas(64) Tween {
    enum class Kind : uint8_t {
        MoveTo,
        MoveBy,
        Scale,
        RotateTo,
        RotateBy,
        Fade,
        Tint,
        Delay,
        Show,
        Hide,
        Call,
        RemoveSelf,
        Sequence,
        Spawn,
        Repeat,
        RepeatForever,
        EaseCurve,
        EaseIn,
        EaseOut,
    };

    Kind kind;
    bool started = false;   // Sequence: its current part; Repeat: its action
    bool finished = false;  // a part of a Spawn that has ended
    uint32_t size = 1;      // records in this subtree, this one included
    uint32_t current = 0;   // Sequence: offset of the current part (size once all have run); Repeat: runs done
    float duration = 0.f;
    double inverseDuration = 0.0;
    union {
        double begin;    // a part of a Sequence: seconds from its start (its end is begin + duration)
        double elapsed;  // a stepped record: the root, or the action of a RepeatForever
    };

    union Leaf {
        Leaf() : rate(0.f) {}
        MoveTo::State moveTo;
        MoveBy::State moveBy;
        ScaleTo::State scale;
        RotateTo::State rotateTo;
        RotateBy::State rotateBy;
        FadeTo::State fade;
        TintTo::State tint;
        const CallFunc* call;
        bool cleanup;           // RemoveSelf
        float (*curve)(float);  // EaseCurve
        float rate;             // EaseIn, EaseOut
        uint32_t times;         // Repeat
    } leaf;

    explicit Tween(Kind k, float length = 0.f) : kind(k), duration(length), elapsed(0.0) {
        inverseDuration = length > 0.f ? 1.0 / length : 0.0;
    }

    double end() const { return begin + duration; }
    bool reachedEnd() const { return elapsed + ActionInterval::TIME_TOLERANCE >= duration; }
};

}  // namespace eng
