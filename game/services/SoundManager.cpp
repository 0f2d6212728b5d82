/*
 * Plays effects and music through the audio engine and keeps the two player switches. Each switch
 * lives in the central manager's flag, which is what playback asks, and in the stored settings,
 * which the setters write as well. The pause and resume methods change a switch, while systemPause
 * and systemResume leave both alone.
 */
#include "services/SoundManager.h"

#include "eng/audio/AudioEngine.h"
#include "eng/base/UserDefault.h"
#include "net/SuperManager.h"

namespace {

eng::AudioEngine* audio() { return eng::AudioEngine::getInstance(); }

void store(const char* key, bool on) {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    settings->setBoolForKey(key, on);
    // Flushed at once, so the choice does not wait for a later save.
    settings->flush();
}

}  // namespace

SoundManager* SoundManager::getInstance() {
    static SoundManager instance;
    return &instance;
}

// Without a central manager both switches read as on, their stored default.
bool SoundManager::isSoundOn() const {
    SuperManager* hub = SuperManager::getInstance();
    return !hub || hub->isSound();
}

bool SoundManager::isMusicOn() const {
    SuperManager* hub = SuperManager::getInstance();
    return !hub || hub->isMusic();
}

void SoundManager::setSound(bool on) {
    if (SuperManager* hub = SuperManager::getInstance()) hub->setSound(on);
    store("Sound", on);
}

void SoundManager::setMusic(bool on) {
    if (SuperManager* hub = SuperManager::getInstance()) hub->setMusic(on);
    store("Music", on);
}

unsigned SoundManager::playSound(const std::string& file) {
    return isSoundOn() ? audio()->playEffect(file, false, 1.f, 0.f, 1.f) : 0;
}

void SoundManager::stopSound() { audio()->stopAllEffects(); }

// Running effects are stopped, not paused, so resumeSound only lets new ones play.
void SoundManager::pauseSound() {
    setSound(false);
    audio()->stopAllEffects();
}

void SoundManager::resumeSound() { setSound(true); }

void SoundManager::playMusic(const std::string& file, float volume) {
    audio()->stopBackgroundMusic();
    audio()->setBackgroundMusicVolume(volume);
    audio()->playBackgroundMusic(file, true);
    if (!isMusicOn()) audio()->pauseBackgroundMusic();
}

void SoundManager::stopMusic() { audio()->stopBackgroundMusic(); }

// The track is only paused and keeps its position for resumeMusic.
void SoundManager::pauseMusic() {
    setMusic(false);
    audio()->pauseBackgroundMusic();
}

void SoundManager::resumeMusic() {
    setMusic(true);
    audio()->resumeBackgroundMusic();
}

void SoundManager::systemPause() {
    audio()->pauseAllEffects();
    audio()->pauseBackgroundMusic();
}

// Asks the switches first, so returning to the app does not start what the player turned off.
void SoundManager::systemResume() {
    if (isMusicOn()) audio()->resumeBackgroundMusic();
    if (isSoundOn()) audio()->resumeAllEffects();
}
