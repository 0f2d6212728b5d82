/*
 * Checks that the sound manager keeps three things in step: the music and sound switches held by
 * the central manager, the stored settings, and the state of the audio engine. Tests flip a switch
 * through either manager, then read the result from the engine or from a second settings object
 * opened on the same file. The audio engine is a singleton that outlives a test, so the fixture
 * silences it first.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "ServicesTestSupport.h"
#include "eng/audio/AudioEngine.h"
#include "eng/base/FileUtils.h"
#include "eng/base/UserDefault.h"
#include "services/SoundManager.h"

namespace {

using eng::AudioEngine;

class SoundManagerTest : public servicestest::ServicesTest {
protected:
    void SetUp() override {
        // No device: the null backend keeps the state a device would have.
        setenv("SDL_AUDIODRIVER", "brk-no-such-driver", 1);
        ServicesTest::SetUp();
        // The files hold the plain word "sound" instead of audio data. The tests look at engine
        // state only, so existing files are enough.
        for (const char* name : {"battletheme.mp3", "golddrop.ogg", "match.ogg"})
            eng::FileUtils::getInstance()->writeStringToFile("sound", path(name));
        audio = AudioEngine::getInstance();
        audio->stopAllEffects();
        audio->stopBackgroundMusic();
    }
    // What a fresh start would read from the settings file.
    bool storedFlag(const char* key) {
        // The flush brings pending changes to the file before a separate UserDefault object reads
        // it. The fallback is true, so a false result proves that the switch was stored, while
        // true is also what an absent key gives.
        eng::UserDefault::getInstance()->flush();
        return eng::UserDefault(path("UserDefault.json")).getBoolForKey(key, true);
    }

    SoundManager* sound = SoundManager::getInstance();
    AudioEngine* audio = nullptr;
};

TEST_F(SoundManagerTest, MusicStoredOffStartsPausedAndResumesAudiblyWhenSwitchedOn) {
    hub->setMusic(false);
    // With the switch off the track is still taken up, with its volume, but held paused, so that
    // resumeMusic has something to continue.
    sound->playMusic("battletheme.mp3", 0.5f);
    EXPECT_EQ(audio->getMusicState(), AudioEngine::MusicState::Paused);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.5f);

    sound->resumeMusic();
    EXPECT_EQ(audio->getMusicState(), AudioEngine::MusicState::Playing);
    EXPECT_TRUE(hub->isMusic());
    EXPECT_TRUE(storedFlag("Music"));

    // Pausing the music also turns the stored switch off, which is why the next playMusic starts
    // paused.
    sound->pauseMusic();
    EXPECT_EQ(audio->getMusicState(), AudioEngine::MusicState::Paused);
    EXPECT_FALSE(storedFlag("Music"));
    sound->playMusic("battletheme.mp3", 1.f);
    EXPECT_EQ(audio->getMusicState(), AudioEngine::MusicState::Paused) << "a new track respects the switch";
    sound->stopMusic();
    EXPECT_EQ(audio->getMusicState(), AudioEngine::MusicState::Stopped);
}

TEST_F(SoundManagerTest, TheSoundSwitchStopsPlayingEffectsAndGatesNewOnes) {
    hub->setSound(true);
    sound->playSound("golddrop.ogg");
    sound->playSound("match.ogg");
    EXPECT_EQ(audio->getActiveEffectCount(), 2u);

    // Unlike systemPause below, pauseSound ends the running effects and turns the switch off: the
    // count falls from 2 to 0 and stays there when another effect is requested.
    sound->pauseSound();
    EXPECT_EQ(audio->getActiveEffectCount(), 0u);
    EXPECT_FALSE(hub->isSound());
    EXPECT_FALSE(storedFlag("Sound"));
    sound->playSound("golddrop.ogg");
    EXPECT_EQ(audio->getActiveEffectCount(), 0u);

    sound->resumeSound();
    EXPECT_TRUE(storedFlag("Sound"));
    sound->playSound("golddrop.ogg");
    sound->playSound("missing.ogg");
    EXPECT_EQ(audio->getActiveEffectCount(), 1u) << "a missing file plays nothing";
    sound->stopSound();
    EXPECT_EQ(audio->getActiveEffectCount(), 0u);
}

TEST_F(SoundManagerTest, BackgroundAndForegroundResumeOnlyWhatIsSwitchedOn) {
    hub->setSound(true);
    hub->setMusic(false);
    sound->playMusic("battletheme.mp3", 1.f);
    unsigned effect = sound->playSound("golddrop.ogg");
    ASSERT_TRUE(audio->isEffectPlaying(effect));

    // The system calls pause and resume without changing the switches. The effect comes back
    // because sound is on; the music remains paused because its switch is off.
    sound->systemPause();
    EXPECT_TRUE(audio->isEffectPaused(effect));
    sound->systemResume();
    EXPECT_TRUE(audio->isEffectPlaying(effect));
    EXPECT_EQ(audio->getMusicState(), AudioEngine::MusicState::Paused);

    // The switches are now swapped on the central manager, and the next pause and resume apply
    // them: the music that began paused plays, and the effect that was playing stays paused.
    hub->setMusic(true);
    hub->setSound(false);
    sound->systemPause();
    sound->systemResume();
    EXPECT_EQ(audio->getMusicState(), AudioEngine::MusicState::Playing);
    EXPECT_TRUE(audio->isEffectPaused(effect));
}

}  // namespace
