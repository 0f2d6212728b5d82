// Puts server images (64-bit id and version) onto sprites: the cached copy at once, a download into the file
// cache when it is missing or outdated (PNG or JPEG only, decoded off the main thread), then every sprite
// still waiting for that id. Requests for one id
// share a download; an unanswered one expires after 10 s of game time. Main thread only.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "eng/base/Ref.h"

namespace eng {
class HttpClient;
class HttpRequest;
class HttpResponse;
}  // namespace eng

class ImageSprite;
class Obj;
class Storage;

class ImageDownloader {
public:
    // Bodies of this size or less are error pages, not pictures.
    static constexpr size_t kMinImageBytes = 512;

    class ImageInfo : public eng::Ref {
    public:
        static constexpr float kTimeOut = 10.f;

        ImageInfo(long long id, long long version, std::string url);
        ~ImageInfo() override;

        void markRequested();
        bool isTimeOut() const;
        // Retains the sprite once; a sprite already waiting is not added again.
        void push(ImageSprite* sprite);

        long long getID() const { return _id; }
        long long getVersion() const { return _version; }
        const std::string& getUrl() const { return _url; }
        const std::vector<ImageSprite*>& getSprites() const { return _sprites; }

    private:
        std::vector<ImageSprite*> _sprites;
        double _requestTime = 0.;
        long long _id;
        long long _version;
        std::string _url;
    };

    // The cache the downloads go to; it must outlive the downloader.
    explicit ImageDownloader(Storage& storage);
    // Forgets the downloads in flight: their answers never arrive.
    virtual ~ImageDownloader();
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

    virtual std::string getImageUrl() const { return _imageUrl; }
    virtual void setImageUrl(const std::string& url) { _imageUrl = url; }
    // The picture's address under `baseUrl`: id 123456789 gives baseUrl + "1/13/123456789".
    static std::string imageUrl(const std::string& baseUrl, long long id);

    // id and version from the value's "id" and "version" (0 without a value).
    void requestImage(ImageSprite* sprite, Obj* info, const std::string& fallbackImage);
    void requestImage(ImageSprite* sprite, long long id, long long version, const std::string& fallbackImage);
    // Shows what can be shown now; true when that is the cached picture of `version`.
    bool readSprite(ImageSprite* sprite, long long id, long long version, const std::string& fallbackImage);
    // Joins or starts the download of `id`; false for id 0.
    bool downloadSprite(ImageSprite* sprite, long long id, long long version, const std::string& fallbackImage);
    void download(const std::string& tag, const std::string& url);

    void onImageDownloaded(eng::HttpClient* client, eng::HttpResponse* response);
    void onDownloaded(long long id, const char* data, int length);
    void onRecvResource(ImageSprite* sprite, long long id, const std::string& path);

    bool isPending(long long id) const { return _pending.count(id) != 0; }

private:
    Storage& _storage;
    std::string _imageUrl;
    std::unordered_map<long long, ImageInfo*> _pending;
    // Requests in flight, retained so that they can be cancelled with the downloader.
    std::unordered_set<eng::HttpRequest*> _inFlight;
    // Saved pictures whose decode is under way.
    std::unordered_set<std::string> _decoding;
};
