// Feedback echo over a finished mono mix: each repeat comes `delay` seconds later, `feedback` times as loud.
// Pure computation; any thread.
#pragma once

#include <vector>

namespace synth {

struct Echo {
    double delay = 0.0;     // seconds; 0 leaves the echo out
    double feedback = 0.0;  // 0..0.9

    // Adds the repeats in place and lengthens the buffer until they have died away (-60 dB).
    void apply(std::vector<float>& samples, double sampleRate) const;
};

}  // namespace synth
