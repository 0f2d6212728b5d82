// Decodes every sound the build rendered and checks it is a real file of a plausible length and level.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Level.h"
#include "Music.h"

namespace {

// Decodes the rendered sounds to float samples with vorbisfile and mpg123, holds them to limits on
// format, length, peak and loudness, and then loads the same files through SDL_mixer. Both
// decoders fill a Decoded, whose interleaved samples go on to the synth level functions. The
// kEffects table drives two of the tests, so a new effect needs a row there to be covered. The
// music test also parses the JSON recipe to work out the exact loop length. Paths are built from
// the compile-time macros BRK_ASSETS_DIR and BRK_SOURCE_DIR.
std::string asset(const std::string& name) { return std::string(BRK_ASSETS_DIR) + "/" + name; }

struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<float> samples;  // interleaved
    // Samples over channels gives frames, and frames over rate gives seconds: 88200 samples in 2
    // channels at 44100 Hz last 1.0 s. An empty Decoded has no channels and yields 0.
    double seconds() const { return channels ? samples.size() / double(channels) / rate : 0.0; }
};

// Appends to out.samples, so the caller passes a fresh Decoded. ov_read_float returns 0 at the end
// of the stream and a negative value on an error, so only a file read to its end counts as
// decoded.
bool decodeOgg(const std::string& path, Decoded& out) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return false;
    const vorbis_info* info = ov_info(&file, -1);
    out.channels = info->channels;
    out.rate = info->rate;
    float** pcm = nullptr;
    int section = 0;
    long count;
    while ((count = ov_read_float(&file, &pcm, 1024, &section)) > 0) {
        // vorbisfile hands back one array per channel, with count samples in each; the loops
        // interleave them frame by frame.
        for (long i = 0; i < count; ++i) {
            for (int c = 0; c < out.channels; ++c) out.samples.push_back(pcm[c][i]);
        }
    }
    ov_clear(&file);
    return count == 0;
}

