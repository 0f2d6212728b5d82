// Draws into a software surface in memory: headless runs, screenshots, render textures and pixel tests.
// Same drawing as the window backend, nothing shown. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "eng/render/RenderBackend.h"

namespace eng {

class OffscreenRenderBackend : public RenderBackend {
public:
    // A target of width x height pixels (at least 1 x 1); the view starts as one point per pixel.
    OffscreenRenderBackend(int width, int height);
    ~OffscreenRenderBackend() override;

    bool isValid() const;
    void resize(int width, int height);

    void beginFrame(const Color4B& clearColor) override;
    void drawTriangles(Texture2D* texture, const BlendFunc& blend, GrayMode gray, const Vertex* vertices,
                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount) override;
    void setScissor(const Rect* rect) override;
    void endFrame() override {}
    Size getTargetSize() const override;

    // Premultiplied RGBA of the last frame; row 0 is the top of the picture.
    Color4B getPixel(int x, int y) const;
    std::vector<uint8_t> copyPixels() const;
    // Replaces the picture with premultiplied RGBA of the target's size (starts a frame without clearing).
    bool loadPixels(const std::vector<uint8_t>& rgba);
    // PNG, or JPEG for a .jpg/.jpeg name.
    bool saveToFile(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace eng
