/*
 * Shows cached pictures on sprites and fetches missing or outdated ones. A request first tries the
 * storage; otherwise it joins or opens an entry in the pending table, which collects the waiting
 * sprites while the HTTP request runs. The reply is checked, saved to storage, decoded
 * asynchronously and then set on each sprite that still wants it. The table owns one reference to
 * each entry, and each entry owns one to each of its sprites, so removing an entry must go with a
 * release.
 */
#include "net/ImageDownloader.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "data/Obj.h"
#include "data/Storage.h"
#include "data/entry.h"
#include "eng/net/HttpClient.h"
#include "eng/net/HttpRequest.h"
#include "eng/net/HttpResponse.h"
#include "eng/scene/TextureCache.h"
#include "net/ImageSprite.h"

ImageDownloader::ImageInfo::ImageInfo(long long id, long long version, std::string url)
    : _id(id), _version(version), _url(std::move(url)) {}

ImageDownloader::ImageInfo::~ImageInfo() {
    for (ImageSprite* sprite : _sprites) sprite->release();
}

void ImageDownloader::ImageInfo::markRequested() { _requestTime = entry::currentTime(); }

// The limit is exclusive: an entry exactly 10 s old still waits.
bool ImageDownloader::ImageInfo::isTimeOut() const { return entry::currentTime() - _requestTime > kTimeOut; }

// Adding a sprite twice would retain it twice, so the scan keeps one reference per sprite for the
// destructor to give back.
void ImageDownloader::ImageInfo::push(ImageSprite* sprite) {
    for (ImageSprite* waiting : _sprites)
        if (waiting == sprite) return;
    sprite->retain();
    _sprites.push_back(sprite);
}

ImageDownloader::ImageDownloader(Storage& storage) : _storage(storage) {}

// The request and decode callbacks capture this object, so both kinds are detached here before it
// goes away.
ImageDownloader::~ImageDownloader() {
    for (eng::HttpRequest* request : _inFlight) {
        eng::HttpClient::getInstance()->cancel(request);
        request->release();
    }
    for (auto& [id, info] : _pending) info->release();
    for (const std::string& path : _decoding) eng::TextureCache::getInstance()->unbindImageAsync(path);
}

// Spreads ids over two folder levels, both counted from 1. For id 25000000000, k is 2500000, so a
// is 2 + 1 = 3 and b is 500 + 1 = 501, giving "3/501/25000000000".
std::string ImageDownloader::imageUrl(const std::string& baseUrl, long long id) {
    long long k = id / 10000;
    long long a = static_cast<long long>(std::floor(static_cast<float>(k) / 1000000.f)) + 1;
    long long b = static_cast<long long>(std::floor(static_cast<float>(k % 1000000) / 1000.f)) + 1;
    return baseUrl + std::to_string(a) + "/" + std::to_string(b) + "/" + std::to_string(id);
}

// A null value gives id 0, which shows the fallback and starts no download.
void ImageDownloader::requestImage(ImageSprite* sprite, Obj* info, const std::string& fallbackImage) {
    long long id = info ? info->getInt64("id", 0) : 0;
    long long version = info ? info->getInt64("version", 0) : 0;
    requestImage(sprite, id, version, fallbackImage);
}

void ImageDownloader::requestImage(ImageSprite* sprite, long long id, long long version,
                                   const std::string& fallbackImage) {
    // Set before anything else, because onRecvResource compares it to tell whether a late picture
    // is still wanted.
    sprite->setResourceID(id);
    if (readSprite(sprite, id, version, fallbackImage)) return;
    downloadSprite(sprite, id, version, fallbackImage);
}

bool ImageDownloader::readSprite(ImageSprite* sprite, long long id, long long version,
                                 const std::string& fallbackImage) {
    if (id != 0 && _storage.hasFile(id)) {
        // The caller holds the sprite, so the cached picture goes on whatever its reference count.
        sprite->setImage(_storage.fullPath(id));
        // An outdated copy is already on the sprite at this point, yet false makes requestImage
        // fetch the newer one.
        return _storage.getVersion(id) == version;
    }
    if (!fallbackImage.empty()) sprite->setImage(fallbackImage);
    return false;
}

