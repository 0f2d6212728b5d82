/*
 * Renders one voice into mono float samples, one sample at a time. Each pass turns the time since
 * the voice's start into a pitch and duty cycle, asks the oscillator for a sample, runs it through
 * the filters in use, then scales it by gain and envelope level. The oscillator and filters live
 * for the whole render, so samples must be made in order.
 */
#include "Voice.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Filter.h"

namespace synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The last listed step already reached wins, so steps must be in ascending time. With 4 semitones
// at 0.1 s and 7 at 0.2 s, t = 0.15 gives 4; before the first step the offset is 0.
double arpeggioOffset(const std::vector<ArpeggioStep>& steps, double t) {
    double offset = 0.0;
    for (const ArpeggioStep& step : steps) {
        if (step.time <= t) offset = step.semitones;
    }
    return offset;
}

}  // namespace

// Leaves out the release, which the envelope adds after the gate closes.
double oneShotGate(const Voice& voice) { return voice.envelope.attack + voice.envelope.decay + voice.hold; }

std::vector<float> renderVoice(const Voice& voice, double gateTime, double sampleRate) {
    // Rounded up so a fractional last sample is kept: an envelope ending at 0.25 s gives 11025
    // samples at 44100 Hz.
    const size_t count = static_cast<size_t>(std::ceil(voice.envelope.end(gateTime) * sampleRate));
    std::vector<float> out(count);
    Oscillator oscillator(voice.wave, sampleRate, voice.seed);
    std::optional<Filter> lowPass, highPass;
    // A cutoff of 0 leaves the optional empty, and the loop then skips that filter.
    if (voice.lowPass.cutoff > 0.0) lowPass.emplace(Filter::Mode::LowPass, sampleRate, voice.lowPass.resonance);
    if (voice.highPass.cutoff > 0.0) highPass.emplace(Filter::Mode::HighPass, sampleRate, voice.highPass.resonance);

    for (size_t i = 0; i < count; ++i) {
        const double t = i / sampleRate;
        // The half t squared term is the integral of a steadily growing slide: deltaSlide 8 adds 1
        // semitone after 0.5 s.
        double semitones = voice.slide * t + 0.5 * voice.deltaSlide * t * t + arpeggioOffset(voice.arpeggio, t);
        if (voice.vibratoDepth != 0.0) semitones += voice.vibratoDepth * std::sin(kTwoPi * voice.vibratoRate * t);
        // Twelve semitones double the frequency. The clamp keeps long slides within 10 to 48000
        // Hz.
        const double frequency = std::clamp(voice.frequency * std::exp2(semitones / 12.0), 10.0, 48000.0);
        const double duty = std::clamp(voice.duty + voice.dutySlide * t, 0.02, 0.98);

        float sample = oscillator.next(frequency, duty);
        // Filter slides are in octaves, so a slide of 1 doubles the cutoff every second.
        if (lowPass) sample = lowPass->process(sample, voice.lowPass.cutoff * std::exp2(voice.lowPass.slide * t));
        if (highPass) sample = highPass->process(sample, voice.highPass.cutoff * std::exp2(voice.highPass.slide * t));
        out[i] = static_cast<float>(sample * voice.gain * voice.envelope.level(t, gateTime));
    }
    return out;
}

}  // namespace synth
