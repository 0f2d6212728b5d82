/*
 * Tests the JSON recipe readers and the renderers behind them. parseEffect and parseMusic turn
 * text into structs, or return false with an error that names the place in the recipe;
 * renderEffect and renderMusic turn the structs into float samples. The helpers effectWith and
 * song wrap a fragment in an otherwise complete recipe, so a case spells out just the part it is
 * about. Sample positions in the render tests are worked out by hand for 44100 Hz.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Effect.h"
#include "Level.h"
#include "Music.h"

namespace {

// A valid voice for cases whose point lies elsewhere. It decays to nothing in 0.2 s, which is 8820
// samples at 44100 Hz.
const char* kVoice = R"({"wave": "sine", "frequency": 440, "envelope": {"decay": 0.2, "sustain": 0}})";

// Wraps a single voice object, so errors from it are reported under voices[0].
std::string effectWith(const std::string& voice) { return std::string(R"({"voices": [)") + voice + "]}"; }

TEST(EffectRecipe, ReadsEveryField) {
    const std::string text = R"({
      "comment": "all fields", "loudness": -3, "echo": {"delay": 0.1, "feedback": 0.3},
      "voices": [{"wave": "square", "duty": 0.25, "dutySlide": 0.1, "frequency": 880, "slide": -12,
                  "deltaSlide": 2, "vibrato": {"depth": 0.5, "rate": 6},
                  "arpeggio": [{"time": 0.1, "semitones": 7}],
                  "envelope": {"attack": 0.01, "decay": 0.05, "sustain": 0.4, "hold": 0.2, "release": 0.1},
                  "lowPass": {"cutoff": 3000, "resonance": 0.5, "slide": -1}, "highPass": {"cutoff": 100},
                  "gain": 0.8, "delay": 0.05, "seed": 42}]})";
    synth::Effect effect;
    std::string error;
    ASSERT_TRUE(synth::parseEffect(text, effect, error)) << error;
    // Fatal, because the next line takes a reference to element 0.
    ASSERT_EQ(effect.voices.size(), 1u);
    const synth::Voice& v = effect.voices[0];
    EXPECT_EQ(v.wave, synth::Wave::Square);
    EXPECT_DOUBLE_EQ(v.duty, 0.25);
    EXPECT_DOUBLE_EQ(v.frequency, 880);
    EXPECT_DOUBLE_EQ(v.slide, -12);
    EXPECT_DOUBLE_EQ(v.deltaSlide, 2);
    EXPECT_DOUBLE_EQ(v.vibratoDepth, 0.5);
    ASSERT_EQ(v.arpeggio.size(), 1u);
    EXPECT_DOUBLE_EQ(v.arpeggio[0].semitones, 7);
    EXPECT_DOUBLE_EQ(v.envelope.sustain, 0.4);
    // The recipe writes hold inside the envelope object, but the parsed value lives on the voice
    // itself, beside its envelope.
    EXPECT_DOUBLE_EQ(v.hold, 0.2);
    EXPECT_DOUBLE_EQ(v.lowPass.cutoff, 3000);
    EXPECT_DOUBLE_EQ(v.highPass.cutoff, 100);
    EXPECT_EQ(v.seed, 42u);
    EXPECT_DOUBLE_EQ(effect.echo.feedback, 0.3);
    EXPECT_DOUBLE_EQ(effect.loudness, -3);
}

// Covers broken syntax, wrong types, missing fields, values out of range and unknown names. The
// misspelt "atack" is deliberate: an unknown field is refused rather than ignored. Some limits
// apply to a voice as a whole: a hold of 9 s with a delay of 2 s makes 11 s and breaks the 10 s
// limit, and the error names the voice instead of a single field.
TEST(EffectRecipe, BadOrMissingFieldsGiveAClearError) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"{\"voices\": [", "not valid JSON at offset"},
        {"[]", "recipe: expected an object"},
        {"{}", "voices: missing"},
        {R"({"voices": []})", "voices: expected a non-empty array"},
        {R"({"voices": [1]})", "voices[0]: expected an object"},
        {effectWith(R"({"frequency": 440, "envelope": {"decay": 0.1}})"), "voices[0].wave: missing"},
        {effectWith(R"({"wave": "sawtooth", "frequency": 440, "envelope": {"decay": 0.1}})"),
         "voices[0].wave: unknown wave \"sawtooth\""},
        {effectWith(R"({"wave": "sine", "envelope": {"decay": 0.1}})"), "voices[0].frequency: missing"},
        {effectWith(R"({"wave": "sine", "frequency": "high", "envelope": {"decay": 0.1}})"),
         "voices[0].frequency: expected a number from 10 to 48000"},
        {effectWith(R"({"wave": "sine", "frequency": 440})"), "voices[0].envelope: missing"},
        {effectWith(R"({"wave": "sine", "frequency": 440, "envelope": {"attack": -0.1, "decay": 0.1}})"),
         "voices[0].envelope.attack: expected a number from 0 to 10"},
        {effectWith(R"({"wave": "sine", "frequency": 440, "envelope": {"atack": 0.1}})"),
         "voices[0].envelope.atack: unknown field"},
        {effectWith(R"({"wave": "sine", "frequency": 440, "envelope": {}})"),
         "voices[0].envelope: the voice has no length"},
        {effectWith(R"({"wave": "sine", "frequency": 440, "envelope": {"sustain": 1.5, "decay": 0.1}})"),
         "voices[0].envelope.sustain: expected a number from 0 to 1"},
        {effectWith(R"({"wave": "sine", "frequency": 440, "envelope": {"hold": 9}, "delay": 2})"),
         "voices[0]: lasts longer than 10 s"},
        {effectWith(R"({"wave": "sine", "frequency": 440, "envelope": {"decay": 0.1}, "lowPass": {}})"),
         "voices[0].lowPass.cutoff: missing"},
        {effectWith(R"({"wave": "sine", "frequency": 440, "envelope": {"decay": 0.1}, "arpeggio": {}})"),
         "voices[0].arpeggio: expected an array"},
        {std::string(R"({"voices": [)") + kVoice + R"(], "echo": {"delay": 0.1, "feedback": 1.0}})",
         "echo.feedback: expected a number from 0 to 0.9"},
        {std::string(R"({"voices": [)") + kVoice + R"(], "volume": 3})", "volume: unknown field"},
    };
    // Each case gets a fresh effect and error string, so nothing carries over, and the non-fatal
    // checks let the remaining cases run after a failure.
    for (const auto& c : cases) {
        synth::Effect effect;
        std::string error;
        EXPECT_FALSE(synth::parseEffect(c.text, effect, error)) << c.text;
        // Looks for the expected text anywhere in the message, so the parser may add detail around
        // it, such as the offset of a syntax error.
        EXPECT_NE(error.find(c.error), std::string::npos) << "got \"" << error << "\" for " << c.text;
    }
}

TEST(EffectRecipe, RendersMixedVoicesAtTheirDelaysWithinTheCeiling) {
    synth::Effect effect;
    std::string error;
    // The first voice sounds from 0 to 0.2 s and the second from 0.5 to 0.7 s, which leaves a gap
    // of 0.3 s between them.
    const std::string text = std::string(R"({"voices": [)") + kVoice + "," +
                             R"({"wave": "square", "frequency": 220, "delay": 0.5,
                                 "envelope": {"decay": 0.2, "sustain": 0}}]})";
    ASSERT_TRUE(synth::parseEffect(text, effect, error)) << error;
    const std::vector<float> s = synth::renderEffect(effect, 44100);
    EXPECT_EQ(s.size(), 30870u);  // 0.5 s delay + 0.2 s voice
    EXPECT_LE(synth::peakLevel(s), synth::kPeakCeiling);
    // Silent between the first voice's end and the second voice's start.
    EXPECT_EQ(synth::peakLevel({s.begin() + 8821, s.begin() + 22050}), 0.0f);
    // The second voice starts at 0.5 * 44100 = sample 22050. The braces copy that stretch into a
    // vector of its own, so the peak is measured over it alone.
    EXPECT_GT(synth::peakLevel({s.begin() + 22050, s.end()}), 0.1f);
}

// Each semitone multiplies the frequency by the twelfth root of 2, counted from A4 at 440 Hz. C4
// lies 9 semitones below, so it is 440 * 2^(-9/12) = 261.6256 Hz.
TEST(Notes, NamesGiveEqualTemperedFrequencies) {
    const struct {
        const char* name;
        double hz;
    } good[] = {{"A4", 440.0}, {"A3", 220.0}, {"C4", 261.6256}, {"C#5", 554.3653}, {"Bb2", 116.5409}, {"G8", 6271.927}};
    for (const auto& n : good) {
        double hz = 0;
        ASSERT_TRUE(synth::noteFrequency(n.name, hz)) << n.name;
        EXPECT_NEAR(hz, n.hz, 1e-3) << n.name;
    }
    // Refused are a missing octave, a letter past G, a lower-case letter, a doubled sharp and
    // extra digits. The top of the range lies between G8, accepted above, and A9.
    for (const char* bad : {"", "A", "H4", "a4", "A9", "C##4", "Cb", "A44", "x"}) {
        double hz = 0;
        EXPECT_FALSE(synth::noteFrequency(bad, hz)) << bad;
    }
}

// Builds a whole song around the given patterns and tracks. At tempo 120 a beat lasts 0.5 s, so
// with 2 steps per beat a step lasts 0.25 s, and 2 beats per bar make 4 steps per bar. The tone
// holds full level until its release of 0.25 s; the drum is a short burst of noise.
std::string song(const std::string& patterns, const std::string& tracks) {
    return R"({"tempo": 120, "stepsPerBeat": 2, "beatsPerBar": 2,
      "instruments": {"tone": {"wave": "sine", "envelope": {"sustain": 1, "release": 0.25}},
                      "drum": {"wave": "noise", "frequency": 44100, "envelope": {"decay": 0.05, "sustain": 0}}},
      "patterns": {)" +
           patterns + R"(}, "tracks": [)" + tracks + "]}";
}

// In a pattern a dash lengthens the note before it, a dot is a rest, x is a hit without a pitch
// and a bar line separates the bars. This pattern has 8 steps and 3 notes; played twice it gives
// 16 steps and 6 notes.
TEST(MusicRecipe, TurnsPatternsIntoNotesOnTheGrid) {
    synth::Music music;
    std::string error;
    ASSERT_TRUE(synth::parseMusic(
        song(R"("a": "A4 - . C5 | x - - -")", R"({"instrument": "tone", "sequence": ["a", "a"]})"), music, error))
        << error;
    EXPECT_EQ(music.steps, 16u);
    EXPECT_DOUBLE_EQ(music.stepSeconds(), 0.25);
    ASSERT_EQ(music.tracks.size(), 1u);
    const std::vector<synth::Note>& notes = music.tracks[0].notes;
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes[0].step, 0u);
    // "A4 -" covers the note's own step and one dash, so the length is 2.
    EXPECT_EQ(notes[0].length, 2u);
    EXPECT_DOUBLE_EQ(notes[0].frequency, 440.0);
    EXPECT_EQ(notes[1].step, 3u);
    EXPECT_EQ(notes[2].step, 4u);
    EXPECT_EQ(notes[2].length, 4u);
    EXPECT_DOUBLE_EQ(notes[2].frequency, 0.0);  // a hit at the instrument's own pitch
    // The second pass of the pattern is shifted by the 8 steps of the first.
    EXPECT_EQ(notes[3].step, 8u);
}

// Messages count bars and steps from 1 but tracks from 0. In ". - . ." the dash on step 2 follows
// a rest and has nothing to lengthen. All tracks must be equally long, so a track that plays the
// pattern twice, 8 steps, is refused beside one of 4.
TEST(MusicRecipe, BadSongsGiveAClearError) {
    const char* track = R"({"instrument": "tone", "sequence": ["a"]})";
    // The second case lacks instruments too, yet its error must name stepsPerBeat, so the timing
    // fields have to be checked first. In the third, substr(1) cuts off the opening brace to break
    // the syntax.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {R"({"tempo": 120})", "instruments: missing"},
        {R"({"tempo": 120, "stepsPerBeat": 2.5})", "stepsPerBeat: expected a whole number from 1 to 8"},
        {song(R"("a": "A4 - . .")", "").substr(1), "not valid JSON"},
        {song(R"("a": "A4 - .")", track), "patterns.a: bar 1 has 3 steps, expected 4"},
        {song(R"("a": "A4 - . . | A4")", track), "patterns.a: bar 2 has 1 steps, expected 4"},
        {song(R"("a": "A4 - H4 .")", track), "patterns.a: bar 1: \"H4\" is not a note"},
        {song(R"("a": "")", track), "patterns.a: bar 1 has 0 steps"},
        {song(R"("a": ". - . .")", track), "tracks[0]: step 2 holds no note"},
        {song(R"("a": "A4 . . .")", R"({"instrument": "flute", "sequence": ["a"]})"),
         "tracks[0].instrument: no instrument \"flute\""},
        {song(R"("a": "A4 . . .")", R"({"instrument": "tone", "sequence": ["b"]})"),
         "tracks[0].sequence: no pattern \"b\""},
        {song(R"("a": "A4 . . .")", R"({"instrument": "tone", "sequence": []})"),
         "tracks[0].sequence: expected a non-empty array"},
        {song(R"("a": "A4 . . .")",
              R"({"instrument": "tone", "sequence": ["a"]}, {"instrument": "drum", "sequence": ["a", "a"]})"),
         "tracks[1]: 8 steps, expected 4 like tracks[0]"},
        {song(R"("a": "A4 . . .")", R"({"instrument": "tone", "pan": 2, "sequence": ["a"]})"),
         "tracks[0].pan: expected a number from -1 to 1"},
    };
    for (const auto& c : cases) {
        synth::Music music;
        std::string error;
        EXPECT_FALSE(synth::parseMusic(c.text, music, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got \"" << error << "\" for " << c.text;
    }
}

// Two bars of 4 steps at 0.25 s make a loop of 2 s, or 88200 frames. The note on the last step
// starts at 1.75 s, and its release runs from 2.0 to 2.25 s, so it has to be added to the first
// quarter second of the loop.
TEST(MusicRender, IsExactlyOneLoopWithTheTailLaidOverTheStart) {
    synth::Music music;
    std::string error;
    // A note on the last step rings 0.25 s past the end; the first step is otherwise silent.
    ASSERT_TRUE(synth::parseMusic(
        song(R"("a": ". . . . | . . . A4")", R"({"instrument": "tone", "pan": -1, "sequence": ["a"]})"), music, error))
        << error;
    const std::vector<float> s = synth::renderMusic(music, 44100);
    ASSERT_EQ(s.size(), 2u * 88200u);
    // Left only; the release continues across the loop point without a jump.
    float right = 0.0f;
    // Odd indices are the right channel, which a pan of -1 must leave empty apart from rounding.
    for (size_t i = 1; i < s.size(); i += 2) right = std::max(right, std::fabs(s[i]));
    EXPECT_LT(right, 1e-6f);
    // The last and the first left sample, which sound one after the other when the loop repeats.
    const float beforeEnd = s[2 * 88199], atStart = s[0];
    // The pattern itself is silent at the start, so any signal here must come from the wrapped
    // tail.
    EXPECT_GT(std::fabs(atStart), 0.0f);
    // Neighbouring samples of a 440 Hz sine differ by at most 2 * pi * 440 / 44100, about 0.063 of
    // its amplitude, so a tail that carries on smoothly stays under 0.1.
    EXPECT_LT(std::fabs(atStart - beforeEnd), 0.1f);
    // Frame 44100 is 1.0 s into the loop, after the tail has ended at 0.25 s and before the note
    // begins at 1.75 s.
    EXPECT_EQ(s[2 * 44100], 0.0f);  // the tail stops a quarter second into the loop
    EXPECT_LE(synth::peakLevel(s), synth::kPeakCeiling);
}

}  // namespace
