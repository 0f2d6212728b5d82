/*
 * Tests the parts of the synthesiser one at a time on signals whose answer can be worked out by
 * hand. The helper run produces a raw oscillator signal, risingCrossings turns a signal into
 * positions from which pitch is counted or periods are measured, and rms gives its level. Voices
 * are judged by counting crossings over a known stretch, and filters by the level left once they
 * have settled. Sample positions follow from kRate, 44100 samples a second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Echo.h"
#include "Envelope.h"
#include "Filter.h"
#include "Level.h"
#include "Oscillator.h"
#include "Voice.h"

namespace {

constexpr double kRate = 44100.0;

// Each call builds a new oscillator, so the phase starts afresh and nothing carries over between
// signals.
std::vector<float> run(synth::Wave wave, double frequency, size_t count, double duty = 0.5) {
    synth::Oscillator oscillator(wave, kRate, 1);
    std::vector<float> out(count);
    for (float& s : out) s = oscillator.next(frequency, duty);
    return out;
}

// Sample indices (fractional, by linear interpolation) where the signal crosses zero going up.
std::vector<double> risingCrossings(const std::vector<float>& s) {
    std::vector<double> at;
    for (size_t i = 1; i < s.size(); ++i) {
        // The crossing lies where the line between the two samples meets zero: from -0.25 to 0.75
        // it is 0.25 of a sample after the first. A signal that starts at exactly 0 has no
        // crossing there, since the sample before must be negative.
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) at.push_back(i - 1 + s[i - 1] / (s[i - 1] - s[i]));
    }
    return at;
}

// Skipping the first samples leaves out a filter's settling time. from must be smaller than the
// size, or the division has nothing to divide by.
double rms(const std::vector<float>& s, size_t from = 0) {
    double sum = 0;
    for (size_t i = from; i < s.size(); ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / (s.size() - from));
}

TEST(Oscillator, SineOf440HzCrossesZeroWhereExpected) {
    const std::vector<float> s = run(synth::Wave::Sine, 440.0, 44100);
    EXPECT_FLOAT_EQ(s[0], 0.0f);
    const std::vector<double> up = risingCrossings(s);
    // One second holds 440 periods, but the start is not counted as a crossing and the last ones
    // may fall at the very end, hence a slightly lower bound.
    ASSERT_GE(up.size(), 438u);
    for (size_t k = 0; k < up.size(); ++k) {
        // Crossing k ends period k + 1, so the first is expected one period in, at about sample
        // 100.23.
        EXPECT_NEAR(up[k], (k + 1) * kRate / 440.0, 0.01) << "crossing " << k;
    }
}

TEST(Oscillator, SquareSpendsItsDutyHigh) {
    for (double duty : {0.125, 0.25, 0.5, 0.75}) {
        // At 441 Hz a period is exactly 100 samples, so a duty of 0.25 means 25 high samples in
        // each.
        const std::vector<float> s = run(synth::Wave::Square, 441.0, 44100, duty);
        size_t high = 0;
        for (float v : s) high += v > 0.0f;
        EXPECT_NEAR(double(high) / s.size(), duty, 0.01) << "duty " << duty;
    }
}

TEST(Oscillator, EveryWaveStaysInRangeAndHasItsPitch) {
    for (synth::Wave wave : {synth::Wave::Square, synth::Wave::Saw, synth::Wave::Sine, synth::Wave::Triangle}) {
        const std::vector<float> s = run(wave, 1000.0, 44100);
        for (float v : s) ASSERT_LE(std::fabs(v), 1.3f);  // band-limited steps overshoot a little
        EXPECT_NEAR(double(risingCrossings(s).size()), 1000.0, 2.0) << int(wave);
    }
}

TEST(Oscillator, WhiteNoiseIsInRangeCentredAndVaried) {
    // With the frequency equal to the sample rate, noise takes a new value at each sample, so
    // equal neighbours should be rare.
    const std::vector<float> s = run(synth::Wave::Noise, 44100.0, 44100);
    double sum = 0;
    size_t repeats = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        ASSERT_GE(s[i], -1.0f);
        ASSERT_LE(s[i], 1.0f);
        sum += s[i];
        if (i > 0 && s[i] == s[i - 1]) ++repeats;
    }
    EXPECT_NEAR(sum / s.size(), 0.0, 0.02);
    EXPECT_NEAR(rms(s), 1.0 / std::sqrt(3.0), 0.02);  // uniform in [-1, 1]
    EXPECT_LT(repeats, 5u);
}

TEST(Oscillator, SlowNoiseHoldsEachValueForItsPeriod) {
    // A period of 44100 / 441 = 100 samples gives about 44 changes in 4410 samples.
    const std::vector<float> s = run(synth::Wave::Noise, 441.0, 4410);
    size_t changes = 0;
    for (size_t i = 1; i < s.size(); ++i) changes += s[i] != s[i - 1];
    EXPECT_NEAR(double(changes), 44.0, 1.0);
}

TEST(Envelope, ReachesSustainAtTheEndOfTheDecayAndReleasesToZero) {
    // The values are attack, decay, sustain and release; the gate below is the time at which the
    // release begins.
    synth::Envelope envelope{0.01, 0.02, 0.5, 0.1};
    const double gate = 0.2;
    // 441 samples of attack, 882 of decay at 44.1 kHz.
    EXPECT_DOUBLE_EQ(envelope.level(0.0, gate), 0.0);
    EXPECT_NEAR(envelope.level(441 / kRate, gate), 1.0, 1e-9);
    // The decay ends at sample 441 + 882 = 1323, so one sample earlier the level must still be
    // above the sustain.
    EXPECT_GT(envelope.level(1322 / kRate, gate), 0.5);
    EXPECT_NEAR(envelope.level(1323 / kRate, gate), 0.5, 1e-9);
    EXPECT_NEAR(envelope.level(0.15, gate), 0.5, 1e-9);
    // Halfway through the 0.1 s release the level has dropped from 0.5 to half of that.
    EXPECT_NEAR(envelope.level(gate + 0.05, gate), 0.25, 1e-9);
    EXPECT_DOUBLE_EQ(envelope.level(gate + 0.1, gate), 0.0);
    EXPECT_DOUBLE_EQ(envelope.end(gate), gate + 0.1);
}

TEST(Envelope, GateClosingDuringAttackReleasesFromTheLevelReached) {
    synth::Envelope envelope{0.1, 0.1, 0.5, 0.1};
    // The gate closes halfway through the attack, at level 0.5. The release then starts from there
    // rather than from the sustain level, and is half over at 0.1 s.
    EXPECT_NEAR(envelope.level(0.05, 0.05), 0.5, 1e-9);
    EXPECT_NEAR(envelope.level(0.1, 0.05), 0.25, 1e-9);
}

TEST(Voice, LastsItsEnvelopeAndFollowsItsSlide) {
    synth::Voice voice;
    voice.wave = synth::Wave::Sine;
    voice.frequency = 200.0;
    voice.slide = 12.0;  // one octave a second
    // No attack, decay or release and full sustain: the level stays flat and hold alone sets the
    // length.
    voice.envelope = {0.0, 0.0, 1.0, 0.0};
    voice.hold = 1.0;
    const std::vector<float> s = synth::renderVoice(voice, synth::oneShotGate(voice), kRate);
    ASSERT_EQ(s.size(), 44100u);
    // Frequency over the last tenth of a second is close to 400 Hz.
    const std::vector<float> tail(s.end() - 4410, s.end());
    // Over this tenth the pitch climbs from 200 * 2^0.9 = 373 Hz to 400 Hz, which makes about 39
    // periods.
    EXPECT_NEAR(double(risingCrossings(tail).size()), 39.0, 2.0);
    const std::vector<float> head(s.begin(), s.begin() + 4410);
    EXPECT_NEAR(double(risingCrossings(head).size()), 20.0, 1.0);
}

TEST(Voice, ArpeggioJumpsAtItsTime) {
    synth::Voice voice;
    voice.wave = synth::Wave::Sine;
    voice.frequency = 300.0;
    // Twelve semitones up after 0.5 s doubles 300 Hz to 600 Hz, so the halves hold 150 and 300
    // periods.
    voice.arpeggio = {{0.5, 12.0}};
    voice.envelope = {0.0, 0.0, 1.0, 0.0};
    voice.hold = 1.0;
    const std::vector<float> s = synth::renderVoice(voice, 1.0, kRate);
    EXPECT_NEAR(double(risingCrossings({s.begin(), s.begin() + 22050}).size()), 150.0, 1.0);
    EXPECT_NEAR(double(risingCrossings({s.begin() + 22050, s.end()}).size()), 300.0, 1.0);
}

TEST(Voice, VibratoSwingsThePitchBothWays) {
    synth::Voice voice;
    voice.wave = synth::Wave::Sine;
    voice.frequency = 1000.0;
    voice.vibratoDepth = 1.0;
    voice.vibratoRate = 5.0;
    voice.envelope = {0.0, 0.0, 1.0, 0.0};
    voice.hold = 0.2;
    // At 5 Hz, 0.2 s is one full swing of the vibrato, so both the highest and the lowest pitch
    // occur.
    const std::vector<double> up = risingCrossings(synth::renderVoice(voice, 0.2, kRate));
    double shortest = 1e9, longest = 0;
    for (size_t i = 1; i < up.size(); ++i) {
        shortest = std::min(shortest, up[i] - up[i - 1]);
        longest = std::max(longest, up[i] - up[i - 1]);
    }
    // One semitone each way: periods from 44.1 / 1.0595 to 44.1 * 1.0595 samples.
    EXPECT_NEAR(shortest, 41.6, 0.4);
    EXPECT_NEAR(longest, 46.7, 0.4);
}

// Returns the filter's gain for a sine of the given frequency: the output level over sqrt(0.5),
// the level of a full-scale sine, so 1.0 means passed unchanged. The first half of the signal is
// skipped while the filter settles.
double filteredLevel(synth::Filter::Mode mode, double cutoff, double frequency) {
    synth::Filter filter(mode, kRate, 0.0);
    std::vector<float> s = run(synth::Wave::Sine, frequency, 8820);
    for (float& v : s) v = filter.process(v, cutoff);
    return rms(s, 4410) / std::sqrt(0.5);
}

TEST(Filter, LowAndHighPassKeepTheirSideOfTheCutoff) {
    using Mode = synth::Filter::Mode;
    EXPECT_NEAR(filteredLevel(Mode::LowPass, 1000, 100), 1.0, 0.02);
    EXPECT_NEAR(filteredLevel(Mode::LowPass, 1000, 1000), std::sqrt(0.5), 0.03);  // -3 dB at the cutoff
    // 8000 Hz is three octaves above the cutoff; at 12 dB an octave that is -36 dB, a gain of
    // about 0.016.
    EXPECT_LT(filteredLevel(Mode::LowPass, 1000, 8000), 0.02);                    // two poles: -36 dB
    EXPECT_NEAR(filteredLevel(Mode::HighPass, 1000, 8000), 1.0, 0.02);
    EXPECT_LT(filteredLevel(Mode::HighPass, 1000, 125), 0.02);
}

TEST(Filter, ResonancePeaksAtTheCutoff) {
    // The same sine at the cutoff goes through both filters, which differ only in the last
    // argument, 0.0 against 0.9.
    synth::Filter flat(synth::Filter::Mode::LowPass, kRate, 0.0), sharp(synth::Filter::Mode::LowPass, kRate, 0.9);
    std::vector<float> a = run(synth::Wave::Sine, 1000, 8820), b = a;
    for (float& v : a) v = flat.process(v, 1000);
    for (float& v : b) v = sharp.process(v, 1000);
    EXPECT_GT(rms(b, 4410), 3.0 * rms(a, 4410));
}

TEST(Echo, RepeatsAtItsDelayAndDiesAway) {
    std::vector<float> s(100, 0.0f);
    s[0] = 1.0f;
    // A delay of 0.01 s is 441 samples, and each repeat is half as strong as the one before. The
    // buffer grows to hold the repeats, far past its first 100 samples.
    synth::Echo{0.01, 0.5}.apply(s, kRate);
    EXPECT_FLOAT_EQ(s[441], 0.5f);
    EXPECT_FLOAT_EQ(s[882], 0.25f);
    EXPECT_FLOAT_EQ(s[440], 0.0f);
    EXPECT_EQ(s.size(), 100u + 10u * 441u);  // 0.5^10 < 0.001
    // The tenth repeat has a level of 0.5^10, about 0.00098, the first one under 0.001.
    EXPECT_LT(s[10 * 441], 0.001f);
}

TEST(Level, NormaliseReachesTheTargetOrStopsAtTheCeiling) {
    std::vector<float> quiet = run(synth::Wave::Sine, 500, 22050);
    // Starts 40 dB down, so reaching the target takes real gain.
    for (float& v : quiet) v *= 0.01f;
    synth::normalise(quiet, 1, kRate, -14.0, synth::kPeakCeiling);
    EXPECT_NEAR(20.0 * std::log10(synth::shortTermLevel(quiet, 1, kRate)), -14.0, 0.05);

    // A lone spike cannot reach the target without clipping, so the ceiling wins.
    std::vector<float> spike(22050, 0.0f);
    // One sample carries almost no energy over a window, so matching the target would need a gain
    // that pushes the peak past the ceiling.
    spike[100] = 0.3f;
    synth::normalise(spike, 1, kRate, -14.0, synth::kPeakCeiling);
    EXPECT_FLOAT_EQ(synth::peakLevel(spike), synth::kPeakCeiling);

    std::vector<float> silence(1000, 0.0f);
    // Silence has no level to scale from, so the call must return 1.0 instead of dividing by zero.
    EXPECT_DOUBLE_EQ(synth::normalise(silence, 1, kRate, -14.0, synth::kPeakCeiling), 1.0);
}

}  // namespace
