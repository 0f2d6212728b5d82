/*
 * Generates waveforms from a phase that runs from 0 to 1 and advances by frequency over sample
 * rate on each call. Frequency and duty may change between calls without breaking the phase. Noise
 * uses the same phase as a clock, drawing a new held value at each wrap.
 */
#include "Oscillator.h"

#include <cmath>

namespace synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Band-limited step correction: removes most aliasing from the jumps of square and saw.
double polyBlep(double t, double dt) {
    // Just after a jump the correction rises from -1 to 0, and just before it from 0 to 1. A saw
    // at phase 0 thus yields -1 + 1 = 0, the middle of its jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

bool waveFromName(const std::string& name, Wave& wave) {
    static const struct {
        const char* name;
        Wave wave;
    } kNames[] = {{"square", Wave::Square},
                  {"saw", Wave::Saw},
                  {"sine", Wave::Sine},
                  {"triangle", Wave::Triangle},
                  {"noise", Wave::Noise}};
    for (const auto& entry : kNames) {
        if (name == entry.name) {
            wave = entry.wave;
            return true;
        }
    }
    return false;
}

// A zero seed is replaced because the xorshift generator would stay at zero forever.
Oscillator::Oscillator(Wave wave, double sampleRate, uint32_t seed)
    : _wave(wave), _sampleRate(sampleRate), _random(seed ? seed : 0x9e3779b9u) {
    _held = randomValue();
}

float Oscillator::randomValue() {
    _random ^= _random << 13;
    _random ^= _random >> 17;
    _random ^= _random << 5;
    return static_cast<float>(_random / 4294967295.0 * 2.0 - 1.0);
}

float Oscillator::next(double frequency, double duty) {
    const double dt = frequency / _sampleRate;
    const double p = _phase;
    double value = 0.0;
    switch (_wave) {
        case Wave::Sine:
            value = std::sin(kTwoPi * p);
            break;
        case Wave::Triangle:
            value = 1.0 - 4.0 * std::fabs(p - 0.5);
            break;
        case Wave::Saw:
            value = 2.0 * p - 1.0 - polyBlep(p, dt);
            break;
        case Wave::Square: {
            value = p < duty ? 1.0 : -1.0;
            value += polyBlep(p, dt);
            // Distance past the falling edge, wrapped into one cycle: duty 0.25 and phase 0.2 give
            // 0.95, just before that edge.
            double q = p - duty;
            if (q < 0.0) q += 1.0;
            value -= polyBlep(q, dt);
            break;
        }
        case Wave::Noise:
            value = _held;
            break;
    }
    _phase += dt;
    if (_phase >= 1.0) {
        // Floor rather than subtracting 1, since a frequency above the sample rate advances by
        // more than one cycle.
        _phase -= std::floor(_phase);
        if (_wave == Wave::Noise) _held = randomValue();
    }
    return static_cast<float>(value);
}

}  // namespace synth
