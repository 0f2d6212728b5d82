/*
 * Holds a picture in memory as RGBA bytes, four to a pixel, with colours normally multiplied by
 * alpha. Files, encoded data and raw pixels all end in adopt, which takes over size and bytes
 * together; it and updatePixels raise _version, so a changed number marks new pixels. Each
 * rendering backend can hang its own data on the texture under its id.
 */
#include "eng/scene/Texture2D.h"

#include <algorithm>

#include "eng/base/Director.h"
#include "render/ImageCodec.h"

namespace eng {

namespace {

bool fitsATexture(int width, int height) { return width > 0 && height > 0 && width <= 16384 && height <= 16384; }

}  // namespace

bool Texture2D::isPictureFormat(const void* data, size_t size) {
    return imagecodec::formatOf(data, size) != imagecodec::Format::None;
}

Texture2D* Texture2D::createWithFile(const std::string& path) {
    auto* t = new Texture2D();
    return created(t, t->initWithFile(path));
}

Texture2D* Texture2D::createWithPixels(const uint8_t* rgba, int width, int height, bool premultiplied) {
    auto* t = new Texture2D();
    return created(t, t->initWithPixels(rgba, width, height, premultiplied));
}

Texture2D* Texture2D::createWithPixels(std::vector<uint8_t> rgba, int width, int height, bool premultiplied) {
    auto* t = new Texture2D();
    return created(t, t->initWithPixels(std::move(rgba), width, height, premultiplied));
}

bool Texture2D::adopt(int width, int height, std::vector<uint8_t> pixels) {
    _width = width;
    _height = height;
    _pixels = std::move(pixels);
    ++_version;
    return true;
}

bool Texture2D::initWithFile(const std::string& path) {
    Image image;
    if (!imagecodec::decodeFile(path, image)) return false;
    // Set only after decoding succeeded, so a failed load leaves the object as it was.
    _path = path;
    return adopt(image.width, image.height, std::move(image.rgba));
}

bool Texture2D::initWithEncodedData(const void* data, size_t size) {
    Image image;
    if (!imagecodec::decodeMemory(data, size, image)) return false;
    return adopt(image.width, image.height, std::move(image.rgba));
}

bool Texture2D::initWithPixels(const uint8_t* rgba, int width, int height, bool premultiplied) {
    // The pointer must lead to width * height * 4 readable bytes; unlike in the vector form, the
    // length cannot be checked.
    if (!rgba || !fitsATexture(width, height)) return false;
    return initWithPixels(std::vector<uint8_t>(rgba, rgba + static_cast<size_t>(width) * height * 4), width, height,
                          premultiplied);
}

bool Texture2D::initWithPixels(std::vector<uint8_t> rgba, int width, int height, bool premultiplied) {
    if (!fitsATexture(width, height) || rgba.size() != static_cast<size_t>(width) * height * 4) return false;
    if (!premultiplied) imagecodec::premultiply(rgba);
    return adopt(width, height, std::move(rgba));
}

void Texture2D::updatePixels(const uint8_t* rgba) {
    if (!rgba || _pixels.empty()) return;
    // Copies as many bytes as the texture holds, so the caller's buffer must be that long. The
    // size stays the same, and nothing is multiplied by alpha here.
    std::copy(rgba, rgba + _pixels.size(), _pixels.begin());
    ++_version;
}

Size Texture2D::getContentSize() const {
    float scale = Director::getInstance()->getContentScaleFactor();
    // Written so that zero, negative and not-a-number scales all become 1.
    if (!(scale > 0.f)) scale = 1.f;
    return {_width / scale, _height / scale};
}

Color4B Texture2D::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {0, 0, 0, 0};
    // Rows follow one another without gaps: in a picture 10 wide, pixel 3,2 starts at (2 * 10 + 3)
    // * 4 = 92.
    const uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool Texture2D::saveToFile(const std::string& path) const {
    Image image{_width, _height, _pixels};
    return imagecodec::encodeFile(path, image);
}

Texture2D::BackendData* Texture2D::getBackendData(uint64_t backendId) const {
    for (auto& entry : _backendData)
        if (entry.first == backendId) return entry.second.get();
    return nullptr;
}

void Texture2D::setBackendData(uint64_t backendId, std::unique_ptr<BackendData> data) {
    // Replaces this backend's entry and also sweeps out expired data of others, so pointers got
    // earlier from getBackendData may be dead afterwards. Null data only removes.
    _backendData.erase(std::remove_if(_backendData.begin(), _backendData.end(),
                                      [&](const auto& e) { return e.first == backendId || e.second->expired(); }),
                       _backendData.end());
    if (data) _backendData.emplace_back(backendId, std::move(data));
}

}  // namespace eng
