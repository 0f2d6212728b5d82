#include "eng/audio/AudioEngine.h"

#include <algorithm>

#include "render/AssetPath.h"

namespace eng {

static AudioEngine* instance = nullptr;
static std::mutex instanceLock;
// Never reset once set, so every later instance gets the null backend too.
static bool nullOnly = false;

AudioEngine* AudioEngine::getInstance() {
    std::lock_guard<std::mutex> guard(instanceLock);
    if (!instance) {
        std::unique_ptr<AudioBackend> backend = nullOnly ? nullptr : createMixerAudioBackend();
        // Without a mixer the null backend steps in, so callers get a working object either way.
        if (!backend) backend = createNullAudioBackend();
        instance = new AudioEngine(std::move(backend));
    }
    return instance;
}

// Pointers obtained earlier from getInstance() are invalid after this. The next getInstance()
// builds a new engine that has none of the old state.
void AudioEngine::end() {
    std::lock_guard<std::mutex> guard(instanceLock);
    delete instance;
    instance = nullptr;
}

void AudioEngine::useNullBackend() {
    std::lock_guard<std::mutex> guard(instanceLock);
    nullOnly = true;
    delete instance;
    instance = nullptr;
}

void AudioEngine::advance(float dt) {
    std::lock_guard<std::mutex> guard(instanceLock);
    if (instance) instance->update(dt);
}

void AudioEngine::setOnEffectStarted(std::function<void(const std::string& path)> hook) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    _onEffectStarted = std::move(hook);
}

void AudioEngine::update(float dt) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    _backend->update(dt);
    pruneEnded();
}

AudioEngine::AudioEngine(std::unique_ptr<AudioBackend> backend) : _backend(std::move(backend)) {
    if (!_backend) _backend = createNullAudioBackend();
}

// Stops everything while the backend still exists; members are destroyed only after this body.
AudioEngine::~AudioEngine() {
    stopAllEffects();
    stopBackgroundMusic();
}

// The caller must hold _lock, because the cache is written even from const methods.
std::string AudioEngine::soundPath(const std::string& file) const {
    // Sounds play again and again: each name is looked up on disk once.
    auto known = _soundPaths.find(file);
    if (known != _soundPaths.end()) return known->second;
    std::string path = assetpath::resolve(file);
    // A name that was not found is not remembered, so a file that turns up later is found on the
    // next call.
    if (!path.empty()) _soundPaths[file] = path;
    return path;
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    // Tracks stream from their file when played; checking that it exists is all a preload can do.
    (void)soundPath(file);
}

bool AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    std::string path = soundPath(file);
    if (path.empty() || !_backend->playMusic(path, loop)) {
        // A failed start also ends the track that was playing, so false always means that the
        // engine has no current music.
        _backend->stopMusic();
        _musicFile.clear();
        _musicState = MusicState::Stopped;
        return false;
    }
    _musicFile = file;
    _musicState = MusicState::Playing;
    return true;
}

void AudioEngine::pauseBackgroundMusic() {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    // Asks getMusicState() rather than the field, so a track that has already ended is not marked
    // as paused.
    if (getMusicState() != MusicState::Playing) return;
    _backend->pauseMusic();
    _musicState = MusicState::Paused;
}

void AudioEngine::resumeBackgroundMusic() {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (_musicState != MusicState::Paused) return;
    _backend->resumeMusic();
    _musicState = MusicState::Playing;
}

// The file name is kept, so getBackgroundMusicFile() still gives the last track after a stop.
void AudioEngine::stopBackgroundMusic() {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    _backend->stopMusic();
    _musicState = MusicState::Stopped;
}

AudioEngine::MusicState AudioEngine::getMusicState() const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    // Nothing updates _musicState when a track runs out, so the field may still say Playing; the
    // backend's answer overrules it.
    if (_musicState != MusicState::Stopped && !_backend->isMusicActive()) return MusicState::Stopped;
    return _musicState;
}

bool AudioEngine::isBackgroundMusicPlaying() const { return getMusicState() == MusicState::Playing; }

void AudioEngine::setBackgroundMusicVolume(float volume) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    _musicVolume = std::clamp(volume, 0.f, 1.f);
    _backend->setMusicVolume(_musicVolume);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    pruneEnded();
    std::string path = soundPath(file);
    if (path.empty()) return 0;
    int handle = _backend->playEffect(path, loop, std::max(0.01f, pitch), std::clamp(pan, -1.f, 1.f),
                                      std::clamp(gain, 0.f, 1.f));
    if (handle < 0) return 0;
    // A handle the backend gives out again belongs to the new sound from now on.
    for (auto it = _effects.begin(); it != _effects.end();)
        it = it->second.handle == handle ? _effects.erase(it) : std::next(it);
    unsigned id = _nextEffectId++;
    if (_nextEffectId == 0) _nextEffectId = 1;
    _effects[id] = {handle, path, false};
    if (_onEffectStarted) _onEffectStarted(path);
    return id;
}

