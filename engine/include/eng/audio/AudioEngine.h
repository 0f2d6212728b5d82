// One music track and any number of sound effects, with the state the game asks about (what plays, what is
// paused, volumes). Uses SDL_mixer when a device opens, else the null backend (CI has no device). Names are
// resolved through FileUtils; a missing file plays nothing. Main thread, except getInstance and the preloads,
// which loading workers may call: every operation takes the engine's lock.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "eng/audio/AudioBackend.h"

namespace eng {

class AudioEngine {
public:
    enum class MusicState { Stopped, Playing, Paused };

    static AudioEngine* getInstance();
    // Closes the device (at shutdown; the next getInstance opens it again).
    static void end();
    // From now on getInstance plays nothing, even with a device (headless runs and tests: sounds then last until
    // ended by frame time, so what plays does not depend on the machine). Ends an instance already made.
    static void useNullBackend();
    // The frame loop's time passing, for the instance if there is one (the null backend ends sounds by it).
    static void advance(float dt);

    explicit AudioEngine(std::unique_ptr<AudioBackend> backend);
    ~AudioEngine();

    void preloadBackgroundMusic(const std::string& file);
    // False when the file is missing or cannot be played.
    bool playBackgroundMusic(const std::string& file, bool loop = true);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    MusicState getMusicState() const;
    std::string getBackgroundMusicFile() const;
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const;

    // An id for the sound (never 0), or 0 when nothing plays.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.f, float pan = 0.f,
                        float gain = 1.f);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);
    void setEffectsVolume(float volume);
    float getEffectsVolume() const;

    bool isEffectPlaying(unsigned id) const;
    bool isEffectPaused(unsigned id) const;
    // Sounds started and not yet ended or stopped, paused ones included.
    size_t getActiveEffectCount() const;
    // The resolved files of those sounds, oldest first.
    std::vector<std::string> getActiveEffectFiles() const;
    bool isEffectPreloaded(const std::string& file) const;
    // Called with the resolved file of every sound that starts (tools and tests follow what plays by it; short
    // sounds may have ended before anyone asks what plays). Null removes it.
    void setOnEffectStarted(std::function<void(const std::string& path)> hook);
    // Time passing: the backend's sounds that ended are forgotten.
    void update(float dt);

private:
    std::string soundPath(const std::string& file) const;
    struct Effect {
        int handle;
        std::string path;
        bool paused;
    };
    void pruneEnded();

    mutable std::recursive_mutex _lock;
    std::unique_ptr<AudioBackend> _backend;
    std::function<void(const std::string& path)> _onEffectStarted;
    std::string _musicFile;
    MusicState _musicState = MusicState::Stopped;
    float _musicVolume = 1.f, _effectsVolume = 1.f;
    unsigned _nextEffectId = 1;
    mutable std::map<unsigned, Effect> _effects;
    std::set<std::string> _preloaded;
    // Sound names found on disk -> their paths.
    mutable std::map<std::string, std::string> _soundPaths;
};

}  // namespace eng
