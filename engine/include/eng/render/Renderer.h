// The frame's command list. Node::visit records commands; render() sorts them by global z (stable, so tree
// order breaks ties), clamps texture coordinates into 0..1 (one warning per texture), merges neighbouring triangle
// runs that share texture, blend and grey mode, and hands them to the backend. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "eng/render/RenderBackend.h"
#include "eng/render/RenderCommand.h"

namespace eng {

class Renderer {
public:
    // Appends triangles; vertices and indices are copied (indices relative to the first vertex given). Nothing is
    // added when an index is out of range or there are more vertices than 16-bit indices reach.
    void addTriangles(float globalZ, Texture2D* texture, const BlendFunc& blend, const Vertex* vertices,
                      uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                      GrayMode gray = GrayMode::Off);
    // Room for triangles the caller fills in place: `vertexCount` vertices and `indexCount` indices, each index
    // below vertexCount and offset by `base`. The room extends the last command when that one was made here with
    // the same z and state and the joined run stays within 16-bit indices, so a skeleton's slots become one
    // command. Null vertices when the run could never fit 16-bit indices. Pointers are good until the next append.
    struct TriangleRoom {
        Vertex* vertices = nullptr;
        uint16_t* indices = nullptr;
        uint16_t base = 0;
    };
    TriangleRoom appendTriangles(float globalZ, Texture2D* texture, const BlendFunc& blend, uint32_t vertexCount,
                                 uint32_t indexCount, GrayMode gray = GrayMode::Off);
    // Appends a textured quad: corners bottom-left, bottom-right, top-left, top-right.
    void addQuad(float globalZ, Texture2D* texture, const BlendFunc& blend, const Vertex quad[4],
                 GrayMode gray = GrayMode::Off);
    // Appends a quad and returns its four vertices (same corner order) for the caller to fill; the pointer is
    // good until the next append.
    Vertex* addQuadVertices(float globalZ, Texture2D* texture, const BlendFunc& blend, GrayMode gray = GrayMode::Off);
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

    // Off for a frame that nobody sees (a headless run): visits still walk the tree and lay it out, but no node
    // draws or builds commands.
    void setDrawing(bool drawing) { _drawing = drawing; }
    bool isDrawing() const { return _drawing; }

private:
    void drawSorted(RenderBackend& backend);
    void clampTexCoords();
    RenderCommand trianglesCommand(float globalZ, Texture2D* texture, const BlendFunc& blend, GrayMode gray,
                                   uint32_t firstIndex) const;
    bool appendQuadToBatch(const RenderCommand& cmd);
    void drawCommand(RenderBackend& backend, const RenderCommand& cmd);
    void flush(RenderBackend& backend);
    const uint16_t* commandIndices(const RenderCommand& cmd) const;
    void copyHeadIndices();

    // Arenas grow and keep their memory; the counts say how much of them this frame uses.
    std::vector<RenderCommand> _commands;
    std::vector<std::function<void(RenderBackend&)>> _callbacks;
    std::vector<Rect> _clipRects;
    std::vector<Vertex> _vertices;
    uint32_t _vertexCount = 0;
    std::vector<uint16_t> _indices;
    uint32_t _indexCount = 0;
    // The command appendTriangles may grow; only while it is still the last one.
    static constexpr size_t kNoCommand = ~size_t(0);
    size_t _growable = kNoCommand;
    std::vector<uint32_t> _order;
    std::vector<Rect> _scissors;
    // Textures already warned about for clamped coordinates: one warning each, not one a frame.
    std::unordered_set<std::string> _clampWarned;

    // The batch being gathered: drawn from the vertex arena while its commands lie back to back there, from
    // a copy after the first gap; drawn with the head's own indices while no other command has joined it.
    const RenderCommand* _batchHead = nullptr;
    bool _headAlone = false;
    bool _batchInArena = true;
    uint32_t _arenaFirst = 0, _arenaEnd = 0;
    std::vector<Vertex> _batchVertices;
    uint32_t _batchVertexCount = 0;
    std::vector<uint16_t> _batchIndices;
    uint32_t _batchIndexCount = 0;
    bool _drawing = true;
};

}  // namespace eng