bool decodeMp3(const std::string& path, Decoded& out, int& layer) {
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return false;
    // Gapless decoding trims the encoder's delay and padding; without it the loop length check in
    // the music test would be off.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0.0);
    // Clears the accepted output formats so that the next call leaves just 32-bit float at 44100
    // Hz, matching the float buffer below.
    mpg123_format_none(handle);
    mpg123_format(handle, 44100, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    bool ok = mpg123_open(handle, path.c_str()) == MPG123_OK;
    int encoding = 0;
    // Asking for the format first also clears the pending MPG123_NEW_FORMAT notice, which the read
    // loop would otherwise take for a failure.
    ok = ok && mpg123_getformat(handle, &out.rate, &out.channels, &encoding) == MPG123_OK;
    mpg123_frameinfo info;
    ok = ok && mpg123_info(handle, &info) == MPG123_OK;
    layer = ok ? info.layer : 0;
    std::vector<float> buffer(8192);
    while (ok) {
        size_t bytes = 0;
        const int result = mpg123_read(handle, buffer.data(), buffer.size() * sizeof(float), &bytes);
        // The count comes back in bytes, so a full read of 32768 bytes adds 8192 floats. Samples
        // are kept before the result is looked at, because the call that reports the end may still
        // deliver some.
        out.samples.insert(out.samples.end(), buffer.begin(), buffer.begin() + bytes / sizeof(float));
        if (result == MPG123_DONE) break;
        ok = result == MPG123_OK;
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return ok;
}

// Converts an amplitude ratio to decibels: 0.1 gives -20. Zero gives minus infinity, which fails
// the lower limits below.
double db(double level) { return 20.0 * std::log10(level); }

struct EffectFile {
    const char* name;
    double longest;  // seconds
};

// The stingers may ring longer than the short effects.
const EffectFile kEffects[] = {
    {"clickbutton.ogg", 1.5}, {"clickbutton2.ogg", 1.5}, {"golddrop.ogg", 1.5},   {"gameover.ogg", 3.5},
    {"levelup.ogg", 3.0},     {"catapultfire.ogg", 1.5}, {"dragonfire.ogg", 1.5}, {"cannonshoot.ogg", 1.5},
    {"troopattack.ogg", 1.5}, {"match.ogg", 1.5},        {"slide.ogg", 1.5},      {"skill1.ogg", 1.5},
    {"skill2.ogg", 1.5},      {"skill3and4.ogg", 1.5},
};

TEST(BuiltSounds, EveryEffectIsMonoVorbisOfAPlausibleLengthAndLevel) {
    for (const EffectFile& effect : kEffects) {
        SCOPED_TRACE(effect.name);
        Decoded sound;
        // A fatal failure here ends the whole test, so the effects after a broken file are not
        // looked at in that run.
        ASSERT_TRUE(decodeOgg(asset(effect.name), sound));
        EXPECT_EQ(sound.channels, 1);
        EXPECT_EQ(sound.rate, 44100);
        EXPECT_GE(sound.seconds(), 0.1);
        EXPECT_LE(sound.seconds(), effect.longest);
        const float peak = synth::peakLevel(sound.samples);
        EXPECT_GT(peak, 0.1f);
        EXPECT_LT(peak, 1.0f);
        // Loud enough to hear, and within a band so that the effects sit together.
        const double level = db(synth::shortTermLevel(sound.samples, 1, 44100));
        EXPECT_GT(level, -25.0);
        EXPECT_LT(level, -10.0);
    }
}

TEST(BuiltSounds, BattleThemeIsAStereoMp3LoopOfAtLeastThirtySeconds) {
    Decoded music;
    int layer = 0;
    ASSERT_TRUE(decodeMp3(asset("battletheme.mp3"), music, layer));
    EXPECT_EQ(layer, 3);
    EXPECT_EQ(music.channels, 2);
    EXPECT_EQ(music.rate, 44100);

    // The gapless tag gives back exactly one loop of the recipe, sample for sample.
    std::ifstream in(std::string(BRK_SOURCE_DIR) + "/content/sounds/battletheme.json");
    std::ostringstream text;
    text << in.rdbuf();
    synth::Music recipe;
    std::string error;
    ASSERT_TRUE(synth::parseMusic(text.str(), recipe, error)) << error;
    // Rounding picks the nearest whole frame when the product lands just beside one: 16 steps of
    // 0.25 s make 176400 frames.
    const size_t loop = size_t(std::lround(recipe.steps * recipe.stepSeconds() * 44100));
    EXPECT_EQ(music.samples.size(), 2 * loop);
    EXPECT_GE(music.seconds(), 30.0);

    const float peak = synth::peakLevel(music.samples);
    EXPECT_GT(peak, 0.2f);
    EXPECT_LT(peak, 1.0f);
    EXPECT_GT(db(synth::shortTermLevel(music.samples, 2, 44100)), -25.0);

    // Loop-clean: the jump from the last frame to the first is no bigger than the jumps within the track.
    std::vector<float> steps;
    // Starts at 2 and looks back 2 because the channels alternate: each difference is between
    // neighbouring samples of the same channel.
    for (size_t i = 2; i < music.samples.size(); ++i)
        steps.push_back(std::fabs(music.samples[i] - music.samples[i - 2]));
    std::sort(steps.begin(), steps.end());
    // The 99th percentile rather than the maximum, so a few sharp hits in the track cannot raise
    // the limit for the loop point.
    const float usual = steps[steps.size() * 99 / 100];
    const size_t last = music.samples.size() - 2;
    EXPECT_LE(std::fabs(music.samples[0] - music.samples[last]), usual);
    EXPECT_LE(std::fabs(music.samples[1] - music.samples[last + 1]), usual);
}

// The engine plays sounds through SDL_mixer; it must take every file too.
TEST(BuiltSounds, SdlMixerLoadsEveryFile) {
    // The dummy driver needs no sound hardware. It has to be chosen before SDL_Init, which reads
    // the variable.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    for (const EffectFile& effect : kEffects) {
        Mix_Chunk* chunk = Mix_LoadWAV(asset(effect.name).c_str());
        ASSERT_NE(chunk, nullptr) << effect.name << ": " << Mix_GetError();
        EXPECT_GT(chunk->alen, 0u) << effect.name;
        Mix_FreeChunk(chunk);
    }
    Mix_Music* music = Mix_LoadMUS(asset("battletheme.mp3").c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);
    // Mix_MusicDuration returns a negative value when it cannot tell the length, so that case
    // fails here too.
    EXPECT_GE(Mix_MusicDuration(music), 30.0);
    // Sounds are freed while the mixer is still open, then the mixer closes, then SDL.
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_Quit();
}

}  // namespace
