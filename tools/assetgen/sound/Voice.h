// One synthesiser voice: an oscillator with pitch slide, vibrato and arpeggio, shaped by an envelope and
// low/high-pass filters. Plain data plus a pure render function; any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Envelope.h"
#include "Oscillator.h"

namespace synth {

struct FilterSettings {
    double cutoff = 0.0;  // Hz; 0 leaves the filter out
    double resonance = 0.0;
    double slide = 0.0;  // octaves per second
};

struct ArpeggioStep {
    double time = 0.0;       // seconds from the start of the voice
    double semitones = 0.0;  // offset from the base pitch from this time on
};

struct Voice {
    Wave wave = Wave::Square;
    double duty = 0.5;       // square only: share of the period spent high
    double dutySlide = 0.0;  // per second
    double frequency = 440.0;
    double slide = 0.0;         // semitones per second
    double deltaSlide = 0.0;    // semitones per second, per second
    double vibratoDepth = 0.0;  // semitones
    double vibratoRate = 0.0;   // Hz
    std::vector<ArpeggioStep> arpeggio;
    Envelope envelope;
    double hold = 0.0;  // seconds at sustain when played as a one-shot effect
    FilterSettings lowPass;
    FilterSettings highPass;
    double gain = 1.0;
    double delay = 0.0;  // seconds before the voice starts within an effect
    uint32_t seed = 1;   // noise sequence
};

// Gate length of a voice played on its own: attack, decay and hold.
double oneShotGate(const Voice& voice);

// Samples of the voice from its start until its envelope has ended.
std::vector<float> renderVoice(const Voice& voice, double gateTime, double sampleRate);

}  // namespace synth
