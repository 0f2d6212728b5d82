// Small helpers shared by the textured nodes: texture coordinates of part of a (possibly rotated) picture on a
// texture, and vertex colours from a node's displayed colour. Header-only; main thread only like the nodes.
#pragma once

#include "eng/base/Types.h"
#include "eng/render/RenderCommand.h"

namespace eng::quadmath {

// Texture coordinate of the picture point (u, v) (fractions, v up from the bottom) of a picture stored at
// `rect` (texture pixels, unrotated size) of a texW x texH texture; a rotated picture is turned clockwise.
inline Vec2 texCoord(const Rect& rect, bool rotated, float texW, float texH, float u, float v) {
    if (rotated) return {(rect.origin.x + v * rect.size.height) / texW, (rect.origin.y + u * rect.size.width) / texH};
    return {(rect.origin.x + u * rect.size.width) / texW, (rect.origin.y + (1.f - v) * rect.size.height) / texH};
}

// Colour of a vertex: premultiplied by opacity under premultiplied blending.
inline Color4B vertexColor(const Color3B& c, uint8_t opacity, const BlendFunc& blend) {
    if (blend.src != BlendFactor::One) return {c.r, c.g, c.b, opacity};
    return {static_cast<uint8_t>(c.r * opacity / 255), static_cast<uint8_t>(c.g * opacity / 255),
            static_cast<uint8_t>(c.b * opacity / 255), opacity};
}

inline Color4B multiply(const Color4B& a, const Color4B& b) {
    return {static_cast<uint8_t>(a.r * b.r / 255), static_cast<uint8_t>(a.g * b.g / 255),
            static_cast<uint8_t>(a.b * b.b / 255), static_cast<uint8_t>(a.a * b.a / 255)};
}

}  // namespace eng::quadmath
