// Resonant two-pole state-variable filter (low-pass or high-pass) whose cutoff may change every sample.
// Pure computation on its own state; any thread, one instance per voice.
#pragma once

namespace synth {

class Filter {
public:
    enum class Mode { LowPass, HighPass };

    // resonance 0 is a flat (Butterworth) response, towards 1 a sharp peak at the cutoff.
    Filter(Mode mode, double sampleRate, double resonance);

    float process(float input, double cutoff);

private:
    Mode _mode;
    double _sampleRate;
    double _damping;
    double _ic1 = 0.0;
    double _ic2 = 0.0;
};

}  // namespace synth
