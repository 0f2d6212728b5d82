// Sprite throughput: N sprites from one sheet, each with its own tint, moved and turned every frame (the tint is
// set again every frame too, unchanged, as games do). Each frame's motion (sin, cos, fmod) is worked out before
// either timed region, so both sides time only their own work. Null backend: the engine (visit, command list,
// backend) against the same N quads built by hand into one vertex array. Offscreen backend: the engine's whole
// frame against a floor that fills the same covered pixels: a clear, then each turned quad's scanline spans
// blended source-over with its tint (the sheet is opaque white) in a loop the compiler vectorises. The two sides
// alternate inside every iteration. Counters: engine_over_raw (target at most 1.5x), draw_calls per frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "Targets.h"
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
    void build(const std::vector<Motion>& motions, const Sheet& sheet) {
        const int n = static_cast<int>(motions.size());
        vertices.resize(static_cast<size_t>(n) * 4);
        if (indices.size() != static_cast<size_t>(n) * 6) {
            indices.resize(static_cast<size_t>(n) * 6);
            for (int i = 0; i < n; ++i) {
                const int q[6] = {0, 1, 2, 2, 1, 3};
                for (int k = 0; k < 6; ++k) indices[i * 6 + k] = i * 4 + q[k];
            }
        }
        for (int i = 0; i < n; ++i) {
            const Motion& m = motions[i];
            float r = -m.rotation * 3.14159265f / 180.f, c = std::cos(r), s = std::sin(r);
            const Rect& rect = sheet.frames[i % 4]->getRect();
            const float u0 = rect.getMinX() / 64.f, u1 = rect.getMaxX() / 64.f;
            const float v0 = rect.getMinY() / 64.f, v1 = rect.getMaxY() / 64.f;
            const float cx[4] = {-16, 16, -16, 16}, cy[4] = {-16, -16, 16, 16};
            const float us[4] = {u0, u1, u0, u1}, vs[4] = {v1, v1, v0, v0};
            for (int k = 0; k < 4; ++k) {
                SDL_Vertex& v = vertices[static_cast<size_t>(i) * 4 + k];
                v.position = {m.pos.x + cx[k] * c - cy[k] * s, kTarget - (m.pos.y + cx[k] * s + cy[k] * c)};
                v.color = {m.color.r, m.color.g, m.color.b, 255};
                v.tex_coord = {us[k], vs[k]};
            }
        }
    }
};

// The floor of the offscreen frame: the covered pixels of every turned quad, found by scanline and blended
// source-over with the sprite's tint times the sheet's texel (opaque white), into a plain RGBA buffer.
struct SpanFill {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kTarget * kTarget * 4);
    uint8_t texel[4];
    explicit SpanFill(const Sheet& sheet) { std::copy_n(sheet.texture->getPixels().data(), 4, texel); }

    void frame(const std::vector<Motion>& motions) {
        std::fill(pixels.begin(), pixels.end(), uint8_t(0));
        for (size_t p = 3; p < pixels.size(); p += 4) pixels[p] = 255;
        for (const Motion& m : motions) fillQuad(m);
    }
    void fillQuad(const Motion& m) {
        float r = -m.rotation * 3.14159265f / 180.f, c = std::cos(r), s = std::sin(r);
        // The corners in order around the quad, in target pixels (y down).
        const float cx[4] = {-16, 16, 16, -16}, cy[4] = {-16, -16, 16, 16};
        float x[4], y[4];
        for (int k = 0; k < 4; ++k) {
            x[k] = m.pos.x + cx[k] * c - cy[k] * s;
            y[k] = kTarget - (m.pos.y + cx[k] * s + cy[k] * c);
        }
        const float top = std::min({y[0], y[1], y[2], y[3]}), bottom = std::max({y[0], y[1], y[2], y[3]});
        const int y0 = std::max(0, static_cast<int>(std::ceil(top - 0.5f)));
        const int y1 = std::min(kTarget, static_cast<int>(std::ceil(bottom - 0.5f)));
        const uint32_t a = texel[3];
        const uint32_t src[4] = {m.color.r * texel[0] / 255u, m.color.g * texel[1] / 255u, m.color.b * texel[2] / 255u,
                                 255u};
        for (int row = y0; row < y1; ++row) {
            const float yc = row + 0.5f;
            float left = 1e9f, right = -1e9f;
            for (int k = 0; k < 4; ++k) {
                const int n = (k + 1) % 4;
                if ((y[k] <= yc) == (y[n] <= yc)) continue;
                const float xe = x[k] + (yc - y[k]) * (x[n] - x[k]) / (y[n] - y[k]);
                left = std::min(left, xe);
                right = std::max(right, xe);
            }
            const int x0 = std::max(0, static_cast<int>(std::ceil(left - 0.5f)));
            const int x1 = std::min(kTarget, static_cast<int>(std::ceil(right - 0.5f)));
            if (x1 <= x0) continue;
            uint8_t* out = pixels.data() + (static_cast<size_t>(row) * kTarget + x0) * 4;
            for (int k = 0, bytes = (x1 - x0) * 4; k < bytes; ++k) {
                const uint32_t t = src[k & 3] * a + out[k] * (255u - a) + 127u;
                out[k] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
            }
        }
    }
};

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
    void draw(const std::vector<Motion>& motions, RenderBackend& backend) {
        for (size_t i = 0; i < sprites.size(); ++i) {
            const Motion& m = motions[i];
            sprites[i]->setPosition(m.pos);
            sprites[i]->setRotation(m.rotation);
            sprites[i]->setColor(m.color);
        }
        root->visit(&renderer, AffineTransform::IDENTITY, 0);
        renderer.render(backend, {0, 0, 0, 255});
    }
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void report(benchmark::State& state, double engine, double raw, uint32_t drawCalls) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["engine_us"] = engine * 1e6 / frames;
    state.counters["floor_us"] = raw * 1e6 / frames;
    state.counters["engine_over_raw"] = engine / raw;
    state.counters["draw_calls"] = drawCalls;
    state.counters["sprites"] = static_cast<double>(state.range(0));
}

