// Blend pairs that SDL's software renderer has no mode for, computed by our own code onto a software target surface
// the way the GL renderer computes them: SDL rasterises each triangle unblended onto a scratch surface (once with the
// picture, once in plain white for the pixels it covers), and each covered pixel is blended onto the target with the
// pair's factors. Main thread only; one per offscreen target.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "backend/sdl/SdlGeometry.h"

namespace eng {

class SoftwareBlend {
public:
    // `target` must outlive this; it is the surface the target renderer draws on.
    explicit SoftwareBlend(SDL_Surface* target);
    ~SoftwareBlend();
    SoftwareBlend(const SoftwareBlend&) = delete;
    SoftwareBlend& operator=(const SoftwareBlend&) = delete;

    bool isValid() const { return _geometry != nullptr; }
    void setScissor(const Rect* worldRect, const AffineTransform& view) { _geometry->setScissor(worldRect, view); }
    // Draws like SdlGeometry::draw; the target's own renderer must have drawn what it was given (flushed).
    void draw(Texture2D* texture, const BlendFunc& blend, GrayMode gray, const Vertex* vertices,
              const uint16_t* indices, uint32_t indexCount, const AffineTransform& view);

    // One pixel: `fragment` as the renderer shades it (straight colour: picture times vertex colour), `target` what
    // the target holds. Colour takes the source factor (SrcAlpha in place of One, which means premultiplied colour
    // here), alpha the factors as given; both add and clamp, as the GL blend equation does.
    static Color4B blendPixel(const BlendFunc& blend, const Color4B& fragment, const Color4B& target);

private:
    void drawTriangle(Texture2D* texture, const BlendFunc& blend, GrayMode gray, const Vertex* triangle,
                      const AffineTransform& view);

    SDL_Surface* _target;
    SDL_Surface* _scratch = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _white = nullptr;  // the coverage pass draws this one pixel over the same vertices
    std::unique_ptr<SdlGeometry> _geometry;
    std::vector<SDL_Vertex> _plain;
    std::vector<uint8_t> _fragment;  // the fragment colours of the triangle's box, row by row
};

}  // namespace eng
