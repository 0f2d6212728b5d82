/*
 * Blends triangles onto a software surface on the CPU with arbitrary factor pairs, taking SDL's
 * rasteriser for shading and coverage. draw copies out one triangle at a time, and drawTriangle
 * runs two passes over its bounding box on a scratch surface, then hands each covered pixel to
 * blendPixel. The passes share that scratch surface, so its box must be zero before each one and
 * is cleared after each. The scissor is held by the scratch renderer and therefore clips both
 * passes.
 */
#include "backend/sdl/SoftwareBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

const uint16_t kTriangle[3] = {0, 1, 2};

// Evaluated per channel. For the alpha channel the caller passes alpha as source and target too,
// so SrcColor there equals SrcAlpha.
float factor(BlendFactor f, float source, float sourceAlpha, float target, float targetAlpha) {
    switch (f) {
        case BlendFactor::Zero:
            return 0.f;
        case BlendFactor::One:
            return 1.f;
        case BlendFactor::SrcAlpha:
            return sourceAlpha;
        case BlendFactor::OneMinusSrcAlpha:
            return 1.f - sourceAlpha;
        case BlendFactor::DstColor:
            return target;
        case BlendFactor::OneMinusSrcColor:
            return 1.f - source;
        case BlendFactor::SrcColor:
            return source;
        case BlendFactor::DstAlpha:
            return targetAlpha;
        case BlendFactor::OneMinusDstAlpha:
            return 1.f - targetAlpha;
        case BlendFactor::OneMinusDstColor:
            return 1.f - target;
    }
    return 1.f;
}

}  // namespace

// Each step needs the one before it, and _geometry is made last, so a non-null _geometry means the
// whole chain succeeded. After a failure, the destructor frees whatever was made.
SoftwareBlend::SoftwareBlend(SDL_Surface* target) : _target(target) {
    if (!target) return;
    _scratch = SDL_CreateRGBSurfaceWithFormat(0, target->w, target->h, 32, SDL_PIXELFORMAT_RGBA32);
    if (_scratch) _renderer = SDL_CreateSoftwareRenderer(_scratch);
    if (_renderer) _white = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (!_white) return;
    const uint32_t white = 0xFFFFFFFFu;
    SDL_UpdateTexture(_white, nullptr, &white, 4);
    // Without blending, the white texel overwrites the scratch pixel, alpha included.
    SDL_SetTextureBlendMode(_white, SDL_BLENDMODE_NONE);
    _geometry = std::make_unique<SdlGeometry>(_renderer);
}

SoftwareBlend::~SoftwareBlend() {
    // Goes first so that its alive token expires: texture data still attached to a Texture2D then
    // leaves its SDL textures alone, as destroying the renderer frees them, _white included. The
    // surface goes last because the renderer draws on it.
    _geometry.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_scratch) SDL_FreeSurface(_scratch);
}

// With One and OneMinusSrcAlpha, fragment (200, 0, 0, 128) over target (0, 0, 100, 255) gives red
// 200 * 0.502 = 100, blue 100 * 0.498 = 50 and alpha 0.502 + 0.498 = 1, hence (100, 0, 50, 255).
// Adding 0.5 before the cast rounds to nearest.
Color4B SoftwareBlend::blendPixel(const BlendFunc& blend, const Color4B& fragment, const Color4B& target) {
    const float s[4] = {fragment.r / 255.f, fragment.g / 255.f, fragment.b / 255.f, fragment.a / 255.f};
    const float d[4] = {target.r / 255.f, target.g / 255.f, target.b / 255.f, target.a / 255.f};
    const BlendFactor colourSource = blend.src == BlendFactor::One ? BlendFactor::SrcAlpha : blend.src;
    uint8_t out[4];
    for (int c = 0; c < 4; ++c) {
        float fs = factor(c < 3 ? colourSource : blend.src, s[c], s[3], d[c], d[3]);
        float fd = factor(blend.dst, s[c], s[3], d[c], d[3]);
        out[c] = static_cast<uint8_t>(std::clamp(s[c] * fs + d[c] * fd, 0.f, 1.f) * 255.f + 0.5f);
    }
    return {out[0], out[1], out[2], out[3]};
}

