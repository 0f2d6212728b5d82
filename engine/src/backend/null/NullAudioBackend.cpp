// The audio backend without a device: nothing is heard, sounds last until stopped.
#include <set>

#include "eng/audio/AudioBackend.h"

namespace eng {

namespace {

// Tracks only what callers can query: one flag for music, raised by playMusic and cleared by
// stopMusic, and a set of effect handles filled by playEffect and thinned by stopEffect. Paths,
// volumes and the loop argument are ignored. Pausing leaves this state alone, so a paused sound
// still counts as active.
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

    bool preloadEffect(const std::string&) override { return true; }
    void unloadEffect(const std::string&) override {}
    int playEffect(const std::string&, bool, float, float, float) override {
        // Handles count up from 0 and a stopped one is not given out again.
        int handle = _next++;
        _active.insert(handle);
        return handle;
    }
    void pauseEffect(int) override {}
    void resumeEffect(int) override {}
    void stopEffect(int handle) override { _active.erase(handle); }
    bool isEffectActive(int handle) const override { return _active.count(handle) != 0; }
    void setEffectsVolume(float) override {}

private:
    bool _musicActive = false;
    int _next = 0;
    std::set<int> _active;
};

}  // namespace

std::unique_ptr<AudioBackend> createNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

}  // namespace eng
