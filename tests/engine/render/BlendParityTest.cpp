// Every blend pair the particle and skeleton formats can name draws the same in the offscreen (software) backend
// as in SDL's OpenGL renderer: checked pair by pair against the GL blend equation, and against the OpenGL renderer
// itself on a private X display.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "GlBlendReference.h"
#include "VirtualDisplay.h"
#include "backend/sdl/SdlGeometry.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/scene/Texture2D.h"

using namespace eng;

namespace {

constexpr int kSize = 16;
// The picture (opaque, straight) and the vertex colour (straight; alpha 0.4), chosen so that premultiplying and
// undoing it is exact. The fragment SDL shades is their product.
const Color4B kTexel(200, 100, 50, 255);
const Color4B kTint(255, 0, 125, 102);
const Color4B kFragment(200, 0, 25, 102);

// What the targets hold before the draw (premultiplied): opaque grey, and a translucent green.
struct Background {
    const char* name;
    Color4B straight, held;
};
const Background kBackgrounds[] = {
    {"opaque grey", {128, 128, 128, 255}, {128, 128, 128, 255}},
    {"translucent green", {102, 204, 51, 100}, {40, 80, 20, 100}},
};

std::string describe(const BlendFunc& pair) {
    return std::to_string(int(pair.src)) + "/" + std::to_string(int(pair.dst));
}

std::string describe(Color4B c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

bool within(Color4B a, Color4B b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

RefPtr<Texture2D> flatTexture() {
    std::vector<uint8_t> pixels(2 * 2 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = kTexel.r, pixels[i + 1] = kTexel.g, pixels[i + 2] = kTexel.b, pixels[i + 3] = kTexel.a;
    RefPtr<Texture2D> texture(Texture2D::createWithPixels(pixels.data(), 2, 2, false));
    return texture;
}

// A square over the middle of the target, in the view's points (y up), with the vertex colour the engine gives a
// pair: premultiplied where its source factor is One.
struct Square {
    Vertex vertices[4];
    uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    Square(const BlendFunc& pair, float x0, float x1) {
        Color4B c = kTint;
        if (pair.src == BlendFactor::One)
            c = {static_cast<uint8_t>(c.r * c.a / 255), static_cast<uint8_t>(c.g * c.a / 255),
                 static_cast<uint8_t>(c.b * c.a / 255), c.a};
        const Vec2 at[4] = {{x0, 4}, {x1, 4}, {x0, 12}, {x1, 12}};
        const Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        for (int i = 0; i < 4; ++i) vertices[i] = {at[i], c, uv[i]};
    }
};

}  // namespace

// Each pair over each background matches the equation within 2/255 a channel; two squares of one batch that
// overlap blend one after the other.
TEST(BlendParityTest, SoftwareComputesEveryPairAsTheGlRendererDoes) {
    RefPtr<Texture2D> texture = flatTexture();
    OffscreenRenderBackend backend(kSize, kSize);
    for (const Background& background : kBackgrounds)
        for (const BlendFunc& pair : blendref::everyPair()) {
            backend.beginFrame(background.straight);
            ASSERT_TRUE(within(backend.getPixel(0, 0), background.held, 0)) << describe(backend.getPixel(0, 0));
            // Two squares in one draw: x 2..10 and 6..14, overlapping over 6..10.
            Square a(pair, 2, 10), b(pair, 6, 14);
            Vertex both[8];
            std::copy(a.vertices, a.vertices + 4, both);
            std::copy(b.vertices, b.vertices + 4, both + 4);
            uint16_t indices[12];
            for (int i = 0; i < 6; ++i)
                indices[i] = a.indices[i], indices[i + 6] = static_cast<uint16_t>(b.indices[i] + 4);
            backend.drawTriangles(texture, pair, GrayMode::Off, both, 8, indices, 12);
            Color4B once = blendref::blend(pair, kFragment, background.held);
            Color4B twice = blendref::blend(pair, kFragment, once);
            std::string label = describe(pair) + " over " + background.name;
            EXPECT_TRUE(within(backend.getPixel(4, 8), once, 2))
                << label << ": " << describe(backend.getPixel(4, 8)) << " for " << describe(once);
            EXPECT_TRUE(within(backend.getPixel(8, 8), twice, 2))
                << label << " twice: " << describe(backend.getPixel(8, 8)) << " for " << describe(twice);
            EXPECT_TRUE(within(backend.getPixel(8, 1), background.held, 0)) << label << ": outside the squares";
        }
}

// A scissor set before the first pair drawn by our own code bounds that draw too; a cleared one lets it all in.
TEST(BlendParityTest, ScissorsBoundThePairsDrawnByOwnCode) {
    RefPtr<Texture2D> texture = flatTexture();
    const BlendFunc screen{BlendFactor::One, BlendFactor::OneMinusSrcColor};
    ASSERT_FALSE(SdlGeometry::closestMode(screen).exact);
    const Color4B grey(128, 128, 128, 255);
    OffscreenRenderBackend backend(kSize, kSize);
    for (bool scissored : {true, false}) {
        backend.beginFrame(grey);
        const Rect left(0, 0, 8, kSize);
        backend.setScissor(scissored ? &left : nullptr);
        Square square(screen, 2, 14);
        backend.drawTriangles(texture, screen, GrayMode::Off, square.vertices, 4, square.indices, 6);
        Color4B drawn = blendref::blend(screen, kFragment, grey);
        EXPECT_TRUE(within(backend.getPixel(4, 8), drawn, 2)) << describe(backend.getPixel(4, 8));
        EXPECT_TRUE(within(backend.getPixel(12, 8), scissored ? grey : drawn, scissored ? 0 : 2))
            << scissored << ": " << describe(backend.getPixel(12, 8));
    }
}

// The centre pixel of the square for every background and pair, in that order, drawn by SDL's OpenGL renderer
// into a render target: 4 bytes each down `out`. 0 when all were drawn, else the step that failed.
int drawWithOpenGl(int out) {
    // X11 by name: other tests of this program ask for the dummy driver through the environment.
    if (SDL_VideoInit("x11") != 0) return 2;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_Window* window = SDL_CreateWindow("blend", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) != "opengl") return 3;
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, kSize, kSize);
    if (!target || SDL_SetRenderTarget(renderer, target) != 0) return 4;
    RefPtr<Texture2D> texture = flatTexture();
    SdlGeometry gl(renderer);
    const AffineTransform view = RenderBackend::pixelView(kSize);
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    for (const Background& background : kBackgrounds)
        for (const BlendFunc& pair : blendref::everyPair()) {
            Square square(pair, 4, 12);
            gl.clear(background.held);
            gl.draw(texture, pair, GrayMode::Off, square.vertices, 4, square.indices, 6, view);
            if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), kSize * 4) != 0)
                return 5;
            if (write(out, &pixels[(8 * kSize + 8) * 4], 4) != 4) return 6;
        }
    return 0;
}

