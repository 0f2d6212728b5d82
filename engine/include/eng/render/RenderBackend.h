// A drawing backend: receives the frame's commands already sorted and batched by the Renderer.
// Implementations: SDL window, offscreen software surface, null. Main thread only.
#pragma once

#include <cstdint>

#include "eng/base/Types.h"
#include "eng/render/RenderCommand.h"

namespace eng {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    virtual void beginFrame(const Color4B& clearColor) = 0;
    // One call per batch: triangles sharing texture, blend and grey mode.
    virtual void drawTriangles(Texture2D* texture, const BlendFunc& blend, GrayMode gray, const Vertex* vertices,
                               uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount) = 0;
    // World-space clip rectangle, or none.
    virtual void setScissor(const Rect* rect) = 0;
    virtual void endFrame() = 0;
    // Size of the drawing target in pixels; zero for the null backend.
    virtual Size getTargetSize() const = 0;

    // Maps world (design) points to target pixels, y down. Set by the view on every resize.
    void setViewTransform(const AffineTransform& worldToTarget) { _view = worldToTarget; }
    const AffineTransform& getViewTransform() const { return _view; }
    // One world point per pixel, origin at the bottom-left of a target `height` pixels high.
    static AffineTransform pixelView(float height) { return {1.f, 0.f, 0.f, -1.f, 0.f, height}; }
    // The design area shown in `viewport` (target pixels from the top-left) at `scale` pixels per point.
    static AffineTransform designView(const Rect& viewport, float scale) {
        return {scale, 0.f, 0.f, -scale, viewport.origin.x, viewport.origin.y + viewport.size.height};
    }

    // Counters of the last finished frame (or of the frame in progress, before endFrame).
    uint32_t getDrawCalls() const { return _drawCalls; }
    uint32_t getVerticesDrawn() const { return _verticesDrawn; }

protected:
    void countDraw(uint32_t vertices) {
        ++_drawCalls;
        _verticesDrawn += vertices;
    }
    void resetCounters() {
        _drawCalls = 0;
        _verticesDrawn = 0;
    }

private:
    AffineTransform _view;
    uint32_t _drawCalls = 0;
    uint32_t _verticesDrawn = 0;
};

// Draws nothing, counts what it would have drawn. For logic-only runs and benchmarks.
class NullRenderBackend : public RenderBackend {
public:
    void beginFrame(const Color4B&) override { resetCounters(); }
    void drawTriangles(Texture2D*, const BlendFunc&, GrayMode, const Vertex*, uint32_t vertexCount, const uint16_t*,
                       uint32_t) override {
        countDraw(vertexCount);
    }
    void setScissor(const Rect*) override {}
    void endFrame() override {}
    Size getTargetSize() const override { return {}; }
};

}  // namespace eng
