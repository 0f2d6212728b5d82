// Sprite throughput: N sprites from one sheet, each with its own tint, moved and turned every frame (the tint is
// set again every frame too, unchanged, as games do), drawn by the engine
// (visit, command list, backend) against the same N quads built by hand and submitted in one
// SDL_RenderGeometry call, in the same run. Counters: engine_over_raw (time ratio, the figure to watch),
// draw_calls per frame. The null backend measures submission cost; the offscreen one includes SDL's
// software rasteriser.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "eng/render/OffscreenRenderBackend.h"
#include "eng/render/RenderBackend.h"
#include "eng/render/Renderer.h"
#include "eng/scene/Node.h"
#include "eng/scene/Sprite.h"
#include "eng/scene/SpriteFrame.h"
#include "eng/scene/Texture2D.h"

using namespace eng;
using Clock = std::chrono::steady_clock;

namespace {

// Side of the square drawing area in pixels. RawFrame also uses it to flip y, so the surfaces and
// the hand-built vertices must agree on it.
constexpr int kTarget = 512;

struct Motion {
    Vec2 pos;
    float rotation;
    Color3B color;
};

// Where sprite i is in frame f: the same numbers for both paths.
Motion motionOf(int i, int frame) {
    // Time comes from the frame number, not from a clock, so a frame can be repeated exactly.
    // Sprite 0 in frame 0 has t = 0: position (256, 456), rotation 0, colour (128, 255, 0).
    float t = frame * 0.016f + i * 0.37f;
    // Centres stay between 56 and 456 on both axes. A turned 32-pixel quad reaches at most about
    // 23 pixels from its centre, so nothing leaves the 512-pixel target. The colour depends on i
    // alone, and its terms stay within 0 to 255.
    return {{256.f + 200.f * std::sin(t * 0.7f + i), 256.f + 200.f * std::cos(t * 0.9f + i * 0.5f)},
            std::fmod(t * 40.f, 360.f),
            {static_cast<uint8_t>(128 + i % 128), static_cast<uint8_t>(255 - i % 200), static_cast<uint8_t>(i % 255)}};
}

// One opaque white 64 x 64 texture cut into four 32 x 32 frames, two per row; k = 3 starts at (32,
// 32). White lets the tint appear unchanged, and the shared texture lets the raw path put all
// quads into one call.
struct Sheet {
    RefPtr<Texture2D> texture;
    std::vector<RefPtr<SpriteFrame>> frames;
    Sheet() {
        std::vector<uint8_t> px(64 * 64 * 4, 255);
        texture = Texture2D::createWithPixels(px.data(), 64, 64, false);
        for (int k = 0; k < 4; ++k)
            frames.emplace_back(SpriteFrame::createWithTexture(texture, Rect((k % 2) * 32.f, (k / 2) * 32.f, 32, 32)));
    }
};

// The hand-built frame: the corners of each turned quad, colours, texture coordinates, one draw call.
struct RawFrame {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    // Vertices are rewritten every frame, but indices depend on n alone and are filled again just
    // when n changes. With a fixed n, that cost falls on the first frame.
    void build(int n, int frame, const Sheet& sheet) {
        vertices.resize(static_cast<size_t>(n) * 4);
        if (indices.size() != static_cast<size_t>(n) * 6) {
            indices.resize(static_cast<size_t>(n) * 6);
            for (int i = 0; i < n; ++i) {
                // Corners run lower left, lower right, upper left, upper right, and the two
                // triangles share the edge 1-2. Sprite 2 starts at vertex 8 and gets 8, 9, 10, 10,
                // 9, 11.
                const int q[6] = {0, 1, 2, 2, 1, 3};
                for (int k = 0; k < 6; ++k) indices[i * 6 + k] = i * 4 + q[k];
            }
        }
        for (int i = 0; i < n; ++i) {
            Motion m = motionOf(i, frame);
            // The minus sign makes positive degrees turn clockwise with y pointing up: at 90
            // degrees the right-hand side of the quad points down.
            float r = -m.rotation * 3.14159265f / 180.f, c = std::cos(r), s = std::sin(r);
            const Rect& rect = sheet.frames[i % 4]->getRect();
            const float u0 = rect.getMinX() / 64.f, u1 = rect.getMaxX() / 64.f;
            const float v0 = rect.getMinY() / 64.f, v1 = rect.getMaxY() / 64.f;
            const float cx[4] = {-16, 16, -16, 16}, cy[4] = {-16, -16, 16, 16};
            // Texture rows count from the top, so the lower corners take v1 and the upper ones v0.
            // Frame 1 covers u 0.5 to 1 and v 0 to 0.5.
            const float us[4] = {u0, u1, u0, u1}, vs[4] = {v1, v1, v0, v0};
            for (int k = 0; k < 4; ++k) {
                SDL_Vertex& v = vertices[static_cast<size_t>(i) * 4 + k];
                // Rotates the corner about the centre, moves it into place, then turns y-up into
                // SDL's y-down. An unrotated upper corner of a sprite at y = 456 lands at 512 -
                // (456 + 16) = 40.
                v.position = {m.pos.x + cx[k] * c - cy[k] * s, kTarget - (m.pos.y + cx[k] * s + cy[k] * c)};
                v.color = {m.color.r, m.color.g, m.color.b, 255};
                v.tex_coord = {us[k], vs[k]};
            }
        }
    }
};

// The engine's side of the comparison. The sprites vector holds plain pointers and owns nothing,
// so the sprites must remain children of root for as long as draw is used.
struct EngineFrame {
    RefPtr<Node> root;
    std::vector<Sprite*> sprites;
    Renderer renderer;
    EngineFrame(int n, const Sheet& sheet) : root(Node::create()) {
        for (int i = 0; i < n; ++i) {
            Sprite* s = Sprite::createWithSpriteFrame(sheet.frames[i % 4]);
            root->addChild(s);
            sprites.push_back(s);
        }
    }
    // The motion has to be set before visit, which walks the tree to fill the renderer's command
    // list; render then passes that list to the backend.
    void draw(int frame, RenderBackend& backend) {
        for (size_t i = 0; i < sprites.size(); ++i) {
            Motion m = motionOf(static_cast<int>(i), frame);
            sprites[i]->setPosition(m.pos);
            sprites[i]->setRotation(m.rotation);
            sprites[i]->setColor(m.color);
        }
        root->visit(&renderer, AffineTransform::IDENTITY, 0);
        renderer.render(backend, {0, 0, 0, 255});
    }
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Divides summed times instead of averaging a ratio per frame, so one very short frame cannot
// distort the result: 30 ms against 10 ms in total gives 3.0.
void report(benchmark::State& state, double engine, double raw, uint32_t drawCalls) {
    state.counters["engine_over_raw"] = engine / raw;
    state.counters["draw_calls"] = drawCalls;
    state.counters["sprites"] = static_cast<double>(state.range(0));
}

// The raw side stops at finished vertices and submits nothing, so the ratio sets the engine's
// whole submission path against bare vertex building.
void BM_SpritesNullBackend(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Sheet sheet;
    EngineFrame engine(n, sheet);
    RawFrame raw;
    NullRenderBackend backend;
    double engineTime = 0, rawTime = 0;
    int frame = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine.draw(frame, backend);
        auto t1 = Clock::now();
        raw.build(n, frame, sheet);
        // Nothing reads the vertices here, so these two calls keep the compiler from dropping the
        // writes that are being timed.
        benchmark::DoNotOptimize(raw.vertices.data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        engineTime += seconds(t1 - t0);
        rawTime += seconds(t2 - t1);
        // The reported time is the engine's share alone; the raw time shows up just in the ratio.
        state.SetIterationTime(seconds(t1 - t0));
        ++frame;
    }
    report(state, engineTime, rawTime, backend.getDrawCalls());
}

void BM_SpritesOffscreenBackend(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Sheet sheet;
    EngineFrame engine(n, sheet);
    RawFrame raw;
    OffscreenRenderBackend backend(kTarget, kTarget);
    // The baseline draws on its own software renderer of the same size, with the same picture.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kTarget, kTarget, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 64, 64);
    // The last argument is the length of a row in bytes: 64 pixels of 4 bytes, 256 in all.
    SDL_UpdateTexture(texture, nullptr, sheet.texture->getPixels().data(), 64 * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    double engineTime = 0, rawTime = 0;
    int frame = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine.draw(frame, backend);
        auto t1 = Clock::now();
        // Clearing is part of the timed baseline because the engine's frame also starts from
        // opaque black.
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        raw.build(n, frame, sheet);
        // A single call whatever n is: 1000 sprites make 4000 vertices and 6000 indices.
        SDL_RenderGeometry(sdl, texture, raw.vertices.data(), static_cast<int>(raw.vertices.size()), raw.indices.data(),
                           static_cast<int>(raw.indices.size()));
        auto t2 = Clock::now();
        engineTime += seconds(t1 - t0);
        rawTime += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
        ++frame;
    }
    report(state, engineTime, rawTime, backend.getDrawCalls());
    // The order matters: destroying the renderer would also free its textures, and the renderer
    // draws into the surface, so the surface goes last.
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}

}  // namespace

// UseManualTime is what makes the library use the values given to SetIterationTime; without it the
// raw baseline would be counted too.
BENCHMARK(BM_SpritesNullBackend)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpritesOffscreenBackend)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
