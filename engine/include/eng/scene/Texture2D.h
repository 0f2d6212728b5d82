// A picture held in memory as premultiplied RGBA pixels (row 0 at the top), made from a file, encoded bytes
// or raw pixels. Backends upload it on first use and again after every change (the version counts changes).
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eng/base/Ref.h"
#include "eng/base/Types.h"

namespace eng {

class Texture2D : public Ref {
public:
    // What a backend keeps for a texture (its GPU or surface copy); dropped with the texture.
    struct BackendData {
        virtual ~BackendData() = default;
        // True once the backend that made it is gone; such data is pruned.
        virtual bool expired() const = 0;
    };

    // True for PNG or JPEG bytes, known by their signature: the only formats pictures are decoded from.
    static bool isPictureFormat(const void* data, size_t size);
    // Autoreleased, or null when the file cannot be read or decoded.
    static Texture2D* createWithFile(const std::string& path);
    // `rgba` is width * height * 4 bytes; `premultiplied` tells whether alpha is already multiplied in.
    static Texture2D* createWithPixels(const uint8_t* rgba, int width, int height, bool premultiplied);
    // The same, taking the pixels over instead of copying them.
    static Texture2D* createWithPixels(std::vector<uint8_t> rgba, int width, int height, bool premultiplied);

    bool initWithFile(const std::string& path);
    bool initWithEncodedData(const void* data, size_t size);
    bool initWithPixels(const uint8_t* rgba, int width, int height, bool premultiplied);
    bool initWithPixels(std::vector<uint8_t> rgba, int width, int height, bool premultiplied);
    // Replaces all pixels (premultiplied, same size) and bumps the version.
    void updatePixels(const uint8_t* rgba);

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    // In points: pixels divided by the Director's content scale factor.
    Size getContentSize() const;
    Size getContentSizeInPixels() const { return {static_cast<float>(_width), static_cast<float>(_height)}; }
    const std::vector<uint8_t>& getPixels() const { return _pixels; }
    Color4B getPixel(int x, int y) const;
    uint32_t getVersion() const { return _version; }
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }

    // Linear filtering (default) or nearest-pixel sampling when scaled.
    void setAntiAliasTexParameters() { _smooth = true; }
    void setAliasTexParameters() { _smooth = false; }
    bool isSmooth() const { return _smooth; }

    // Writes PNG, or JPEG for a .jpg/.jpeg name. False when the file cannot be written.
    bool saveToFile(const std::string& path) const;

    BackendData* getBackendData(uint64_t backendId) const;
    void setBackendData(uint64_t backendId, std::unique_ptr<BackendData> data);

    Texture2D() = default;

private:
    bool adopt(int width, int height, std::vector<uint8_t> pixels);

    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _pixels;
    uint32_t _version = 0;
    bool _smooth = true;
    std::string _path;
    std::vector<std::pair<uint64_t, std::unique_ptr<BackendData>>> _backendData;
};

}  // namespace eng