void BM_SpritesNullBackend(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Sheet sheet;
    EngineFrame engine(n, sheet);
    RawFrame raw;
    NullRenderBackend backend;
    double engineTime = 0, rawTime = 0;
    std::vector<Motion> motions(n);
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) motions[i] = motionOf(i, frame);
        auto t0 = Clock::now();
        engine.draw(motions, backend);
        auto t1 = Clock::now();
        raw.build(motions, sheet);
        benchmark::DoNotOptimize(raw.vertices.data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        engineTime += seconds(t1 - t0);
        rawTime += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
        ++frame;
    }
    report(state, engineTime, rawTime, backend.getDrawCalls());
}

void BM_SpritesOffscreenBackend(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Sheet sheet;
    EngineFrame engine(n, sheet);
    SpanFill fill(sheet);
    OffscreenRenderBackend backend(kTarget, kTarget);
    std::vector<Motion> motions(n);
    double engineTime = 0, rawTime = 0;
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) motions[i] = motionOf(i, frame);
        auto t0 = Clock::now();
        engine.draw(motions, backend);
        auto t1 = Clock::now();
        fill.frame(motions);
        benchmark::DoNotOptimize(fill.pixels.data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        engineTime += seconds(t1 - t0);
        rawTime += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
        ++frame;
    }
    report(state, engineTime, rawTime, backend.getDrawCalls());
}

}  // namespace

// UseManualTime is what makes the library use the values given to SetIterationTime; without it the
// raw baseline would be counted too.
BENCHMARK(BM_SpritesNullBackend)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpritesOffscreenBackend)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return benchtarget::run(argc, argv, [](const MedianReporter& r) {
        const struct {
            const char* name;
            const char* what;
        } rows[] = {
            {"BM_SpritesNullBackend/1000", "1,000 sprites, null backend (us a frame); floor: the raw vertex build"},
            {"BM_SpritesNullBackend/10000", "10,000 sprites, null backend (us a frame); floor: the raw vertex build"},
            {"BM_SpritesOffscreenBackend/200",
             "200 sprites, offscreen 512 x 512 (us a frame); floor: source-over fill of the covered pixels"},
            {"BM_SpritesOffscreenBackend/1000",
             "1,000 sprites, offscreen 512 x 512 (us a frame); floor: source-over fill of the covered pixels"},
        };
        for (const auto& row : rows)
            if (r.counters.count(row.name))
                benchtarget::print(row.what, r.counter(row.name, "engine_us"), r.counter(row.name, "floor_us"),
                                   benchtarget::On::Ratio, "<=", 1.5);
    });
}
