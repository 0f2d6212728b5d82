#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "eng/base/Director.h"
#include "eng/base/Log.h"
#include "eng/platform/DesktopWindow.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/render/Renderer.h"
#include "eng/scene/Texture2D.h"

using namespace eng;

namespace {

// Three quads of one red texture side by side, 10 pixels each; the middle one's coordinates leave 0..1 as a
// faulty node's would. They share texture and state, so they are one batch.
void plantQuads(Renderer& renderer, Texture2D* texture) {
    const float nan = std::nanf("");
    const Vec2 good[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const Vec2 bad[4] = {{0.2f, -0.3f}, {1.06f, 0}, {nan, 1}, {1, 7}};
    for (int q = 0; q < 3; ++q) {
        Vertex* v = renderer.addQuadVertices(0, texture, BlendFunc::ALPHA_PREMULTIPLIED);
        const float x0 = 10.f * q;
        const Vec2 corners[4] = {{x0, 0}, {x0 + 10, 0}, {x0, 10}, {x0 + 10, 10}};
        for (int i = 0; i < 4; ++i) {
            v[i].position = corners[i];
            v[i].color = {255, 255, 255, 255};
            v[i].texCoord = q == 1 ? bad[i] : good[i];
        }
    }
}

RefPtr<Texture2D> redTexture() {
    std::vector<uint8_t> px(4 * 4 * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 3] = 255;
    RefPtr<Texture2D> texture(Texture2D::createWithPixels(px.data(), 4, 4, true));
    texture->setPath("planted.png");
    return texture;
}

// Draws the planted quads twice through `backend`; after each frame every quad's centre (pixels from the
// bottom-left) is red, and one warning names the texture.
void expectEveryQuadDrawn(RenderBackend& backend, const std::function<Color4B(int x, int y)>& pixel) {
    RefPtr<Texture2D> texture = redTexture();
    std::vector<std::string> warnings;
    log::Sink previous = log::setSink([&](const std::string& m) { warnings.push_back(m); });
    Renderer renderer;
    for (int frame = 0; frame < 2; ++frame) {
        plantQuads(renderer, texture);
        renderer.render(backend, Color4B::BLACK);
        EXPECT_EQ(backend.getDrawCalls(), 1u) << "still one batch";
        for (int q = 0; q < 3; ++q) {
            Color4B c = pixel(10 * q + 5, 5);
            EXPECT_TRUE(rendertest::near(c, {255, 0, 0, 255}))
                << "quad " << q << " in frame " << frame << ": " << int(c.r) << "," << int(c.g) << "," << int(c.b)
                << "," << int(c.a);
        }
    }
    log::setSink(previous);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("planted.png"), std::string::npos) << warnings[0];
}

TEST(TexCoordClamp, OneFaultyQuadCostsNoOtherQuadOfItsBatchOffscreen) {
    OffscreenRenderBackend backend(30, 10);
    expectEveryQuadDrawn(backend, [&](int x, int y) { return rendertest::at(backend, x, y); });
}

// The window's SDL_Renderer, here on SDL's dummy video driver, refuses the same calls.
TEST(TexCoordClamp, OneFaultyQuadCostsNoOtherQuadOfItsBatchInAWindow) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto window = DesktopWindow::open({"planted", 30, 10, false});
    ASSERT_NE(window, nullptr) << SDL_GetError();
    RenderBackend* backend = window->getRenderBackend();
    backend->setViewTransform(RenderBackend::pixelView(10));
    SDL_Renderer* sdl = nullptr;
    for (Uint32 id = 1; id < 64 && !sdl; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) sdl = SDL_GetRenderer(w);
    ASSERT_NE(sdl, nullptr);
    expectEveryQuadDrawn(*backend, [&](int x, int y) {
        uint8_t p[4] = {0, 0, 0, 0};
        SDL_Rect one{x, 9 - y, 1, 1};
        SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_RGBA32, p, 4);
        return Color4B{p[0], p[1], p[2], p[3]};
    });
    window.reset();
    Director::getInstance()->reset();
}

}  // namespace
