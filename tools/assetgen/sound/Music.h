// The music sequencer: instruments (voice recipes), patterns of notes on a step grid, and tracks that
// play a sequence of patterns. Renders one seamless loop: what rings past the end is laid over the start.
// Pure computation; any thread.
#pragma once

#include <string>
#include <vector>

#include "Voice.h"

namespace synth {

constexpr double kMusicLevelDb = -17.0;  // a little under the effects, which play over it

struct Note {
    size_t step = 0;
    size_t length = 1;       // steps until the gate closes
    double frequency = 0.0;  // 0: the instrument's own frequency (a drum hit)
};

struct Track {
    size_t instrument = 0;
    double gain = 1.0;
    double pan = 0.0;  // -1 left .. 1 right
    std::vector<Note> notes;
};

struct Music {
    double tempo = 120.0;  // beats per minute
    int stepsPerBeat = 4;
    int beatsPerBar = 4;
    double loudness = 0.0;  // dB against the common music level
    std::vector<Voice> instruments;
    std::vector<Track> tracks;
    size_t steps = 0;  // length of the loop

    double stepSeconds() const { return 60.0 / tempo / stepsPerBeat; }
};

// "A4" is 440 Hz; a letter A-G, an optional '#' or 'b', an octave 0-8. Returns false for anything else.
bool noteFrequency(const std::string& name, double& frequency);

// Fills music from recipe text; on failure returns false with a message naming the field.
bool parseMusic(const std::string& text, Music& music, std::string& error);

// Interleaved stereo samples of exactly one loop, normalised.
std::vector<float> renderMusic(const Music& music, double sampleRate);

}  // namespace synth
