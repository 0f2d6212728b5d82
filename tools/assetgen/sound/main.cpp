// soundgen: renders one recipe file into a sound file.
//   soundgen effect <recipe.json> <out.ogg|out.mp3>   a mono effect
//   soundgen music <recipe.json> <out.ogg|out.mp3>    a stereo loop
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "AudioFile.h"
#include "Effect.h"
#include "Music.h"

namespace {

// Used both to render and to write, so the file plays at the pitch and speed it was rendered for.
constexpr int kSampleRate = 44100;

// The size test comes first because the unsigned subtraction would wrap for a text shorter than
// the ending. The match is case-sensitive, so "a.OGG" does not end in ".ogg".
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Returns the exit code 1, so main can report and leave in one statement.
int fail(const std::string& where, const std::string& message) {
    std::cerr << "soundgen: " << where << ": " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly three arguments are needed; a wrong call exits with 2, apart from the 1 of a failed
    // run.
    if (argc != 4 || (std::string(argv[1]) != "effect" && std::string(argv[1]) != "music")) {
        std::cerr << "usage: soundgen effect|music <recipe.json> <out.ogg|out.mp3>\n";
        return 2;
    }
    const std::string mode = argv[1], recipePath = argv[2], outPath = argv[3];
    // Checked before any work, so a bad ending costs no render and the choice of writer below has
    // just two cases.
    if (!endsWith(outPath, ".ogg") && !endsWith(outPath, ".mp3")) return fail(outPath, "must end in .ogg or .mp3");

    std::ifstream in(recipePath, std::ios::binary);
    if (!in) return fail(recipePath, "cannot read");
    std::ostringstream text;
    text << in.rdbuf();

    std::string error;
    std::vector<float> samples;
    // Stays 1 for an effect; the music branch sets 2 to match its stereo samples.
    int channels = 1;
    if (mode == "effect") {
        synth::Effect effect;
        if (!synth::parseEffect(text.str(), effect, error)) return fail(recipePath, error);
        samples = synth::renderEffect(effect, kSampleRate);
    } else {
        synth::Music music;
        if (!synth::parseMusic(text.str(), music, error)) return fail(recipePath, error);
        samples = synth::renderMusic(music, kSampleRate);
        channels = 2;
    }
    // Anything not ending in .ogg must be .mp3 here, because of the check above.
    const bool written = endsWith(outPath, ".ogg")
                             ? synth::writeOggVorbis(outPath, samples, channels, kSampleRate, error)
                             : synth::writeMp3(outPath, samples, channels, kSampleRate, error);
    if (!written) return fail(outPath, error);
    return 0;
}