void AudioEngine::pauseEffect(unsigned id) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    auto it = _effects.find(id);
    // Unknown ids, such as those of sounds already dropped, are ignored, and a second pause does
    // not reach the backend.
    if (it == _effects.end() || it->second.paused) return;
    _backend->pauseEffect(it->second.handle);
    it->second.paused = true;
}

void AudioEngine::resumeEffect(unsigned id) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    auto it = _effects.find(id);
    if (it == _effects.end() || !it->second.paused) return;
    _backend->resumeEffect(it->second.handle);
    it->second.paused = false;
}

void AudioEngine::stopEffect(unsigned id) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    auto it = _effects.find(id);
    if (it == _effects.end()) return;
    _backend->stopEffect(it->second.handle);
    _effects.erase(it);
}

void AudioEngine::pauseAllEffects() {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    // pauseEffect() takes the lock again, which the recursive mutex allows, and only changes the
    // flag, so the iteration stays valid.
    for (auto& entry : _effects) pauseEffect(entry.first);
}

void AudioEngine::resumeAllEffects() {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    for (auto& entry : _effects) resumeEffect(entry.first);
}

void AudioEngine::stopAllEffects() {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    for (auto& entry : _effects) _backend->stopEffect(entry.second.handle);
    _effects.clear();
}

void AudioEngine::preloadEffect(const std::string& file) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    std::string path = soundPath(file);
    // Recorded only if the backend accepted it, so isEffectPreloaded() does not report failed
    // attempts.
    if (!path.empty() && _backend->preloadEffect(path)) _preloaded.insert(path);
}

void AudioEngine::unloadEffect(const std::string& file) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    std::string path = soundPath(file);
    if (path.empty()) return;
    // Every sound playing from this file, paused ones included, is stopped and forgotten before
    // the backend unloads it.
    for (auto it = _effects.begin(); it != _effects.end();) {
        if (it->second.path == path) {
            _backend->stopEffect(it->second.handle);
            it = _effects.erase(it);
        } else {
            ++it;
        }
    }
    _backend->unloadEffect(path);
    _preloaded.erase(path);
}

void AudioEngine::setEffectsVolume(float volume) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    _effectsVolume = std::clamp(volume, 0.f, 1.f);
    _backend->setEffectsVolume(_effectsVolume);
}

std::string AudioEngine::getBackgroundMusicFile() const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return _musicFile;
}

float AudioEngine::getBackgroundMusicVolume() const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return _musicVolume;
}

float AudioEngine::getEffectsVolume() const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return _effectsVolume;
}

// The caller must hold _lock. Paused effects are kept without asking the backend, so that they can
// still be resumed by id.
void AudioEngine::pruneEnded() {
    for (auto it = _effects.begin(); it != _effects.end();)
        it = !it->second.paused && !_backend->isEffectActive(it->second.handle) ? _effects.erase(it) : std::next(it);
}

bool AudioEngine::isEffectPlaying(unsigned id) const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    auto it = _effects.find(id);
    return it != _effects.end() && !it->second.paused && _backend->isEffectActive(it->second.handle);
}

bool AudioEngine::isEffectPaused(unsigned id) const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    auto it = _effects.find(id);
    return it != _effects.end() && it->second.paused;
}

size_t AudioEngine::getActiveEffectCount() const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    size_t n = 0;
    // Counts without removing: of one paused, one active and one ended entry, the result is 2.
    for (auto& entry : _effects) n += entry.second.paused || _backend->isEffectActive(entry.second.handle) ? 1 : 0;
    return n;
}

// Gives resolved paths, not the names passed to playEffect(), and a file that plays twice is
// listed twice.
std::vector<std::string> AudioEngine::getActiveEffectFiles() const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    std::vector<std::string> files;
    for (auto& entry : _effects)
        if (entry.second.paused || _backend->isEffectActive(entry.second.handle)) files.push_back(entry.second.path);
    return files;
}

bool AudioEngine::isEffectPreloaded(const std::string& file) const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    // _preloaded holds resolved paths, so different names that lead to the same file give the same
    // answer.
    std::string path = soundPath(file);
    return !path.empty() && _preloaded.count(path) != 0;
}

}  // namespace eng
