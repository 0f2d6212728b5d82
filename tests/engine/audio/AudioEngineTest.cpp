/*
 * Drives an audio engine on the null backend, so music states, effect ids and sound lengths can be
 * checked without a sound device. Each test gets its own engine and a folder with three small
 * files; one test turns to the shared engine instead. Playing an effect returns an id that the
 * later pause, resume and stop calls take, and 0 means nothing was played. Sound time moves only
 * when a test calls update, so lengths are counted in frames. The byte builders further down make
 * Ogg and WAV files of a known length for that purpose.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TempWritableFolder.h"
#include "eng/audio/AudioEngine.h"

using namespace eng;

namespace {

// Members are destroyed in reverse order of declaration, so the engine goes before the temporary
// folder its files lie in. A new fixture is built for each test, so volumes and running sounds do
// not carry over.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.path() + "/";
        // The content is plain text, so no length can be read from it. Playing still succeeds, and
        // the length test relies on hit.ogg being such a file.
        for (const char* name : {"theme.ogg", "hit.ogg", "gold.ogg"}) std::ofstream(dir + name) << "sound";
    }
    brktest::TempFolder temp{"brk-audio"};
    std::string dir;
    AudioEngine audio{createNullAudioBackend()};
};

TEST_F(AudioEngineTest, MusicGoesThroughPlayPauseResumeStop) {
    EXPECT_EQ(audio.getMusicState(), AudioEngine::MusicState::Stopped);
    ASSERT_TRUE(audio.playBackgroundMusic(dir + "theme.ogg"));
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.getBackgroundMusicFile(), dir + "theme.ogg");
    audio.pauseBackgroundMusic();
    EXPECT_EQ(audio.getMusicState(), AudioEngine::MusicState::Paused);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_EQ(audio.getMusicState(), AudioEngine::MusicState::Stopped);
    audio.resumeBackgroundMusic();
    EXPECT_EQ(audio.getMusicState(), AudioEngine::MusicState::Stopped) << "resume does not restart a stopped track";

    // Volume is clamped to the range 0 to 1: 1.7 reads back as 1.
    audio.setBackgroundMusicVolume(1.7f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.f);
    // A track has to be playing again before the failed call, or the Stopped state after it would
    // prove nothing.
    ASSERT_TRUE(audio.playBackgroundMusic(dir + "theme.ogg"));
    EXPECT_FALSE(audio.playBackgroundMusic(dir + "missing.ogg"));
    EXPECT_EQ(audio.getMusicState(), AudioEngine::MusicState::Stopped) << "a missing track stops the old one";
}

TEST_F(AudioEngineTest, EffectsPauseResumeAndStopOneOrAll) {
    unsigned hit = audio.playEffect(dir + "hit.ogg");
    unsigned gold = audio.playEffect(dir + "gold.ogg", true, 1.5f, -0.5f, 0.8f);
    ASSERT_NE(hit, 0u);
    ASSERT_NE(gold, 0u);
    EXPECT_NE(hit, gold);
    EXPECT_EQ(audio.playEffect(dir + "missing.ogg"), 0u);
    EXPECT_EQ(audio.getActiveEffectCount(), 2u);

    // Pausing one sound first gives pauseAllEffects a mixed state, one paused and one playing.
    // resumeAllEffects then restarts both, including the one that was paused by its own id.
    audio.pauseEffect(hit);
    EXPECT_TRUE(audio.isEffectPaused(hit));
    EXPECT_FALSE(audio.isEffectPlaying(hit));
    EXPECT_TRUE(audio.isEffectPlaying(gold));
    audio.pauseAllEffects();
    EXPECT_TRUE(audio.isEffectPaused(gold));
    EXPECT_EQ(audio.getActiveEffectCount(), 2u) << "paused sounds still count";
    audio.resumeAllEffects();
    EXPECT_TRUE(audio.isEffectPlaying(hit));
    EXPECT_TRUE(audio.isEffectPlaying(gold));

    audio.stopEffect(hit);
    EXPECT_FALSE(audio.isEffectPlaying(hit));
    EXPECT_EQ(audio.getActiveEffectCount(), 1u);
    audio.stopAllEffects();
    EXPECT_EQ(audio.getActiveEffectCount(), 0u);
    audio.stopEffect(12345);  // unknown ids are ignored
}

TEST_F(AudioEngineTest, PreloadAndUnloadTrackFilesAndStopTheirSounds) {
    audio.preloadEffect(dir + "hit.ogg");
    // preloadEffect is called for a missing file without an error to catch; the failure shows only
    // in isEffectPreloaded below.
    audio.preloadEffect(dir + "missing.ogg");
    EXPECT_TRUE(audio.isEffectPreloaded(dir + "hit.ogg"));
    EXPECT_FALSE(audio.isEffectPreloaded(dir + "missing.ogg"));
    unsigned a = audio.playEffect(dir + "hit.ogg");
    // This file was never preloaded. It plays anyway and must survive the unload of the other
    // file, which stops only the sounds made from that file.
    unsigned b = audio.playEffect(dir + "gold.ogg");
    audio.unloadEffect(dir + "hit.ogg");
    EXPECT_FALSE(audio.isEffectPreloaded(dir + "hit.ogg"));
    EXPECT_FALSE(audio.isEffectPlaying(a));
    EXPECT_TRUE(audio.isEffectPlaying(b));
    audio.setEffectsVolume(-1.f);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.f);
}

TEST_F(AudioEngineTest, TheSharedEngineCanBeHeldToTheNullBackend) {
    // The backend is chosen before getInstance is called, and end closes the shared engine's use
    // within this test. No update runs in between, so even a sound of unreadable length is still
    // playing when it is checked.
    AudioEngine::useNullBackend();
    AudioEngine* shared = AudioEngine::getInstance();
    unsigned id = shared->playEffect(dir + "hit.ogg");
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(shared->isEffectPlaying(id)) << "a sound plays until frame time passes";
    AudioEngine::end();
}

// Appends the lowest size bytes of value, least significant first: 0x1234 with size 2 adds 0x34,
// then 0x12. Size must not exceed 8, since a shift by 64 bits or more is undefined.
void putLe(std::string& bytes, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
}

// An Ogg Vorbis stream as far as its length goes: the first page with the identification packet, a page of sound
// and the last page, whose granule position counts the samples.
std::string oggOf(uint32_t rate, uint64_t samples) {
    // The single segment length written before the packet is one byte, and 255 would mean that the
    // packet goes on in another segment. Packets must therefore stay below 255 bytes, as the ones
    // built here do.
    auto page = [](uint64_t granule, const std::string& packet) {
        std::string p = "OggS";
        // Zero bytes are added one at a time because a string literal converted to std::string
        // ends at its first zero.
        p += '\0';
        p += '\0';
        putLe(p, granule, 8);
        putLe(p, 1, 4);  // stream
        putLe(p, 0, 4);  // sequence
        putLe(p, 0, 4);  // checksum (not read)
        p += '\1';
        p += static_cast<char>(packet.size());
        return p + packet;
    };
    std::string ident = "\1vorbis";
    putLe(ident, 0, 4);
    ident += '\1';
    putLe(ident, rate, 4);
    ident += std::string(15, '\0');
    // The middle page carries half the sample count, so a reader that takes its position for the
    // last one gets half the real length.
    return page(0, ident) + page(samples / 2, std::string(200, 'x')) + page(samples, std::string(100, 'y'));
}

std::string wavOf(uint32_t bytesPerSecond, uint32_t dataBytes) {
    std::string w = "RIFF";
    // The RIFF size covers what follows this field: 4 bytes of WAVE, 24 of the format chunk and 8
    // of the data header make 36, plus the samples.
    putLe(w, 36 + dataBytes, 4);
    w += "WAVEfmt ";
    putLe(w, 16, 4);
    putLe(w, 1, 2);
    putLe(w, 1, 2);
    // One channel of 8 bits means one byte per sample, so the sample rate and the byte rate are
    // the same number.
    putLe(w, bytesPerSecond, 4);
    putLe(w, bytesPerSecond, 4);
    putLe(w, 1, 2);
    putLe(w, 8, 2);
    w += "data";
    putLe(w, dataBytes, 4);
    return w + std::string(dataBytes, '\x80');
}

// Without a device a sound ends after its own length in frame time, so effects played on and on never pile up.
TEST_F(AudioEngineTest, NullSoundsEndAfterTheirLength) {
    std::ofstream(dir + "half.ogg", std::ios::binary) << oggOf(44100, 22050);
    std::ofstream(dir + "quarter.wav", std::ios::binary) << wavOf(8000, 2000);
    struct Case {
        const char* file;
        float pitch;
        int lastFrame;  // of 60 a second
    };
    // 22050 samples at 44100 a second last 0.5 s, or 30 frames, and double pitch halves that to
    // 15. 2000 bytes at 8000 a second last 0.25 s, again 15 frames.
    for (Case c : {Case{"half.ogg", 1.f, 30}, Case{"half.ogg", 2.f, 15}, Case{"quarter.wav", 1.f, 15},
                   Case{"hit.ogg", 1.f, 0}}) {
        SCOPED_TRACE(std::string(c.file) + " at pitch " + std::to_string(c.pitch));
        unsigned id = audio.playEffect(dir + c.file, false, c.pitch);
        unsigned looping = audio.playEffect(dir + c.file, true);
        unsigned paused = audio.playEffect(dir + c.file, false, c.pitch);
        audio.pauseEffect(paused);
        int frames = 0;
        // The cap of 600 frames, ten seconds, turns a sound that never ends into a failed check
        // instead of a hang.
        while (audio.isEffectPlaying(id) && frames < 600) {
            audio.update(1.f / 60);
            ++frames;
        }
        EXPECT_NEAR(frames, std::max(c.lastFrame, 1), 1) << "a file whose length cannot be read ends at once";
        EXPECT_TRUE(audio.isEffectPlaying(looping));
        EXPECT_TRUE(audio.isEffectPaused(paused)) << "a paused sound keeps what it has left";
        audio.resumeEffect(paused);
        // The paused sound still has its whole length left, so it needs as many frames as the
        // first one; two more absorb rounding of the 1/60 steps.
        for (int i = 0; i < frames + 2; ++i) audio.update(1.f / 60);
        EXPECT_FALSE(audio.isEffectPlaying(paused));
        audio.stopAllEffects();
    }

    size_t most = 0;
    for (int frame = 0; frame < 1600; ++frame) {
        // Each sound lasts about 15 frames, so once the first ones end, about 15 are alive at a
        // time. Without that the count would reach 1600.
        audio.playEffect(dir + "quarter.wav");
        audio.update(1.f / 60);
        most = std::max(most, audio.getActiveEffectCount());
    }
    EXPECT_LE(most, 16u) << "a quarter second of sounds at one a frame";
}

TEST_F(AudioEngineTest, PreloadsMayComeFromAWorkerThread) {
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i) {
        files.push_back(dir + "fx" + std::to_string(i) + ".ogg");
        std::ofstream(files.back()) << "sound";
    }
    // The list is complete before the thread starts and both threads only read it, so the engine
    // is the only thing they change together.
    std::thread worker([&] {
        for (const auto& f : files) audio.preloadEffect(f);
    });
    // The main thread plays and stops sounds while the worker preloads, so both use the engine at
    // the same time. Every play is stopped at once, which is why the final count is 0.
    for (int i = 0; i < 200; ++i) audio.stopEffect(audio.playEffect(dir + "hit.ogg"));
    worker.join();
    for (const auto& f : files) EXPECT_TRUE(audio.isEffectPreloaded(f)) << f;
    EXPECT_EQ(audio.getActiveEffectCount(), 0u);
}

}  // namespace
