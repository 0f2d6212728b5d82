/*
 * Keeps textures by key, which for files is the resolved path, and loads pictures either at once
 * or through a worker thread. An asynchronous request gets a ticket: its callback waits in
 * _callbacks while the worker decodes the file, and the result returns through the main thread
 * queue to complete, which makes the texture and calls back. The worker touches only _requests and
 * _stopping, both under _lock; the maps have no lock and must be used from the main thread alone.
 */
#include "eng/scene/TextureCache.h"

#include <vector>

#include "eng/base/MainThreadQueue.h"
#include "render/AssetPath.h"
#include "render/ImageCodec.h"

namespace eng {

static TextureCache* instance = nullptr;

TextureCache* TextureCache::getInstance() {
    if (!instance) instance = new TextureCache();
    return instance;
}

void TextureCache::destroyInstance() {
    delete instance;
    instance = nullptr;
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> guard(_lock);
        _stopping = true;
        _requests.clear();
    }
    _wake.notify_all();
    // Joined while the members still exist, since the loop uses them until it returns. Requests
    // not yet begun are dropped, and their callbacks do not run.
    if (_worker.joinable()) _worker.join();
}

Texture2D* TextureCache::addImage(const std::string& path) {
    // A picture already loaded under this name needs no look-up on disk.
    auto known = _textures.find(path);
    if (known == _textures.end()) {
        auto named = _names.find(path);
        if (named != _names.end()) known = _textures.find(named->second);
    }
    if (known != _textures.end()) return known->second.get();
    std::string key = assetpath::resolve(path);
    if (key.empty()) return nullptr;
    Texture2D* texture = getTextureForKey(key);
    if (!texture) {
        RefPtr<Texture2D> made(Texture2D::createWithFile(key));
        if (!made) return nullptr;
        _textures[key] = made;
        texture = made.get();
    }
    // Remembers the spelling asked for, so that next time it leads to the key without a disk
    // look-up. A name left over from a removed texture misses above and is resolved again.
    if (path != key) _names[path] = key;
    return texture;
}

Texture2D* TextureCache::addImage(Texture2D* texture, const std::string& key) {
    if (!texture || key.empty()) return nullptr;
    _textures[key] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, std::function<void(Texture2D*)> done) {
    std::string key = assetpath::resolve(path);
    uint64_t ticket = _nextTicket++;
    // An unresolved path is kept as asked, so unbindImageAsync can still find the entry.
    _callbacks[ticket] = {key.empty() ? path : key, std::move(done)};
    {
        std::lock_guard<std::mutex> guard(_lock);
        // Already cached or missing files still go through the worker, so completions keep request order.
        _requests.push_back({ticket, key.empty() || getTextureForKey(key) ? std::string() : key});
        if (!_worker.joinable()) _worker = std::thread(&TextureCache::workerLoop, this);
    }
    _wake.notify_one();
}

void TextureCache::workerLoop() {
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> guard(_lock);
            _wake.wait(guard, [this] { return _stopping || !_requests.empty(); });
            if (_stopping) return;
            request = std::move(_requests.front());
            _requests.pop_front();
        }
        auto image = std::make_shared<Image>();
        // Runs without the lock, so a long decode does not hold up addImageAsync.
        bool decoded = !request.key.empty() && imagecodec::decodeFile(request.key, *image);
        if (!decoded) image.reset();
        uint64_t ticket = request.ticket;
        MainThreadQueue::getInstance()->push([this, ticket, image] {
            if (instance != this) return;  // the cache was destroyed meanwhile
            complete(ticket, image.get());
        });
    }
}

void TextureCache::complete(uint64_t ticket, Image* image) {
    auto it = _callbacks.find(ticket);
    std::string key;
    std::function<void(Texture2D*)> done;
    if (it != _callbacks.end()) {
        key = it->second.first;
        done = std::move(it->second.second);
        // Erased before the callback runs, so the callback may itself start or unbind requests.
        _callbacks.erase(it);
    }
    Texture2D* texture = key.empty() ? nullptr : getTextureForKey(key);
    // A second request for the same file finds the texture the first one made, and its own decoded
    // image is thrown away.
    if (!texture && image) {
        auto* made = new Texture2D();
        // The last argument is true because the decoder's pixels are already multiplied by alpha.
        if (made->initWithPixels(image->rgba.data(), image->width, image->height, true)) {
            made->setPath(key);
            if (!key.empty()) _textures[key] = made;
            texture = made;
        }
        made->autorelease();
    }
    if (done) done(texture);
}

void TextureCache::unbindImageAsync(const std::string& path) {
    std::string key = assetpath::resolve(path);
    // Only the callback is dropped; the picture is still decoded and put in the cache.
    for (auto& entry : _callbacks)
        if (entry.second.first == path || (!key.empty() && entry.second.first == key)) entry.second.second = nullptr;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second.get();
    std::string resolved = assetpath::resolve(key);
    if (resolved.empty() || resolved == key) return nullptr;
    it = _textures.find(resolved);
    return it == _textures.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (_textures.erase(key) == 0) {
        std::string resolved = assetpath::resolve(key);
        if (!resolved.empty()) _textures.erase(resolved);
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the cache's own reference, so nobody else holds the texture.
        if (it->second->getReferenceCount() == 1)
            it = _textures.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() {
    // Requests still under way are untouched and add their textures when they complete.
    _textures.clear();
    _names.clear();
}

}  // namespace eng
