// A sound effect: voices mixed at their delays, an optional echo, then normalised to the common level.
// Read from a recipe file's JSON text; pure computation; any thread.
#pragma once

#include <string>
#include <vector>

#include "Echo.h"
#include "Voice.h"

namespace synth {

// Short-term level every effect is brought to.
constexpr double kEffectLevelDb = -14.0;

struct Effect {
    std::vector<Voice> voices;
    Echo echo;
    double loudness = 0.0;  // dB against the common level: quiet clicks below 0
};

// Fills effect from recipe text; on failure returns false with a message naming the field.
bool parseEffect(const std::string& text, Effect& effect, std::string& error);

// Mono samples at sampleRate, normalised.
std::vector<float> renderEffect(const Effect& effect, double sampleRate);

}  // namespace synth
