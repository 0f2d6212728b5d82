/*
 * Lays decaying repeats of a mix over itself, stretching the buffer first to make room for the
 * tail.
 */
#include "Echo.h"

#include <cmath>

namespace synth {

void Echo::apply(std::vector<float>& samples, double sampleRate) const {
    const size_t lag = static_cast<size_t>(std::lround(delay * sampleRate));
    if (lag == 0 || feedback <= 0.0) return;
    // Feedback must stay below 1; 0.5 gives ceil(9.97) = 10 repeats.
    const double repeats = std::ceil(std::log(0.001) / std::log(feedback));
    samples.resize(samples.size() + static_cast<size_t>(repeats) * lag, 0.0f);
    // Running forwards reads samples already echoed, so each repeat feeds the next.
    for (size_t i = lag; i < samples.size(); ++i) {
        samples[i] += static_cast<float>(feedback * samples[i - lag]);
    }
}

}  // namespace synth
