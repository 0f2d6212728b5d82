/*
 * Turns a music recipe into tracks of timed notes, and those into one stereo loop. Parsing
 * resolves names as it goes: instruments become indices, patterns become step lists, and each
 * track joins its patterns before the steps are turned into notes. Rendering plays each note as a
 * separate voice and adds it to a shared buffer that wraps at the loop's end. Levels are set once,
 * after all tracks are mixed.
 */
#include "Music.h"

#include <cmath>
#include <map>
#include <sstream>

#include "Level.h"
#include "RecipeJson.h"

namespace synth {

namespace {

// One grid step of a pattern: a note name, "x" (hit), "-" (hold the previous note) or "." (rest).
using Steps = std::vector<std::string>;

// Splits on whitespace and checks each bar's step count at its bar line. With a barLength of 4,
// "C4 - . x | E4 - - ." gives eight steps, while "C4 - . |" fails because bar 1 has 3 steps. Bar
// lines are only checked and never stored, so the result is a flat list.
Steps patternSteps(const std::string& text, size_t barLength, const std::string& path) {
    Steps steps;
    std::istringstream words(text);
    std::string word;
    size_t bar = 1, inBar = 0;
    auto closeBar = [&] {
        if (inBar != barLength) {
            throw RecipeError(path + ": bar " + std::to_string(bar) + " has " + std::to_string(inBar) +
                              " steps, expected " + std::to_string(barLength));
        }
        ++bar;
        inBar = 0;
    };
    while (words >> word) {
        if (word == "|") {
            closeBar();
            continue;
        }
        double frequency = 0.0;
        // Only the validity of the name matters here and the frequency is dropped; notesOf can
        // later convert the same word without checking the result.
        if (word != "-" && word != "." && word != "x" && !noteFrequency(word, frequency)) {
            throw RecipeError(path + ": bar " + std::to_string(bar) + ": \"" + word + "\" is not a note, x, - or .");
        }
        steps.push_back(word);
        ++inBar;
    }
    // Closes a last bar that has no bar line after it. A trailing bar line leaves inBar at 0 and
    // needs nothing more, but a text without steps still fails, as bar 1 with 0 steps.
    if (inBar > 0 || steps.empty()) closeBar();
    return steps;
}

// Merges holds into the note before them: "C4 - . x" becomes a note at step 0 with length 2 and a
// hit at step 3 with length 1 and frequency 0. It receives a track's joined steps, so a hold at
// the start of one pattern can extend the last note of the pattern before it.
std::vector<Note> notesOf(const Steps& steps, const std::string& path) {
    std::vector<Note> notes;
    bool sounding = false;
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string& step = steps[i];
        if (step == "-") {
            // A hold is valid only directly after a note, a hit or another hold. This check also
            // guarantees that notes.back() exists.
            if (!sounding) throw RecipeError(path + ": step " + std::to_string(i + 1) + " holds no note");
            ++notes.back().length;
        } else if (step == ".") {
            sounding = false;
        } else {
            Note note;
            note.step = i;
            if (step != "x") noteFrequency(step, note.frequency);
            notes.push_back(note);
            sounding = true;
        }
    }
    return notes;
}

}  // namespace

bool noteFrequency(const std::string& name, double& frequency) {
    // Semitones above C, because octave numbers change at C and not at A.
    static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name.size() > 3 || name[0] < 'A' || name[0] > 'G') return false;
    int semitone = kSemitone[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#' || name[at] == 'b') semitone += name[at++] == '#' ? 1 : -1;
    // Exactly one character, the octave digit, must remain. The length is tested first, so "A#" is
    // refused before the missing digit is read.
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return false;
    // "A4" gives 12 * 5 + 9 = 69, hence 440 Hz. "Cb4" gives 60 - 1 = 59, the same pitch as "B3",
    // so an accidental may cross the octave boundary.
    const int midi = 12 * (name[at] - '0' + 1) + semitone;
    frequency = 440.0 * std::exp2((midi - 69) / 12.0);
    return true;
}

