// The audio backend without a device: nothing is heard, and a sound ends after its length (read from the file,
// divided by its pitch) in the time the frames give; looping sounds and tracks last until stopped.
#include <climits>
#include <map>

#include "audio/SoundLength.h"
#include "eng/audio/AudioBackend.h"

namespace eng {

namespace {

class NullAudioBackend : public AudioBackend {
public:
    bool playMusic(const std::string&, bool) override {
        _musicActive = true;
        return true;
    }
    void pauseMusic() override {}
    void resumeMusic() override {}
    void stopMusic() override { _musicActive = false; }
    bool isMusicActive() const override { return _musicActive; }
    void setMusicVolume(float) override {}

    bool preloadEffect(const std::string& path) override {
        lengthOf(path);
        return true;
    }
    void unloadEffect(const std::string& path) override { _lengths.erase(path); }
    int playEffect(const std::string& path, bool loop, float pitch, float, float) override {
        int handle = _next;
        _next = _next == INT_MAX ? 0 : _next + 1;
        _active[handle] = {lengthOf(path) / pitch, loop, false};
        return handle;
    }
    void pauseEffect(int handle) override { setPaused(handle, true); }
    void resumeEffect(int handle) override { setPaused(handle, false); }
    void stopEffect(int handle) override { _active.erase(handle); }
    bool isEffectActive(int handle) const override { return _active.count(handle) != 0; }
    void setEffectsVolume(float) override {}

    void update(float dt) override {
        if (!(dt > 0.f)) return;
        for (auto it = _active.begin(); it != _active.end();) {
            Effect& effect = it->second;
            if (!effect.loop && !effect.paused) effect.left -= dt;
            it = !effect.loop && effect.left <= 0.0 ? _active.erase(it) : std::next(it);
        }
    }

private:
    struct Effect {
        double left;
        bool loop;
        bool paused;
    };

    double lengthOf(const std::string& path) {
        auto known = _lengths.find(path);
        if (known != _lengths.end()) return known->second;
        return _lengths[path] = sound::lengthSeconds(path);
    }
    void setPaused(int handle, bool paused) {
        auto it = _active.find(handle);
        if (it != _active.end()) it->second.paused = paused;
    }

    bool _musicActive = false;
    int _next = 0;
    std::map<int, Effect> _active;
    std::map<std::string, double> _lengths;
};

}  // namespace

std::unique_ptr<AudioBackend> createNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

}  // namespace eng