bool ImageDownloader::downloadSprite(ImageSprite* sprite, long long id, long long version, const std::string&) {
    if (id == 0) return false;
    // Expired entries of every id are swept here, before the lookup, so a request for an expired
    // id starts a new download instead of joining a dead one.
    for (auto it = _pending.begin(); it != _pending.end();) {
        if (it->second->isTimeOut()) {
            it->second->release();
            it = _pending.erase(it);
        } else {
            ++it;
        }
    }
    auto found = _pending.find(id);
    if (found != _pending.end()) {
        found->second->push(sprite);
        return true;
    }
    ImageInfo* info = new ImageInfo(id, version, imageUrl(getImageUrl(), id));
    info->push(sprite);
    // Stored before the request is sent, since onDownloaded discards a reply whose id has no
    // entry.
    _pending[id] = info;
    download(std::to_string(id), info->getUrl());
    info->markRequested();
    return true;
}

void ImageDownloader::download(const std::string& tag, const std::string& url) {
    eng::HttpRequest* request = eng::HttpRequest::create();
    request->setRequestType(eng::HttpRequest::Type::GET)->setUrl(url)->setTag(tag);
    request->setResponseCallback(
        [this](eng::HttpClient* client, eng::HttpResponse* response) { onImageDownloaded(client, response); });
    request->retain();
    _inFlight.insert(request);
    eng::HttpClient::getInstance()->send(request);
}

void ImageDownloader::onImageDownloaded(eng::HttpClient*, eng::HttpResponse* response) {
    if (!response) return;
    // The request is let go whatever the reply holds; the checks below decide only about the
    // picture. A rejected reply leaves its entry pending, so further requests for that id join it
    // until it expires.
    auto flight = _inFlight.find(response->getHttpRequest());
    if (flight != _inFlight.end()) {
        (*flight)->release();
        _inFlight.erase(flight);
    }
    const std::string& body = response->getResponseData();
    // The engine's success only says a whole answer came; an error page is no picture.
    if (!response->isSucceed() || response->getResponseCode() != 200 || body.size() <= kMinImageBytes) return;
    // Our own tags: the id in decimal.
    long long id = std::strtoll(response->getHttpRequest()->getTag().c_str(), nullptr, 10);
    onDownloaded(id, body.data(), static_cast<int>(body.size()));
}

void ImageDownloader::onDownloaded(long long id, const char* data, int length) {
    auto found = _pending.find(id);
    // The entry has expired and been swept, so nobody is waiting under this id.
    if (found == _pending.end()) return;
    // Only PNG and JPEG, known by their bytes; anything else is treated like an error page and stays pending.
    if (!eng::Texture2D::isPictureFormat(data, static_cast<size_t>(length))) {
        std::fprintf(stderr, "images: the reply for %lld is no PNG or JPEG picture; dropped\n", id);
        return;
    }
    // This extra reference, also captured by the decode callback, keeps the entry and its sprites
    // alive even if the table drops it meanwhile.
    eng::RefPtr<ImageInfo> info = found->second;
    std::string path = _storage.saveFile(id, reinterpret_cast<const unsigned char*>(data), length, info->getVersion());
    if (path.empty()) {
        // With the entry gone, the next request for this id can start a download without waiting
        // for the timeout.
        _pending.erase(found);
        info->release();
        return;
    }
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    // The path may still be bound to the texture of an older version, which the cache could
    // otherwise hand back instead of the new file.
    textures->removeTextureForKey(path);
    _decoding.insert(path);
    // Decoded on the cache's worker; the sprites get the picture once it is a texture.
    textures->addImageAsync(path, [this, id, info, path](eng::Texture2D* texture) {
        _decoding.erase(path);
        auto pending = _pending.find(id);
        // During the decode the entry may have expired and been replaced by a newer one for the
        // same id. Comparing pointers keeps this callback from removing and releasing that newer
        // entry.
        bool current = pending != _pending.end() && pending->second == info.get();
        if (!texture) {
            std::fprintf(stderr, "images: the picture for %lld does not decode; dropped\n", id);
            // Otherwise readSprite would find the broken file and take it for a valid cached
            // picture.
            _storage.deleteFile(id);
            return;
        }
        if (current) {
            _pending.erase(pending);
            info->release();
        }
        // Includes sprites that joined during the decode, as the entry stayed in the table until
        // now.
        for (ImageSprite* sprite : info->getSprites()) onRecvResource(sprite, id, path);
    });
}

// If a sprite asked for id 5 and was then reused for id 7, the picture for 5 is skipped here.
void ImageDownloader::onRecvResource(ImageSprite* sprite, long long id, const std::string& path) {
    // A sprite that nothing but this downloader holds any more is shown nowhere.
    if (sprite->getReferenceCount() > 1 && sprite->getResourceID() == id) sprite->setImage(path);
}
