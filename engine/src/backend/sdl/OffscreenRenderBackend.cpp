#include "eng/render/OffscreenRenderBackend.h"

#include <algorithm>
#include <cstring>

#include "backend/sdl/SdlGeometry.h"
#include "backend/sdl/SoftwareBlend.h"
#include "render/ImageCodec.h"

namespace eng {

struct OffscreenRenderBackend::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlGeometry> geometry;
    // The pairs SDL's software renderer has no mode for; made on the first such draw (it holds a surface of the
    // target's size).
    std::unique_ptr<SoftwareBlend> blender;
    bool scissored = false;
    Rect scissor;

    void open(int width, int height) {
        close();
        scissored = false;
        surface =
            SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_RGBA32);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
        if (renderer) geometry = std::make_unique<SdlGeometry>(renderer);
    }
    void close() {
        blender.reset();
        geometry.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        renderer = nullptr;
        surface = nullptr;
    }
    ~Impl() { close(); }
};

OffscreenRenderBackend::OffscreenRenderBackend(int width, int height) : _impl(std::make_unique<Impl>()) {
    resize(width, height);
}

OffscreenRenderBackend::~OffscreenRenderBackend() = default;

bool OffscreenRenderBackend::isValid() const { return _impl->geometry != nullptr; }

void OffscreenRenderBackend::resize(int width, int height) {
    _impl->open(width, height);
    // The height is clamped as in open, so the view matches a surface that was raised to one
    // pixel.
    setViewTransform(pixelView(static_cast<float>(std::max(1, height))));
}

Size OffscreenRenderBackend::getTargetSize() const {
    if (!_impl->surface) return {};
    return {static_cast<float>(_impl->surface->w), static_cast<float>(_impl->surface->h)};
}

void OffscreenRenderBackend::beginFrame(const Color4B& c) {
    // For example, red 200 at alpha 128 is cleared to 200 * 128 / 255 = 100.
    resetCounters();
    // The surface holds premultiplied colour: SDL's blending onto a transparent target yields exactly that.
    if (_impl->geometry)
        _impl->geometry->clear({static_cast<uint8_t>(c.r * c.a / 255), static_cast<uint8_t>(c.g * c.a / 255),
                                static_cast<uint8_t>(c.b * c.a / 255), c.a});
}

void OffscreenRenderBackend::drawTriangles(Texture2D* texture, const BlendFunc& blend, GrayMode gray,
                                           const Vertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                                           uint32_t indexCount) {
    countDraw(vertexCount);
    if (!_impl->geometry) return;
    if (!SdlGeometry::closestMode(blend).exact && !_impl->blender) {
        _impl->blender = std::make_unique<SoftwareBlend>(_impl->surface);
        if (_impl->blender->isValid())
            _impl->blender->setScissor(_impl->scissored ? &_impl->scissor : nullptr, getViewTransform());
    }
    // Without room for the blender, the closest fixed mode.
    if (SdlGeometry::closestMode(blend).exact || !_impl->blender->isValid()) {
        _impl->geometry->draw(texture, blend, gray, vertices, vertexCount, indices, indexCount, getViewTransform());
        return;
    }
    SDL_RenderFlush(_impl->renderer);  // what it drew so far is what the pair blends over
    _impl->blender->draw(texture, blend, gray, vertices, indices, indexCount, getViewTransform());
}

void OffscreenRenderBackend::setScissor(const Rect* rect) {
    if (!_impl->geometry) return;
    _impl->geometry->setScissor(rect, getViewTransform());
    _impl->scissored = rect != nullptr;
    if (rect) _impl->scissor = *rect;
    if (_impl->blender && _impl->blender->isValid()) _impl->blender->setScissor(rect, getViewTransform());
}

Color4B OffscreenRenderBackend::getPixel(int x, int y) const {
    SDL_Surface* s = _impl->surface;
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 0};
    // Rows lie pitch bytes apart, which can be more than w * 4. RGBA32 keeps the bytes in the
    // order r, g, b, a whatever the machine's byte order.
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::vector<uint8_t> OffscreenRenderBackend::copyPixels() const {
    SDL_Surface* s = _impl->surface;
    if (!s) return {};
    std::vector<uint8_t> out(static_cast<size_t>(s->w) * s->h * 4);
    // Copying row by row drops any padding, so a 3 by 2 surface gives exactly 24 bytes.
    for (int y = 0; y < s->h; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * s->w * 4,
                    static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    return out;
}

bool OffscreenRenderBackend::loadPixels(const std::vector<uint8_t>& rgba) {
    SDL_Surface* s = _impl->surface;
    // The buffer must fit the current size exactly, as one from copyPixels does until a resize;
    // otherwise the surface is left untouched.
    if (!s || rgba.size() != static_cast<size_t>(s->w) * s->h * 4) return false;
    resetCounters();
    SDL_RenderSetClipRect(_impl->renderer, nullptr);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    rgba.data() + static_cast<size_t>(y) * s->w * 4, static_cast<size_t>(s->w) * 4);
    return true;
}

bool OffscreenRenderBackend::saveToFile(const std::string& path) const {
    SDL_Surface* s = _impl->surface;
    if (!s) return false;
    Image image{s->w, s->h, copyPixels()};
    return imagecodec::encodeFile(path, image);
}

}  // namespace eng
