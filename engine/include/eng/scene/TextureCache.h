// Textures by file, loaded once and shared. addImageAsync decodes on a worker thread and completes on the main
// thread through the MainThreadQueue, in request order. All calls from the main thread only.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "eng/base/Ref.h"
#include "eng/scene/Texture2D.h"

namespace eng {

struct Image;

class TextureCache {
public:
    static TextureCache* getInstance();
    // Stops the worker and drops every texture (at shutdown).
    static void destroyInstance();

    // The texture of a file, loaded now when not yet cached; null when missing or undecodable.
    Texture2D* addImage(const std::string& path);
    // Adds a texture made elsewhere under `key` (replacing any texture with that key).
    Texture2D* addImage(Texture2D* texture, const std::string& key);
    // `done` receives the texture, or null on failure, on the main thread at a later frame.
    void addImageAsync(const std::string& path, std::function<void(Texture2D*)> done);
    // Forgets the pending completions of that file (the texture is still cached when it arrives).
    void unbindImageAsync(const std::string& path);
    // Asynchronous loads whose completion is still awaited.
    size_t getPendingAsyncCount() const { return _callbacks.size(); }

    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    // Drops the textures only the cache still holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return _textures.size(); }

private:
    struct Request {
        uint64_t ticket;
        std::string key;  // resolved path
    };

    TextureCache();
    ~TextureCache();
    void workerLoop();
    void complete(uint64_t ticket, Image* image);

    std::unordered_map<std::string, RefPtr<Texture2D>> _textures;
    // Names addImage was given -> the resolved path they were loaded under.
    std::unordered_map<std::string, std::string> _names;
    std::unordered_map<uint64_t, std::pair<std::string, std::function<void(Texture2D*)>>> _callbacks;
    uint64_t _nextTicket = 1;

    std::mutex _lock;
    std::condition_variable _wake;
    std::deque<Request> _requests;
    bool _stopping = false;
    std::thread _worker;
};

}  // namespace eng
