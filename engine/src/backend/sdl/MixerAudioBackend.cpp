// The SDL_mixer audio backend: music streamed from its file, effects loaded once as chunks, one mixer channel
// per playing effect. SDL_mixer has no pitch control, so pitch is not applied.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <vector>

#include "eng/audio/AudioBackend.h"

namespace eng {

namespace {

// Plays music and effects through SDL_mixer. The factory at the end brings up SDL audio and opens
// the mixer before it builds the object, whose destructor shuts both down. An effect goes from the
// chunk cache to a free channel, and that channel's number is the handle for later pause, stop and
// query calls. Volumes are kept as fractions and scaled to SDL_mixer's range when applied.
constexpr int kChannels = 32;

class MixerAudioBackend : public AudioBackend {
public:
    ~MixerAudioBackend() override {
        // Playback stops before the music and chunks are freed, and both are freed before the
        // device closes, because SDL_mixer reads from them while it mixes.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (_music) Mix_FreeMusic(_music);
        for (auto& entry : _chunks) Mix_FreeChunk(entry.second);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool playMusic(const std::string& path, bool loop) override {
        Mix_HaltMusic();
        if (_music) Mix_FreeMusic(_music);
        _music = Mix_LoadMUS(path.c_str());
        if (!_music) return false;
        Mix_VolumeMusic(static_cast<int>(_musicVolume * MIX_MAX_VOLUME));
        return Mix_PlayMusic(_music, loop ? -1 : 1) == 0;
    }
    void pauseMusic() override { Mix_PauseMusic(); }
    void resumeMusic() override { Mix_ResumeMusic(); }
    void stopMusic() override { Mix_HaltMusic(); }
    bool isMusicActive() const override { return Mix_PlayingMusic() != 0; }
    void setMusicVolume(float volume) override {
        _musicVolume = volume;
        Mix_VolumeMusic(static_cast<int>(volume * MIX_MAX_VOLUME));
    }

    bool preloadEffect(const std::string& path) override { return chunk(path) != nullptr; }
    void unloadEffect(const std::string& path) override {
        auto it = _chunks.find(path);
        if (it == _chunks.end()) return;
        // Channels that use this chunk are halted first, so none goes on reading samples that are
        // freed below.
        for (int ch = 0; ch < kChannels; ++ch)
            if (Mix_GetChunk(ch) == it->second) Mix_HaltChannel(ch);
        Mix_FreeChunk(it->second);
        _chunks.erase(it);
    }
    int playEffect(const std::string& path, bool loop, float, float pan, float gain) override {
        Mix_Chunk* c = chunk(path);
        if (!c) return -1;
        // With -1 SDL_mixer picks a free channel; when every channel is busy it fails, and the
        // caller gets -1 just as for a file that does not load.
        int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
        if (ch < 0) return -1;
        _gain[ch] = gain;
        Mix_Volume(ch, static_cast<int>(gain * _effectsVolume * MIX_MAX_VOLUME));
        // Pan runs from -1 to 1: -1 gives right 0 and left 255, 0 gives 127 and 128, and 1 gives
        // 255 and 0.
        auto right = static_cast<Uint8>(std::clamp((pan + 1.f) * 127.5f, 0.f, 255.f));
        Mix_SetPanning(ch, static_cast<Uint8>(255 - right), right);
        return ch;
    }
    void pauseEffect(int handle) override { Mix_Pause(handle); }
    void resumeEffect(int handle) override { Mix_Resume(handle); }
    void stopEffect(int handle) override { Mix_HaltChannel(handle); }
    bool isEffectActive(int handle) const override { return handle >= 0 && Mix_Playing(handle) != 0; }
    void setEffectsVolume(float volume) override {
        _effectsVolume = volume;
        // Each channel's own gain is remembered so the overall volume can change mid-sound: gain
        // 0.5 at volume 0.5 gives 0.25 * 128 = 32.
        for (int ch = 0; ch < kChannels; ++ch) Mix_Volume(ch, static_cast<int>(_gain[ch] * volume * MIX_MAX_VOLUME));
    }

private:
    Mix_Chunk* chunk(const std::string& path) {
        auto it = _chunks.find(path);
        if (it != _chunks.end()) return it->second;
        Mix_Chunk* c = Mix_LoadWAV(path.c_str());
        if (c) _chunks[path] = c;
        return c;
    }

    Mix_Music* _music = nullptr;
    std::map<std::string, Mix_Chunk*> _chunks;
    float _musicVolume = 1.f, _effectsVolume = 1.f;
    std::vector<float> _gain = std::vector<float>(kChannels, 1.f);
};

}  // namespace

std::unique_ptr<AudioBackend> createMixerAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // _gain has one entry per channel, so the mixer must not hand out a channel number of
    // kChannels or more.
    Mix_AllocateChannels(kChannels);
    return std::make_unique<MixerAudioBackend>();
}

}  // namespace eng
