// One oscillator of the effect synthesiser: square with duty, saw, sine, triangle, sample-and-hold noise.
// Pure computation on its own state; any thread, one instance per voice.
#pragma once

#include <cstdint>
#include <string>

namespace synth {

enum class Wave { Square, Saw, Sine, Triangle, Noise };

// Returns false for an unknown name.
bool waveFromName(const std::string& name, Wave& wave);

class Oscillator {
public:
    Oscillator(Wave wave, double sampleRate, uint32_t seed);

    // One sample in [-1, 1] at the given frequency. For noise the frequency is the rate at which
    // new random values are drawn; at or above the sample rate that is white noise.
    float next(double frequency, double duty);

private:
    float randomValue();

    Wave _wave;
    double _sampleRate;
    double _phase = 0.0;
    uint32_t _random;
    float _held = 0.0f;
};

}  // namespace synth
