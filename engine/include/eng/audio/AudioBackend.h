// What plays sound: SDL_mixer when an audio device opens, otherwise the null backend, which plays nothing.
// Paths reaching a backend are resolved files. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    // True while the track has not run out (a track that does not loop ends by itself).
    virtual bool isMusicActive() const = 0;
    virtual void setMusicVolume(float volume) = 0;

    virtual bool preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    // A handle for the sound now playing, or -1. Pitch is a rate factor, pan -1 (left) to 1 (right), gain 0 to 1.
    virtual int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void pauseEffect(int handle) = 0;
    virtual void resumeEffect(int handle) = 0;
    virtual void stopEffect(int handle) = 0;
    // False once a sound has ended by itself or was stopped.
    virtual bool isEffectActive(int handle) const = 0;
    virtual void setEffectsVolume(float volume) = 0;
    // `dt` seconds of the frame loop have passed (a device keeps its own time and ignores it).
    virtual void update(float dt) { (void)dt; }
};

// Opens the default audio device through SDL_mixer; null when there is none.
std::unique_ptr<AudioBackend> createMixerAudioBackend();
// Plays nothing; a sound ends after its length in frame time (update), looping sounds and tracks when stopped, so
// that callers' state stays meaningful.
std::unique_ptr<AudioBackend> createNullAudioBackend();

}  // namespace eng