void SoftwareBlend::draw(Texture2D* texture, const BlendFunc& blend, GrayMode gray, const Vertex* vertices,
                         const uint16_t* indices, uint32_t indexCount, const AffineTransform& view) {
    if (!_geometry) return;
    // One triangle at a time: each blends over what the ones before it left, as on the GPU.
    Vertex triangle[3];
    // One or two indices left over at the end are ignored.
    for (uint32_t t = 0; t + 2 < indexCount; t += 3) {
        for (int k = 0; k < 3; ++k) triangle[k] = vertices[indices[t + k]];
        drawTriangle(texture, blend, gray, triangle, view);
    }
}

void SoftwareBlend::drawTriangle(Texture2D* texture, const BlendFunc& blend, GrayMode gray, const Vertex* triangle,
                                 const AffineTransform& view) {
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int k = 0; k < 3; ++k) {
        Vec2 p = view.apply(triangle[k].position);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // A pixel of margin round what the rasteriser may touch; nothing outside the target.
    const int x0 = static_cast<int>(std::max(0.f, std::floor(minX) - 1.f));
    const int y0 = static_cast<int>(std::max(0.f, std::floor(minY) - 1.f));
    const int x1 = static_cast<int>(std::min(static_cast<float>(_target->w), std::ceil(maxX) + 1.f));
    const int y1 = static_cast<int>(std::min(static_cast<float>(_target->h), std::ceil(maxY) + 1.f));
    // A triangle wholly off the target ends with x1 <= x0 or y1 <= y0; going on would turn a
    // negative width into a huge rowBytes.
    if (!(x1 > x0 && y1 > y0)) return;
    const size_t rowBytes = static_cast<size_t>(x1 - x0) * 4;
    // Scratch and target have the same size, so one x and y addresses the same pixel in both; four
    // bytes per pixel in r, g, b, a order are assumed for both.
    auto row = [&](SDL_Surface* s, int y) {
        return static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch + x0 * 4;
    };
    auto clearBox = [&]() {
        for (int y = y0; y < y1; ++y) std::memset(row(_scratch, y), 0, rowBytes);
    };

    // The fragment colours: SDL shades the triangle unblended, with the vertex colours as it takes them for
    // the pair (straight; a pair with source One has premultiplied vertex colours, which it undoes).
    const BlendFunc unblended{blend.src == BlendFactor::One ? BlendFactor::One : BlendFactor::SrcAlpha,
                              BlendFactor::Zero};
    // closestMode turns either pair into SDL_BLENDMODE_NONE, so shaded colour and alpha land
    // unchanged in the zeroed box.
    if (!_geometry->draw(texture, unblended, gray, triangle, 3, kTriangle, 3, view)) return;
    // SDL queues draw calls; the pixels can be read from the surface once flushed.
    SDL_RenderFlush(_renderer);
    _fragment.resize(rowBytes * static_cast<size_t>(y1 - y0));
    for (int y = y0; y < y1; ++y) std::memcpy(&_fragment[rowBytes * (y - y0)], row(_scratch, y), rowBytes);
    clearBox();

    // The pixels it covers: the same vertices once more, in opaque white.
    _plain = _geometry->getLastVertices();
    // Already in target pixels, including any corner nudge draw made, so both passes cover the
    // same pixels. Midpoints added by splitting come after the first three, which are the ones
    // drawn.
    for (SDL_Vertex& v : _plain) {
        v.color = {255, 255, 255, 255};
        v.tex_coord = {0.5f, 0.5f};
    }
    SDL_RenderGeometry(_renderer, _white, _plain.data(), 3, nullptr, 0);
    SDL_RenderFlush(_renderer);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* covered = row(_scratch, y);
        const uint8_t* fragment = &_fragment[rowBytes * (y - y0)];
        uint8_t* target = row(_target, y);
        for (int x = 0; x < x1 - x0; ++x) {
            // Coverage can't be read from the fragment's own alpha: a transparent fragment still
            // changes the target under some pairs, such as One and Zero, which writes zeros.
            // Blending an uncovered pixel would erase it in the same way.
            if (covered[x * 4 + 3] == 0) continue;
            const uint8_t* f = fragment + x * 4;
            uint8_t* d = target + x * 4;
            Color4B out = blendPixel(blend, {f[0], f[1], f[2], f[3]}, {d[0], d[1], d[2], d[3]});
            d[0] = out.r, d[1] = out.g, d[2] = out.b, d[3] = out.a;
        }
    }
    // White left here would count as coverage for a later triangle whose box overlaps this one.
    clearBox();
}

}  // namespace eng
