// The frame's command list. Node::visit records commands; render() sorts them by global z (stable, so tree
// order breaks ties), merges neighbouring triangle runs that share texture, blend and grey mode, and hands
// them to the backend. Main thread only.
#pragma once

#include <vector>

#include "eng/render/RenderBackend.h"
#include "eng/render/RenderCommand.h"

namespace eng {

class Renderer {
public:
    // Appends triangles; vertices and indices are copied (indices relative to the first vertex given).
    void addTriangles(float globalZ, Texture2D* texture, const BlendFunc& blend, const Vertex* vertices,
                      uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                      GrayMode gray = GrayMode::Off);
    // Appends a textured quad: corners bottom-left, bottom-right, top-left, top-right.
    void addQuad(float globalZ, Texture2D* texture, const BlendFunc& blend, const Vertex quad[4],
                 GrayMode gray = GrayMode::Off);
    void pushScissor(float globalZ, const Rect& worldRect);
    void popScissor(float globalZ);
    void addCustom(float globalZ, std::function<void(RenderBackend&)> callback);

    // Draws every recorded command through `backend` and empties the list.
    void render(RenderBackend& backend, const Color4B& clearColor);
    // Draws and empties the list into a frame the caller began (the target keeps what it held).
    void draw(RenderBackend& backend);
    // Drops the recorded commands without drawing them.
    void clear();

    size_t getCommandCount() const { return _commands.size(); }

private:
    void drawSorted(RenderBackend& backend);

    std::vector<RenderCommand> _commands;
    std::vector<Vertex> _vertices;
    std::vector<uint16_t> _indices;
    std::vector<uint32_t> _order;
    std::vector<Vertex> _batchVertices;
    std::vector<uint16_t> _batchIndices;
    std::vector<Rect> _scissors;
};

} // namespace eng