bool parseMusic(const std::string& text, Music& music, std::string& error) {
    try {
        const rapidjson::Document document = recipe::parse(text);
        recipe::onlyKeys(document, "",
                         {"tempo", "stepsPerBeat", "beatsPerBar", "loudness", "instruments", "patterns", "tracks"});
        Music parsed;
        parsed.tempo = recipe::requiredNumber(document, "tempo", "", 40.0, 300.0);
        parsed.stepsPerBeat = recipe::integer(document, "stepsPerBeat", "", 4, 1, 8);
        parsed.beatsPerBar = recipe::integer(document, "beatsPerBar", "", 4, 1, 16);
        parsed.loudness = recipe::number(document, "loudness", "", 0.0, -30.0, 6.0);
        // Needed before the patterns are read, since each bar is checked against it; the defaults
        // give 4 * 4 = 16 steps.
        const size_t barLength = size_t(parsed.stepsPerBeat) * parsed.beatsPerBar;

        std::map<std::string, size_t> instruments;
        const rapidjson::Value& instrumentList = recipe::object(document, "instruments", "");
        for (auto it = instrumentList.MemberBegin(); it != instrumentList.MemberEnd(); ++it) {
            // The size before the push is the index the new voice will get, so these two
            // statements must keep their order.
            instruments[it->name.GetString()] = parsed.instruments.size();
            parsed.instruments.push_back(
                recipe::voice(it->value, std::string("instruments.") + it->name.GetString(), false));
        }

        // Every pattern is checked here, including those that no track plays.
        std::map<std::string, Steps> patterns;
        const rapidjson::Value& patternList = recipe::object(document, "patterns", "");
        for (auto it = patternList.MemberBegin(); it != patternList.MemberEnd(); ++it) {
            const std::string path = std::string("patterns.") + it->name.GetString();
            if (!it->value.IsString()) throw RecipeError(path + ": expected a string of steps");
            patterns[it->name.GetString()] = patternSteps(it->value.GetString(), barLength, path);
        }

        auto tracks = document.FindMember("tracks");
        if (tracks == document.MemberEnd()) throw RecipeError("tracks: missing");
        if (!tracks->value.IsArray() || tracks->value.Empty()) throw RecipeError("tracks: expected a non-empty array");
        for (rapidjson::SizeType t = 0; t < tracks->value.Size(); ++t) {
            const rapidjson::Value& value = tracks->value[t];
            const std::string path = "tracks[" + std::to_string(t) + "]";
            recipe::expectObject(value, path);
            recipe::onlyKeys(value, path, {"instrument", "gain", "pan", "sequence"});
            Track track;
            const std::string instrument = recipe::requiredString(value, "instrument", path);
            auto found = instruments.find(instrument);
            if (found == instruments.end()) {
                throw RecipeError(path + ".instrument: no instrument \"" + instrument + "\"");
            }
            track.instrument = found->second;
            track.gain = recipe::number(value, "gain", path, 1.0, 0.0, 4.0);
            track.pan = recipe::number(value, "pan", path, 0.0, -1.0, 1.0);
            auto sequence = value.FindMember("sequence");
            if (sequence == value.MemberEnd() || !sequence->value.IsArray() || sequence->value.Empty()) {
                throw RecipeError(path + ".sequence: expected a non-empty array of pattern names");
            }
            Steps steps;
            for (const rapidjson::Value& name : sequence->value.GetArray()) {
                auto pattern = name.IsString() ? patterns.find(name.GetString()) : patterns.end();
                if (pattern == patterns.end()) {
                    throw RecipeError(path + ".sequence: no pattern \"" +
                                      (name.IsString() ? name.GetString() : "(not a string)") + "\"");
                }
                steps.insert(steps.end(), pattern->second.begin(), pattern->second.end());
            }
            // The first track sets the loop length and the others must match it, so all tracks
            // wrap at the same point.
            if (t == 0) parsed.steps = steps.size();
            if (steps.size() != parsed.steps) {
                throw RecipeError(path + ": " + std::to_string(steps.size()) + " steps, expected " +
                                  std::to_string(parsed.steps) + " like tracks[0]");
            }
            // Runs on the whole sequence, so step numbers count from the start of the loop, and
            // those in its errors from 1.
            track.notes = notesOf(steps, path);
            parsed.tracks.push_back(std::move(track));
        }
        music = std::move(parsed);
        return true;
    } catch (const RecipeError& e) {
        error = e.what();
        return false;
    }
}

std::vector<float> renderMusic(const Music& music, double sampleRate) {
    const double step = music.stepSeconds();
    // Length in frames: at tempo 120 with 4 steps per beat a step lasts 0.125 s, so 16 steps at
    // 44100 Hz make 88200 frames and twice as many floats.
    const size_t loop = static_cast<size_t>(std::lround(music.steps * step * sampleRate));
    std::vector<float> out(loop * 2, 0.0f);
    // Without this an empty loop would reach the modulo below with a zero divisor.
    if (loop == 0) return out;
    for (const Track& track : music.tracks) {
        // Equal-power panning maps -1..1 to a quarter circle. The centre gives both sides 0.707 of
        // the gain, and -1 gives the left all of it and the right none.
        const double angle = (track.pan + 1.0) * 0.7853981633974483;
        const double left = track.gain * std::cos(angle), right = track.gain * std::sin(angle);
        for (size_t n = 0; n < track.notes.size(); ++n) {
            const Note& note = track.notes[n];
            Voice voice = music.instruments[track.instrument];
            if (note.frequency > 0.0) voice.frequency = note.frequency;
            // Offsets the seed by the note's index, so the hits of a track differ in seed while
            // each render uses the same ones.
            voice.seed += static_cast<uint32_t>(n);
            const std::vector<float> samples = renderVoice(voice, note.length * step, sampleRate);
            // Computed from the step number rather than added up note by note, so rounding errors
            // do not accumulate along the loop.
            const size_t start = static_cast<size_t>(std::lround((note.step * step + voice.delay) * sampleRate));
            // What rings past the end of the loop sounds over its start when the track repeats.
            for (size_t i = 0; i < samples.size(); ++i) {
                // With a loop of 88200 frames, sample 300 of a note starting at 88000 lands on
                // frame 100. Tails longer than the loop wrap repeatedly.
                const size_t at = (start + i) % loop;
                out[2 * at] += static_cast<float>(samples[i] * left);
                out[2 * at + 1] += static_cast<float>(samples[i] * right);
            }
        }
    }
    normalise(out, 2, sampleRate, kMusicLevelDb + music.loudness, kPeakCeiling);
    return out;
}

}  // namespace synth
