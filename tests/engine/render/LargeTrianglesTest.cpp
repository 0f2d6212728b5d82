#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RenderFixture.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/render/Renderer.h"
#include "eng/scene/Texture2D.h"

using namespace eng;

namespace {

// A quad of a 2048-wide texture (left half red, right half blue) across a 1400-pixel target, turned a little so
// that it is rasterised rather than blitted: SDL's software rasteriser overflowed on triangles this large.
TEST(LargeTriangles, AQuadAcrossALargeTargetMapsItsWholeTexture) {
    const int texW = 2048, texH = 64;
    std::vector<uint8_t> px(static_cast<size_t>(texW) * texH * 4);
    for (int y = 0; y < texH; ++y)
        for (int x = 0; x < texW; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * texW + x) * 4];
            p[x < texW / 2 ? 0 : 2] = 255;
            p[3] = 255;
        }
    RefPtr<Texture2D> texture(Texture2D::createWithPixels(px.data(), texW, texH, true));
    const int size = 1400;
    OffscreenRenderBackend backend(size, size);
    Renderer renderer;
    Vertex* v = renderer.addQuadVertices(0, texture, BlendFunc::ALPHA_PREMULTIPLIED);
    const float lift = 3.f;  // the right edge a little higher than the left
    const Vec2 corners[4] = {{0, 0}, {float(size), lift}, {0, float(size)}, {float(size), size + lift}};
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        v[i].position = corners[i];
        v[i].color = {255, 255, 255, 255};
        v[i].texCoord = uv[i];
    }
    renderer.render(backend, Color4B::BLACK);
    for (int y : {100, 700, 1300})
        for (int x : {100, 300, 600, 800, 1100, 1300}) {
            const Color4B expected = x < size / 2 ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 255, 255};
            const Color4B c = rendertest::at(backend, x, y);
            EXPECT_TRUE(rendertest::near(c, expected))
                << "at " << x << "," << y << ": " << int(c.r) << "," << int(c.g) << "," << int(c.b);
        }
}

}  // namespace
