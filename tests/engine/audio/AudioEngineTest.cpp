/*
 * Checks the states, ids and counts AudioEngine keeps for music and effects, using the null
 * backend so that no sound device is needed. Null sounds last until stopped, so states change only
 * through the calls made and no test has to wait. The sound files only have to exist: a missing
 * one gives false, or the id 0. Most tests use an engine of their own; one goes through the shared
 * instance.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TempWritableFolder.h"
#include "eng/audio/AudioEngine.h"

using namespace eng;

namespace {

// Members are destroyed in reverse order, so the engine goes before the folder with its files.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = temp.path() + "/";
        // The content is not real audio, as the null backend does not decode it. Each temporary
        // stream closes at the end of its statement, so the file is complete before the next one.
        for (const char* name : {"theme.ogg", "hit.ogg", "gold.ogg"}) std::ofstream(dir + name) << "sound";
    }
    brktest::TempFolder temp{"brk-audio"};
    std::string dir;
    AudioEngine audio{createNullAudioBackend()};
};

// Walks through the states in order, then checks the edges: resuming after a stop, a volume above
// the range, and a missing file while a track plays.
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

    // Volumes are clamped to the range 0 to 1, so 1.7 reads back as 1.
    audio.setBackgroundMusicVolume(1.7f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.f);
    ASSERT_TRUE(audio.playBackgroundMusic(dir + "theme.ogg"));
    EXPECT_FALSE(audio.playBackgroundMusic(dir + "missing.ogg"));
    EXPECT_EQ(audio.getMusicState(), AudioEngine::MusicState::Stopped) << "a missing track stops the old one";
}

TEST_F(AudioEngineTest, EffectsPauseResumeAndStopOneOrAll) {
    unsigned hit = audio.playEffect(dir + "hit.ogg");
    unsigned gold = audio.playEffect(dir + "gold.ogg", true, 1.5f, -0.5f, 0.8f);
    // 0 is the id of a sound that could not start, so real ids must differ from it and from each
    // other.
    ASSERT_NE(hit, 0u);
    ASSERT_NE(gold, 0u);
    EXPECT_NE(hit, gold);
    EXPECT_EQ(audio.playEffect(dir + "missing.ogg"), 0u);
    EXPECT_EQ(audio.getActiveEffectCount(), 2u);

    audio.pauseEffect(hit);
    EXPECT_TRUE(audio.isEffectPaused(hit));
    EXPECT_FALSE(audio.isEffectPlaying(hit));
    EXPECT_TRUE(audio.isEffectPlaying(gold));
    audio.pauseAllEffects();
    EXPECT_TRUE(audio.isEffectPaused(gold));
    EXPECT_EQ(audio.getActiveEffectCount(), 2u) << "paused sounds still count";
    // Resuming all also wakes the effect that had been paused by itself before pauseAllEffects.
    audio.resumeAllEffects();
    EXPECT_TRUE(audio.isEffectPlaying(hit));
    EXPECT_TRUE(audio.isEffectPlaying(gold));

    // Unlike a pause, a stop takes the sound out of the active count.
    audio.stopEffect(hit);
    EXPECT_FALSE(audio.isEffectPlaying(hit));
    EXPECT_EQ(audio.getActiveEffectCount(), 1u);
    audio.stopAllEffects();
    EXPECT_EQ(audio.getActiveEffectCount(), 0u);
    audio.stopEffect(12345);  // unknown ids are ignored
}

TEST_F(AudioEngineTest, PreloadAndUnloadTrackFilesAndStopTheirSounds) {
    audio.preloadEffect(dir + "hit.ogg");
    // Preloading a missing file is harmless and leaves it marked as not preloaded.
    audio.preloadEffect(dir + "missing.ogg");
    EXPECT_TRUE(audio.isEffectPreloaded(dir + "hit.ogg"));
    EXPECT_FALSE(audio.isEffectPreloaded(dir + "missing.ogg"));
    unsigned a = audio.playEffect(dir + "hit.ogg");
    unsigned b = audio.playEffect(dir + "gold.ogg");
    // Unloading ends the sounds of that one file: a stops, while b, from another file, plays on.
    audio.unloadEffect(dir + "hit.ogg");
    EXPECT_FALSE(audio.isEffectPreloaded(dir + "hit.ogg"));
    EXPECT_FALSE(audio.isEffectPlaying(a));
    EXPECT_TRUE(audio.isEffectPlaying(b));
    audio.setEffectsVolume(-1.f);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.f);
}

TEST_F(AudioEngineTest, TheSharedEngineCanBeHeldToTheNullBackend) {
    // Chosen before the first getInstance call here, so that the shared engine starts on the null
    // backend.
    AudioEngine::useNullBackend();
    AudioEngine* shared = AudioEngine::getInstance();
    unsigned id = shared->playEffect(dir + "hit.ogg");
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(shared->isEffectPlaying(id)) << "null sounds last until stopped";
    // Ends the shared engine so that it does not outlive this test.
    AudioEngine::end();
}

// Preloads on one thread overlap with plays and stops on another, all on the same engine.
TEST_F(AudioEngineTest, PreloadsMayComeFromAWorkerThread) {
    std::vector<std::string> files;
    // All files are written and the list is complete before the worker starts, so both threads
    // only read it.
    for (int i = 0; i < 40; ++i) {
        files.push_back(dir + "fx" + std::to_string(i) + ".ogg");
        std::ofstream(files.back()) << "sound";
    }
    std::thread worker([&] {
        for (const auto& f : files) audio.preloadEffect(f);
    });
    // Each sound is stopped as soon as it starts, so none may be left in the count at the end.
    for (int i = 0; i < 200; ++i) audio.stopEffect(audio.playEffect(dir + "hit.ogg"));
    // The checks need every preload finished, and the worker uses the list by reference, so it is
    // joined first.
    worker.join();
    for (const auto& f : files) EXPECT_TRUE(audio.isEffectPreloaded(f)) << f;
    EXPECT_EQ(audio.getActiveEffectCount(), 0u);
}

}  // namespace
