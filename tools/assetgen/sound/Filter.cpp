/*
 * Runs one sample at a time through two integrators whose states carry over between calls, so
 * samples must arrive in order.
 */
#include "Filter.h"

#include <algorithm>
#include <cmath>

namespace synth {

// Damping runs from 1.414 at resonance 0 down to 0.064 at 1; staying above zero keeps the peak
// finite.
Filter::Filter(Mode mode, double sampleRate, double resonance)
    : _mode(mode), _sampleRate(sampleRate), _damping(std::sqrt(2.0) - std::clamp(resonance, 0.0, 1.0) * 1.35) {}

float Filter::process(float input, double cutoff) {
    // Trapezoidal integration keeps the filter stable for any cutoff below Nyquist.
    const double fc = std::clamp(cutoff, 10.0, 0.45 * _sampleRate);
    const double g = std::tan(3.141592653589793 * fc / _sampleRate);
    const double a1 = 1.0 / (1.0 + g * (g + _damping));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = input - _ic2;
    const double v1 = a1 * _ic1 + a2 * v3;
    const double v2 = _ic2 + a2 * _ic1 + a3 * v3;
    _ic1 = 2.0 * v1 - _ic1;
    _ic2 = 2.0 * v2 - _ic2;
    if (_mode == Mode::LowPass) return static_cast<float>(v2);
    // The high-pass is what remains of the input after the band and low parts.
    return static_cast<float>(input - _damping * v1 - v2);
}

}  // namespace synth