// The same squares drawn by SDL's OpenGL renderer (Mesa's, on a private Xvfb display) give the same pixels within
// 2/255 a channel, for every pair over every background. The OpenGL side runs in a child process of its own, which
// leaves without tearing the driver down: the driver and the D-Bus library SDL's X11 video reaches keep
// allocations past the window's end, and a driver unloaded at exit leaves the leak check nothing to name them by.
TEST(BlendParityTest, SoftwareAndOpenGlAgreeOnEveryPair) {
    brktest::VirtualDisplay display;
    if (!display.isRunning()) GTEST_SKIP() << "no Xvfb here: the pairs are checked against the equation only";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        _exit(drawWithOpenGl(fds[1]));
    }
    close(fds[1]);
    std::vector<uint8_t> fromGl;
    uint8_t buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) fromGl.insert(fromGl.end(), buffer, buffer + n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the OpenGL side stopped at step " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    const std::vector<BlendFunc> pairs = blendref::everyPair();
    ASSERT_EQ(fromGl.size(), 2 * pairs.size() * 4);
    RefPtr<Texture2D> texture = flatTexture();
    OffscreenRenderBackend software(kSize, kSize);
    size_t at = 0;
    for (const Background& background : kBackgrounds)
        for (const BlendFunc& pair : pairs) {
            Square square(pair, 4, 12);
            software.beginFrame(background.straight);
            software.drawTriangles(texture, pair, GrayMode::Off, square.vertices, 4, square.indices, 6);
            const Color4B gl(fromGl[at], fromGl[at + 1], fromGl[at + 2], fromGl[at + 3]);
            at += 4;
            EXPECT_TRUE(within(software.getPixel(8, 8), gl, 2))
                << describe(pair) << " over " << background.name << ": software " << describe(software.getPixel(8, 8))
                << ", OpenGL " << describe(gl);
        }
}
