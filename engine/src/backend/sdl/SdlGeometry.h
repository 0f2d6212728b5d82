// Draws the renderer's batches on one SDL_Renderer with SDL_RenderGeometryRaw; shared by the window and the
// offscreen backends. Textures are uploaded per renderer with straight alpha, since SDL's fixed blend modes
// expect it; blend pairs become custom modes where the renderer takes them, else the closest fixed mode;
// vertices and scissors go through the backend's view transform. Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "eng/render/RenderCommand.h"

namespace eng {

class SdlGeometry {
public:
    explicit SdlGeometry(SDL_Renderer* renderer);
    ~SdlGeometry();
    SdlGeometry(const SdlGeometry&) = delete;
    SdlGeometry& operator=(const SdlGeometry&) = delete;

    // `clear` is premultiplied (what the target holds after the clear).
    void clear(const Color4B& clear);
    // False when nothing was handed to SDL (clipped away, nothing to draw, or a texture that cannot be made).
    bool draw(Texture2D* texture, const BlendFunc& blend, GrayMode gray, const Vertex* vertices, uint32_t vertexCount,
              const uint16_t* indices, uint32_t indexCount, const AffineTransform& view);
    void setScissor(const Rect* worldRect, const AffineTransform& view);
    SDL_Renderer* getRenderer() const { return _renderer; }
    // The vertices of the last draw as SDL was given them (target pixels, SDL's colours and coordinates).
    const std::vector<SDL_Vertex>& getLastVertices() const { return _scratch; }

    // The fixed SDL mode nearest to a blend pair, never one that leaves the target unchanged; `exact` when it
    // computes the same as the pair.
    struct Mode {
        SDL_BlendMode mode;
        bool exact;
    };
    static Mode closestMode(const BlendFunc& blend);

private:
    SDL_Texture* textureFor(Texture2D* texture, bool gray);
    void snapTexCoords(float texW, float texH);
    void keepTransposedQuadsTriangles(const uint16_t* indices, uint32_t indexCount);
    bool splitLargeTriangles(const uint16_t* indices, uint32_t indexCount, float texels);

    SDL_Renderer* _renderer;
    uint64_t _id;
    std::shared_ptr<int> _alive;
    bool _clippedAway = false;
    bool _software = false;
    std::vector<SDL_Vertex> _scratch;
    std::vector<bool> _rasterised;
    std::vector<int> _splitIndices;
};

}  // namespace eng
