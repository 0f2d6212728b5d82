#include "backend/sdl/SdlGeometry.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "eng/scene/Texture2D.h"
#include "render/ImageCodec.h"

namespace eng {

namespace {

std::atomic<uint64_t> nextId{1};

struct SdlTextureData : Texture2D::BackendData {
    std::weak_ptr<int> alive;
    SDL_Texture* texture[2] = {nullptr, nullptr};  // normal, grey
    uint32_t version[2] = {0, 0};

    ~SdlTextureData() override {
        if (alive.expired()) return;  // the renderer went first and freed its textures
        for (SDL_Texture* t : texture)
            if (t) SDL_DestroyTexture(t);
    }
    bool expired() const override { return alive.expired(); }
};

std::vector<uint8_t> straightPixels(const Texture2D& texture, bool gray) {
    std::vector<uint8_t> px = texture.getPixels();
    if (gray) {
        for (size_t i = 0; i + 3 < px.size(); i += 4) {
            auto l = static_cast<uint8_t>((px[i] * 77 + px[i + 1] * 150 + px[i + 2] * 29) >> 8);
            px[i] = px[i + 1] = px[i + 2] = l;
        }
    }
    imagecodec::unpremultiply(px);
    return px;
}

SDL_BlendFactor toSdl(BlendFactor factor) {
    switch (factor) {
        case BlendFactor::Zero:
            return SDL_BLENDFACTOR_ZERO;
        case BlendFactor::One:
            return SDL_BLENDFACTOR_ONE;
        case BlendFactor::SrcAlpha:
            return SDL_BLENDFACTOR_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor:
            return SDL_BLENDFACTOR_DST_COLOR;
        case BlendFactor::OneMinusSrcColor:
            return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcColor:
            return SDL_BLENDFACTOR_SRC_COLOR;
        case BlendFactor::DstAlpha:
            return SDL_BLENDFACTOR_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
        case BlendFactor::OneMinusDstColor:
            return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
    }
    return SDL_BLENDFACTOR_ONE;
}

// The pair as the renderer computes it from straight-alpha texels: a source factor of One over premultiplied
// colour is SrcAlpha over straight colour.
SDL_BlendMode customMode(const BlendFunc& blend) {
    SDL_BlendFactor src = blend.src == BlendFactor::One ? SDL_BLENDFACTOR_SRC_ALPHA : toSdl(blend.src);
    return SDL_ComposeCustomBlendMode(src, toSdl(blend.dst), SDL_BLENDOPERATION_ADD, toSdl(blend.src), toSdl(blend.dst),
                                      SDL_BLENDOPERATION_ADD);
}

}  // namespace

SdlGeometry::Mode SdlGeometry::closestMode(const BlendFunc& blend) {
    using F = BlendFactor;
    const bool alphaSource = blend.src == F::One || blend.src == F::SrcAlpha;
    // Whatever keeps the destination whole (or screens it) brightens: additive.
    if (blend.dst == F::One || blend.dst == F::OneMinusSrcColor)
        return {SDL_BLENDMODE_ADD, alphaSource && blend.dst == F::One};
    // Whatever scales the destination by the source colour darkens: modulate, or multiply over the alpha.
    if (blend.src == F::DstColor || blend.dst == F::SrcColor) {
        if (blend.dst == F::OneMinusSrcAlpha) return {SDL_BLENDMODE_MUL, blend.src == F::DstColor};
        return {SDL_BLENDMODE_MOD, (blend.src == F::DstColor && blend.dst == F::Zero) ||
                                       (blend.src == F::Zero && blend.dst == F::SrcColor)};
    }
    // Whatever drops the destination replaces it; a pair that draws nothing at all is drawn as normal.
    if (blend.dst == F::Zero && blend.src != F::Zero) return {SDL_BLENDMODE_NONE, blend.src == F::One};
    return {SDL_BLENDMODE_BLEND, alphaSource && blend.dst == F::OneMinusSrcAlpha};
}

SdlGeometry::SdlGeometry(SDL_Renderer* renderer)
    : _renderer(renderer), _id(nextId++), _alive(std::make_shared<int>(0)) {
    SDL_RendererInfo info{};
    _software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlGeometry::~SdlGeometry() = default;

void SdlGeometry::clear(const Color4B& c) {
    _clippedAway = false;
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(_renderer);
}

SDL_Texture* SdlGeometry::textureFor(Texture2D* texture, bool gray) {
    auto* data = static_cast<SdlTextureData*>(texture->getBackendData(_id));
    if (!data) {
        auto fresh = std::make_unique<SdlTextureData>();
        fresh->alive = _alive;
        data = fresh.get();
        texture->setBackendData(_id, std::move(fresh));
    }
    int slot = gray ? 1 : 0;
    SDL_Texture*& t = data->texture[slot];
    if (t && data->version[slot] == texture->getVersion()) {
        SDL_SetTextureScaleMode(t, texture->isSmooth() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        return t;
    }
    int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    if (w <= 0 || h <= 0) return nullptr;
    if (t) {
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        if (tw != w || th != h) {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
    }
    if (!t) t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    std::vector<uint8_t> px = straightPixels(*texture, gray);
    SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
    SDL_SetTextureScaleMode(t, texture->isSmooth() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    data->version[slot] = texture->getVersion();
    return t;
}

bool SdlGeometry::draw(Texture2D* texture, const BlendFunc& blend, GrayMode gray, const Vertex* vertices,
                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                       const AffineTransform& view) {
    if (_clippedAway || vertexCount == 0 || indexCount == 0) return false;
    SDL_Texture* sdlTexture = nullptr;
    if (texture) {
        sdlTexture = textureFor(texture, gray == GrayMode::On);
        if (!sdlTexture) return false;
    }
    bool premultipliedColors = blend.src == BlendFactor::One;
    _scratch.resize(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        SDL_Vertex& out = _scratch[i];
        Vec2 p = view.apply(v.position);
        out.position = {p.x, p.y};
        Color4B c = v.color;
        if (premultipliedColors && c.a != 255) {
            if (c.a == 0) {
                c = {0, 0, 0, 0};
            } else {
                c.r = static_cast<uint8_t>(std::min(255, c.r * 255 / c.a));
                c.g = static_cast<uint8_t>(std::min(255, c.g * 255 / c.a));
                c.b = static_cast<uint8_t>(std::min(255, c.b * 255 / c.a));
            }
        }
        if (gray == GrayMode::On) {  // grey of texture times tint: both go grey
            auto l = static_cast<uint8_t>((c.r * 77 + c.g * 150 + c.b * 29) >> 8);
            c.r = c.g = c.b = l;
        }
        out.color = {c.r, c.g, c.b, c.a};
        out.tex_coord = {v.texCoord.x, v.texCoord.y};
    }
    const int* split = nullptr;
    if (sdlTexture && _software) {
        float texW = static_cast<float>(texture->getPixelsWide()), texH = static_cast<float>(texture->getPixelsHigh());
        snapTexCoords(texW, texH);
        keepTransposedQuadsTriangles(indices, indexCount);
        if (splitLargeTriangles(indices, indexCount, std::max(texW, texH))) split = _splitIndices.data();
    }
    auto setMode = [&](SDL_BlendMode mode) {
        return sdlTexture ? SDL_SetTextureBlendMode(sdlTexture, mode) : SDL_SetRenderDrawBlendMode(_renderer, mode);
    };
    // Renderers that take custom modes draw the pair itself; the others (software) the closest fixed mode.
    Mode closest = closestMode(blend);
    if (closest.exact || _software || setMode(customMode(blend)) != 0) setMode(closest.mode);
    const int stride = sizeof(SDL_Vertex);
    const SDL_Vertex* base = _scratch.data();
    if (split) {
        return SDL_RenderGeometryRaw(_renderer, sdlTexture, &base->position.x, stride, &base->color, stride,
                                     &base->tex_coord.x, stride, static_cast<int>(_scratch.size()), split,
                                     static_cast<int>(_splitIndices.size()), sizeof(int)) == 0;
    }
    return SDL_RenderGeometryRaw(_renderer, sdlTexture, &base->position.x, stride, &base->color, stride,
                                 &base->tex_coord.x, stride, static_cast<int>(vertexCount), indices,
                                 static_cast<int>(indexCount), sizeof(uint16_t)) == 0;
}

// SDL's software renderer turns texture coordinates into whole source pixels by truncation, so 2.9999 would
// become 2: coordinates within a hair of a pixel edge are moved just past it.
void SdlGeometry::snapTexCoords(float texW, float texH) {
    for (SDL_Vertex& v : _scratch) {
        float px = v.tex_coord.x * texW, py = v.tex_coord.y * texH;
        float rx = std::round(px), ry = std::round(py);
        if (std::fabs(px - rx) < 1e-3f) v.tex_coord.x = rx >= texW ? 1.f : (rx + 1e-3f) / texW;
        if (std::fabs(py - ry) < 1e-3f) v.tex_coord.y = ry >= texH ? 1.f : (ry + 1e-3f) / texH;
    }
}

// SDL's software renderer draws two triangles that form an upright one-colour rectangle as a blit of their
// texture-coordinate box, which loses a 90-degree turn of the coordinates (rotated sheet frames). Moving one
// corner of such triangles by a fraction of a pixel keeps them triangles.
void SdlGeometry::keepTransposedQuadsTriangles(const uint16_t* indices, uint32_t indexCount) {
    for (uint32_t t = 0; t + 2 < indexCount; t += 3) {
        const uint16_t tri[3] = {indices[t], indices[t + 1], indices[t + 2]};
        bool transposed = false;
        for (int e = 0; e < 3 && !transposed; ++e) {
            const SDL_Vertex& p = _scratch[tri[e]];
            const SDL_Vertex& q = _scratch[tri[(e + 1) % 3]];
            if (p.position.y == q.position.y && p.position.x != q.position.x && p.tex_coord.x == q.tex_coord.x &&
                p.tex_coord.y != q.tex_coord.y)
                transposed = true;
        }
        if (transposed) _scratch[tri[0]].position.y += 1.f / 128.f;
    }
}

namespace {

bool sameColour(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// What SDL's software renderer blits instead of rasterising: a triangle and the one before it, sharing two corners,
// that make an upright rectangle of one colour with horizontal texture coordinates inside 0..1. Read as SDL reads
// the list (the rectangle's top-left and bottom-right corners by their positions).
bool blitsAsRectangle(const SDL_Vertex* v, const int prev[3], const int cur[3]) {
    int shared = 0;
    for (int i = 0; i < 3; ++i) shared += prev[i] == cur[0] || prev[i] == cur[1] || prev[i] == cur[2];
    if (shared != 2) return false;
    auto x = [v](int k) { return v[k].position.x; };
    auto y = [v](int k) { return v[k].position.y; };
    const int k0 = cur[0], k1 = cur[1], k2 = cur[2];
    int a = (x(k0) <= x(k1) && y(k0) <= y(k1)) ? (x(k0) <= x(k2) && y(k0) <= y(k2) ? k0 : k2)
                                               : (x(k1) <= x(k2) && y(k1) <= y(k2) ? k1 : k2);
    int b = (x(k0) >= x(k1) && y(k0) >= y(k1)) ? (x(k0) >= x(k2) && y(k0) >= y(k2) ? k0 : k2)
                                               : (x(k1) >= x(k2) && y(k1) >= y(k2) ? k1 : k2);
    auto other = [a, b](const int t[3]) {
        return t[0] != a && t[0] != b ? t[0] : t[1] != a && t[1] != b ? t[1] : t[2];
    };
    const int c = other(cur), c2 = other(prev);
    for (int corner : {c, c2})
        if (!((x(a) == x(corner) && y(b) == y(corner)) || (y(a) == y(corner) && x(b) == x(corner)))) return false;
    for (int corner : {b, c, c2})
        if (!sameColour(v[a].color, v[corner].color)) return false;
    for (int corner : {a, b, c, c2})
        if (!(v[corner].tex_coord.x >= 0.f && v[corner].tex_coord.x <= 1.f)) return false;
    return true;
}

SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    auto mean = [](uint8_t p, uint8_t q) { return static_cast<uint8_t>((p + q + 1) / 2); };
    return {{(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
            {mean(a.color.r, b.color.r), mean(a.color.g, b.color.g), mean(a.color.b, b.color.b),
             mean(a.color.a, b.color.a)},
            {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
}

}  // namespace

// SDL's software rasteriser (2.26) multiplies a texel coordinate by the triangle's doubled fixed-point area in 32
// bits, which overflows on a large triangle of a large texture and scrambles it (the home screen's logo at 1440
// wide). Such triangles are halved across their longest edge until the product fits; the halves map the texture
// as the whole did. Rectangles SDL blits stay whole. True when anything was split, the list in _splitIndices.
bool SdlGeometry::splitLargeTriangles(const uint16_t* indices, uint32_t indexCount, float texels) {
    const double maxArea = static_cast<double>(1 << 28) / std::max(1.f, texels);  // twice the room needed
    auto area = [this](int a, int b, int c) {
        const SDL_FPoint &p = _scratch[a].position, &q = _scratch[b].position, &r = _scratch[c].position;
        return std::fabs(static_cast<double>(q.x - p.x) * (r.y - p.y) - static_cast<double>(q.y - p.y) * (r.x - p.x));
    };
    // Which triangles SDL will rasterise, pairing them as it does.
    const uint32_t triangles = indexCount / 3;
    _rasterised.assign(triangles, true);
    bool any = false;
    int prev[3] = {-1, -1, -1};
    uint32_t prevAt = 0;
    for (uint32_t t = 0; t < triangles; ++t) {
        const int cur[3] = {indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]};
        if (prev[0] >= 0 && blitsAsRectangle(_scratch.data(), prev, cur)) {
            _rasterised[prevAt] = _rasterised[t] = false;
            prev[0] = -1;
            continue;
        }
        std::copy(cur, cur + 3, prev);
        prevAt = t;
    }
    for (uint32_t t = 0; t < triangles && !any; ++t)
        any = _rasterised[t] && area(indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]) > maxArea;
    if (!any) return false;
    _splitIndices.clear();
    std::vector<std::array<int, 3>> pending;
    for (uint32_t t = 0; t < triangles; ++t) {
        pending.push_back({indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]});
        while (!pending.empty()) {
            std::array<int, 3> tri = pending.back();
            pending.pop_back();
            if (!_rasterised[t] || area(tri[0], tri[1], tri[2]) <= maxArea) {
                _splitIndices.insert(_splitIndices.end(), tri.begin(), tri.end());
                continue;
            }
            // The longest edge runs from tri[e] to the next corner; its midpoint makes two triangles.
            int e = 0;
            double longest = -1;
            for (int k = 0; k < 3; ++k) {
                const SDL_FPoint &p = _scratch[tri[k]].position, &q = _scratch[tri[(k + 1) % 3]].position;
                double d = static_cast<double>(q.x - p.x) * (q.x - p.x) + static_cast<double>(q.y - p.y) * (q.y - p.y);
                if (d > longest) longest = d, e = k;
            }
            const int a = tri[e], b = tri[(e + 1) % 3], c = tri[(e + 2) % 3];
            _scratch.push_back(midpoint(_scratch[a], _scratch[b]));
            const int m = static_cast<int>(_scratch.size()) - 1;
            pending.push_back({m, b, c});
            pending.push_back({a, m, c});
        }
    }
    return true;
}

void SdlGeometry::setScissor(const Rect* worldRect, const AffineTransform& view) {
    _clippedAway = false;
    if (!worldRect) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    Rect r = view.applyToRect(*worldRect);
    int x0 = static_cast<int>(std::lround(r.getMinX())), y0 = static_cast<int>(std::lround(r.getMinY()));
    int x1 = static_cast<int>(std::lround(r.getMaxX())), y1 = static_cast<int>(std::lround(r.getMaxY()));
    if (x1 <= x0 || y1 <= y0) {
        _clippedAway = true;  // SDL treats an empty clip rectangle as no clipping
        return;
    }
    SDL_Rect clip{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderSetClipRect(_renderer, &clip);
}

}  // namespace eng
