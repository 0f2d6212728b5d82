// What a node's draw records: textured triangles, scissor push/pop, or a callback run at draw time.
// Vertices are already in world (design-pixel) space. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "eng/base/Types.h"

namespace eng {

class Texture2D;
class RenderBackend;

struct Vertex {
    Vec2 position;
    Color4B color;  // premultiplied by alpha for premultiplied blending
    Vec2 texCoord;  // 0..1 over the texture; ignored without a texture
};

enum class GrayMode : uint8_t { Off, On };

struct RenderCommand {
    enum class Kind : uint8_t { Triangles, PushScissor, PopScissor, Custom };

    Kind kind = Kind::Triangles;
    float globalZ = 0.f;
    // Triangles: a range of the renderer's vertex and index arenas.
    Texture2D* texture = nullptr;  // null draws untextured (colour only)
    BlendFunc blend;
    GrayMode gray = GrayMode::Off;
    uint32_t firstVertex = 0, vertexCount = 0;
    uint32_t firstIndex = 0, indexCount = 0;
    // PushScissor: index of the world rectangle to clip to (intersected with the one already pushed);
    // Custom: index of the callback. Both live in the renderer's side lists so that commands stay small.
    uint32_t payload = 0;
};

}  // namespace eng
