// Helpers for the offscreen pixel tests: a temporary folder, PNGs drawn from a pixel function, rendering a node
// tree into an offscreen surface and keeping a screenshot of it under the build folder.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "TempWritableFolder.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/base/Types.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/render/Renderer.h"
#include "eng/scene/Node.h"

namespace rendertest {

inline std::string tempDir() { return brktest::processTempFolder("brk-render"); }

// Writes a w x h PNG whose pixel (x, y) (y down) is pixel(x, y), straight alpha.
inline std::string writePng(const std::string& name, int w, int h, const std::function<eng::Color4B(int, int)>& pixel) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            eng::Color4B c = pixel(x, y);
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    std::string path = tempDir() + name;
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

inline std::string solidPng(const std::string& name, int w, int h, eng::Color4B c) {
    return writePng(name, w, h, [c](int, int) { return c; });
}

// Draws `root` (visited with an identity parent) into a w x h surface cleared to `clear`.
inline std::unique_ptr<eng::OffscreenRenderBackend> render(eng::Node* root, int w, int h,
                                                           eng::Color4B clear = {0, 0, 0, 255}) {
    auto backend = std::make_unique<eng::OffscreenRenderBackend>(w, h);
    eng::Renderer renderer;
    root->visit(&renderer, eng::AffineTransform::IDENTITY, eng::Node::FLAGS_TRANSFORM_DIRTY);
    renderer.render(*backend, clear);
    return backend;
}

inline std::string screenshotPath(const std::string& name) {
    std::string dir = std::string(BRK_BINARY_DIR) + "/screenshots/";
    std::filesystem::create_directories(dir);
    return dir + name;
}

inline void saveScreenshot(const eng::OffscreenRenderBackend& backend, const std::string& name) {
    EXPECT_TRUE(backend.saveToFile(screenshotPath(name)));
}

// Pixel (x, y) counted from the bottom-left, as the scene sees it.
inline eng::Color4B at(const eng::OffscreenRenderBackend& b, int x, int y) {
    return b.getPixel(x, static_cast<int>(b.getTargetSize().height) - 1 - y);
}

inline bool near(eng::Color4B a, eng::Color4B b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

}  // namespace rendertest

inline std::ostream& operator<<(std::ostream& os, const eng::Color4B& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
