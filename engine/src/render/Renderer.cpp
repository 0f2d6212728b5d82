/*
 * Records a frame's drawing as commands over shared vertex and index arenas, then plays them back
 * in order of global z, merging neighbours into as few backend calls as it can. Commands hold
 * offsets, not pointers, so the arenas may move while recording goes on. During playback
 * consecutive triangles with the same texture, blend and gray mode join one batch, which flush
 * sends out when the state changes, the 16-bit indices run out, or a scissor or custom command
 * comes. render and draw both empty the recording afterwards.
 */
#include "eng/render/Renderer.h"

#include <algorithm>
#include <limits>
#include <string>

#include "eng/base/Log.h"
#include "eng/scene/Texture2D.h"

namespace eng {

namespace {

// Two triangles over four vertices, sharing the edge from 1 to 2.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
// Quads store no indices of their own: this value makes commandIndices return the shared table
// instead of a place in _indices.
constexpr uint32_t kQuadIndexList = std::numeric_limits<uint32_t>::max();  // firstIndex of a plain quad

// Enlarging is rare (arenas keep their memory), so it stays out of the callers' fast path.
template <typename T>
__attribute__((noinline)) void enlarge(std::vector<T>& arena, size_t need) {
    // Doubling keeps repeated growth cheap, and 256 is the least size. The memory may move, so
    // earlier pointers into the arena are void.
    arena.resize(std::max<size_t>({need, arena.size() * 2, 256}));
}

// Room for n more items at the end of an arena; returns where they go.
template <typename T>
inline T* grow(std::vector<T>& arena, uint32_t& count, uint32_t n) {
    // The arena's size is the room it has and count is the part in use. The pointer returned holds
    // only until the same arena grows again.
    if (__builtin_expect(count + n > arena.size(), 0)) enlarge(arena, count + n);
    T* at = arena.data() + count;
    count += n;
    return at;
}

inline bool inUnit(float f) { return f >= 0.f && f <= 1.f; }  // false for NaN
// Gives 0 for NaN too, since the comparison fails: -0.2 becomes 0 and 1.5 becomes 1.
inline float clampUnit(float f) { return f >= 0.f ? std::min(f, 1.f) : 0.f; }

std::string describe(const Texture2D& texture) {
    if (!texture.getPath().empty()) return texture.getPath();
    return "a " + std::to_string(texture.getPixelsWide()) + " x " + std::to_string(texture.getPixelsHigh()) +
           " texture";
}

Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    // Rectangles that do not meet give a width or height of 0, never a negative one.
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

}  // namespace

// A triangles command starting at the next vertex, empty until its caller sizes it.
RenderCommand Renderer::trianglesCommand(float globalZ, Texture2D* texture, const BlendFunc& blend, GrayMode gray,
                                         uint32_t firstIndex) const {
    RenderCommand cmd;
    cmd.kind = RenderCommand::Kind::Triangles;
    cmd.globalZ = globalZ;
    cmd.texture = texture;
    cmd.blend = blend;
    cmd.gray = gray;
    cmd.firstVertex = _vertexCount;
    cmd.firstIndex = firstIndex;
    return cmd;
}

void Renderer::addTriangles(float globalZ, Texture2D* texture, const BlendFunc& blend, const Vertex* vertices,
                            uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, GrayMode gray) {
    // Indices are 16 bits wide, which bounds the vertices one command can address.
    if (vertexCount == 0 || indexCount == 0 || vertexCount > std::numeric_limits<uint16_t>::max()) return;
    // An index past the vertices given would make the backend read beyond them: such a command is dropped.
    for (uint32_t i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount) return;
    // Must come before the copies: it notes the arenas' present ends as the command's start, and
    // grow moves them.
    RenderCommand cmd = trianglesCommand(globalZ, texture, blend, gray, _indexCount);
    cmd.vertexCount = vertexCount;
    cmd.indexCount = indexCount;
    std::copy(vertices, vertices + vertexCount, grow(_vertices, _vertexCount, vertexCount));
    std::copy(indices, indices + indexCount, grow(_indices, _indexCount, indexCount));
    _commands.push_back(cmd);
}

// Gives room for triangles, extending the last command where possible. The caller fills both
// arrays before anything else is recorded, since the arenas may then move, and adds base to its
// indices: if the command already held 4 vertices, the first new one is 4. The indices must stay
// below base + vertexCount.
Renderer::TriangleRoom Renderer::appendTriangles(float globalZ, Texture2D* texture, const BlendFunc& blend,
                                                 uint32_t vertexCount, uint32_t indexCount, GrayMode gray) {
    constexpr uint32_t kReach = std::numeric_limits<uint16_t>::max();
    if (vertexCount == 0 || vertexCount > kReach) return {};
    // Only a command made here and still the last can grow. Anything recorded after it would have
    // put its own data at the arenas' ends, and the command's range would no longer be contiguous.
    RenderCommand* last = !_commands.empty() && _growable == _commands.size() - 1 ? &_commands.back() : nullptr;
    if (!last || last->globalZ != globalZ || last->texture != texture || last->blend != blend || last->gray != gray ||
        last->vertexCount + vertexCount > kReach) {
        _growable = _commands.size();
        _commands.push_back(trianglesCommand(globalZ, texture, blend, gray, _indexCount));
        last = &_commands.back();
    }
    TriangleRoom room;
    room.base = static_cast<uint16_t>(last->vertexCount);
    last->vertexCount += vertexCount;
    last->indexCount += indexCount;
    room.vertices = grow(_vertices, _vertexCount, vertexCount);
    room.indices = grow(_indices, _indexCount, indexCount);
    return room;
}

void Renderer::addQuad(float globalZ, Texture2D* texture, const BlendFunc& blend, const Vertex quad[4], GrayMode gray) {
    std::copy(quad, quad + 4, addQuadVertices(globalZ, texture, blend, gray));
}

// The caller must fill the four vertices before recording more, in the order kQuadIndices expects,
// with the shared edge between the second and third.
Vertex* Renderer::addQuadVertices(float globalZ, Texture2D* texture, const BlendFunc& blend, GrayMode gray) {
    RenderCommand cmd = trianglesCommand(globalZ, texture, blend, gray, kQuadIndexList);
    cmd.vertexCount = 4;
    cmd.indexCount = 6;
    _commands.push_back(cmd);
    return grow(_vertices, _vertexCount, 4);
}

void Renderer::pushScissor(float globalZ, const Rect& worldRect) {
    RenderCommand cmd;
    cmd.kind = RenderCommand::Kind::PushScissor;
    cmd.globalZ = globalZ;
    // The rectangle is stored as given; nesting is worked out in drawCommand, in playback order.
    cmd.payload = static_cast<uint32_t>(_clipRects.size());
    _clipRects.push_back(worldRect);
    _commands.push_back(cmd);
}

void Renderer::popScissor(float globalZ) {
    RenderCommand cmd;
    cmd.kind = RenderCommand::Kind::PopScissor;
    cmd.globalZ = globalZ;
    _commands.push_back(cmd);
}

void Renderer::addCustom(float globalZ, std::function<void(RenderBackend&)> callback) {
    RenderCommand cmd;
    cmd.kind = RenderCommand::Kind::Custom;
    cmd.globalZ = globalZ;
    cmd.payload = static_cast<uint32_t>(_callbacks.size());
    _callbacks.push_back(std::move(callback));
    _commands.push_back(cmd);
}

void Renderer::clear() {
    _commands.clear();
    _callbacks.clear();
    _clipRects.clear();
    // Only the counts go back to 0; the arenas keep their memory for the next frame.
    _vertexCount = 0;
    _indexCount = 0;
    _growable = kNoCommand;
}

void Renderer::render(RenderBackend& backend, const Color4B& clearColor) {
    backend.beginFrame(clearColor);
    drawSorted(backend);
    backend.endFrame();
    clear();
}

// The same playback without beginFrame and endFrame; the recording is emptied here too.
void Renderer::draw(RenderBackend& backend) {
    drawSorted(backend);
    clear();
}

const uint16_t* Renderer::commandIndices(const RenderCommand& cmd) const {
    return cmd.firstIndex == kQuadIndexList ? kQuadIndices : _indices.data() + cmd.firstIndex;
}

// Sends the pending batch, if any, and resets the state for the next. Vertices come straight from
// the arena while the batch is one unbroken run there, otherwise from the copy. A batch of one
// command uses that command's own indices, so a lone command is drawn without copying anything.
void Renderer::flush(RenderBackend& backend) {
    if (_batchHead) {
        const Vertex* vertices = _batchInArena ? _vertices.data() + _arenaFirst : _batchVertices.data();
        uint32_t count = _batchInArena ? _arenaEnd - _arenaFirst : _batchVertexCount;
        const uint16_t* indices = _headAlone ? commandIndices(*_batchHead) : _batchIndices.data();
        uint32_t indexCount = _headAlone ? _batchHead->indexCount : _batchIndexCount;
        // appendTriangles accepts a request for vertices without indices, and that leaves nothing
        // to draw.
        if (indexCount > 0)
            backend.drawTriangles(_batchHead->texture, _batchHead->blend, _batchHead->gray, vertices, count, indices,
                                  indexCount);
    }
    _batchHead = nullptr;
    _headAlone = false;
    _batchInArena = true;
    _batchVertexCount = 0;
    _batchIndexCount = 0;
}

// The common case: one more quad of the batch, right after it in the arena. False when it is not that.
inline bool Renderer::appendQuadToBatch(const RenderCommand& cmd) {
    // The quad must start exactly where the batch ends in the arena, so that extending _arenaEnd
    // is enough to take it in.
    if (!_batchHead || !_batchInArena || cmd.kind != RenderCommand::Kind::Triangles ||
        cmd.firstIndex != kQuadIndexList || cmd.firstVertex != _arenaEnd || cmd.texture != _batchHead->texture ||
        cmd.blend != _batchHead->blend || cmd.gray != _batchHead->gray ||
        _arenaEnd - _arenaFirst + 4 > std::numeric_limits<uint16_t>::max())
        return false;
    if (_headAlone) copyHeadIndices();
    // The quad's place within the batch: after one quad, base is 4 and the indices become 4, 5, 6,
    // 6, 5, 7.
    auto base = static_cast<uint16_t>(_arenaEnd - _arenaFirst);
    _arenaEnd += 4;
    if (_batchIndexCount + 6 > _batchIndices.size()) _batchIndices.resize(_batchIndices.size() * 2 + 256);
    uint16_t* to = _batchIndices.data() + _batchIndexCount;
    _batchIndexCount += 6;
    for (int i = 0; i < 6; ++i) to[i] = static_cast<uint16_t>(base + kQuadIndices[i]);
    return true;
}

// A second command joins the batch: the head's indices (based at the batch's first vertex) move into its list.
void Renderer::copyHeadIndices() {
    _headAlone = false;
    // The list is empty at this point, since flush reset its count, so the head's indices come
    // first and need no shift.
    const uint16_t* from = commandIndices(*_batchHead);
    std::copy(from, from + _batchHead->indexCount, grow(_batchIndices, _batchIndexCount, _batchHead->indexCount));
}

void Renderer::drawCommand(RenderBackend& backend, const RenderCommand& cmd) {
    switch (cmd.kind) {
        case RenderCommand::Kind::Triangles: {
            // The vertices in the batch so far; a command that would take it past 65535 starts a
            // new batch.
            uint32_t size = _batchInArena ? _arenaEnd - _arenaFirst : _batchVertexCount;
            if (_batchHead &&
                (_batchHead->texture != cmd.texture || _batchHead->blend != cmd.blend || _batchHead->gray != cmd.gray ||
                 size + cmd.vertexCount > std::numeric_limits<uint16_t>::max()))
                flush(backend);
            if (!_batchHead) {
                // Kept as a pointer into _commands, so that vector must not change while the batch
                // is open.
                _batchHead = &cmd;
                _arenaFirst = cmd.firstVertex;
                _arenaEnd = cmd.firstVertex + cmd.vertexCount;
                _headAlone = true;
                break;
            }
            if (_headAlone) copyHeadIndices();
            // The command lies elsewhere in the arena, as happens after sorting, so the batch
            // moves to a vertex list of its own. Its indices stay valid, because they count from
            // the batch's first vertex and the copy keeps the order.
            if (_batchInArena && cmd.firstVertex != _arenaEnd) {
                uint32_t n = _arenaEnd - _arenaFirst;
                _batchVertexCount = 0;
                std::copy(_vertices.begin() + _arenaFirst, _vertices.begin() + _arenaEnd,
                          grow(_batchVertices, _batchVertexCount, n));
                _batchInArena = false;
            }
            uint32_t base;
            if (_batchInArena) {
                base = _arenaEnd - _arenaFirst;
                _arenaEnd += cmd.vertexCount;
            } else {
                base = _batchVertexCount;
                std::copy(_vertices.begin() + cmd.firstVertex, _vertices.begin() + cmd.firstVertex + cmd.vertexCount,
                          grow(_batchVertices, _batchVertexCount, cmd.vertexCount));
            }
            const uint16_t* from = commandIndices(cmd);
            uint16_t* to = grow(_batchIndices, _batchIndexCount, cmd.indexCount);
            // Shifts the indices from the command's first vertex to the batch's: with 8 vertices
            // already there, index 2 becomes 10.
            for (uint32_t i = 0; i < cmd.indexCount; ++i) to[i] = static_cast<uint16_t>(base + from[i]);
            break;
        }
        case RenderCommand::Kind::PushScissor:
            // What came before must still be drawn under the old clip.
            flush(backend);
            // An inner clip is cut to the outer one, so nesting can only narrow the area.
            _scissors.push_back(_scissors.empty() ? _clipRects[cmd.payload]
                                                  : intersect(_scissors.back(), _clipRects[cmd.payload]));
            backend.setScissor(&_scissors.back());
            break;
        case RenderCommand::Kind::PopScissor:
            flush(backend);
            // A pop without a push is ignored and leaves clipping off.
            if (!_scissors.empty()) _scissors.pop_back();
            backend.setScissor(_scissors.empty() ? nullptr : &_scissors.back());
            break;
        case RenderCommand::Kind::Custom:
            // The callback's own drawing must land after the triangles recorded before it. It must
            // not record commands on this renderer, since drawSorted is still walking _commands.
            flush(backend);
            if (_callbacks[cmd.payload]) _callbacks[cmd.payload](backend);
            break;
    }
}

// SDL refuses a whole geometry call when one texture coordinate leaves 0..1, which would lose every quad merged
// into the batch with it; such coordinates are clamped here, so a faulty node costs at most its own look.
void Renderer::clampTexCoords() {
    // One plain pass over the arena first: a frame with nothing out of range, the usual one, ends there.
    bool inside = true;
    for (const Vertex *v = _vertices.data(), *end = v + _vertexCount; v != end; ++v)
        inside &= inUnit(v->texCoord.x) && inUnit(v->texCoord.y);
    if (inside) return;
    for (const RenderCommand& cmd : _commands) {
        // Without a texture the coordinates have no effect, so they are left alone even if they
        // made the first pass fail.
        if (cmd.kind != RenderCommand::Kind::Triangles || !cmd.texture) continue;
        Vertex* first = _vertices.data() + cmd.firstVertex;
        Vertex* end = first + cmd.vertexCount;
        bool inside = true;
        for (const Vertex* v = first; v != end; ++v) inside = inside && inUnit(v->texCoord.x) && inUnit(v->texCoord.y);
        if (inside) continue;
        for (Vertex* v = first; v != end; ++v) v->texCoord = {clampUnit(v->texCoord.x), clampUnit(v->texCoord.y)};
        std::string name = describe(*cmd.texture);
        // Warns once for each description, not once a frame; clear does not empty this set.
        if (_clampWarned.insert(name).second)
            log::warn("renderer: texture coordinates outside 0..1 on " + name + " clamped");
    }
}

void Renderer::drawSorted(RenderBackend& backend) {
    // Before any batching, because batches read or copy the vertices straight from the arena.
    clampTexCoords();
    // A push without its pop in the last playback would otherwise still clip this one.
    _scissors.clear();
    // Most frames are recorded in order already (one global z): then no sort and no order list.
    bool sorted = true;
    for (size_t i = 1; i < _commands.size() && sorted; ++i) sorted = !(_commands[i].globalZ < _commands[i - 1].globalZ);
    if (sorted) {
        for (const RenderCommand& cmd : _commands)
            if (!appendQuadToBatch(cmd)) drawCommand(backend, cmd);
    } else {
        _order.resize(_commands.size());
        for (uint32_t i = 0; i < _order.size(); ++i) _order[i] = i;
        // Sorts indices rather than the commands, and stably, so equal z keeps the recorded order:
        // z of 0, 1, 0 plays as 0, 2, 1.
        std::stable_sort(_order.begin(), _order.end(),
                         [this](uint32_t a, uint32_t b) { return _commands[a].globalZ < _commands[b].globalZ; });
        for (uint32_t index : _order)
            if (!appendQuadToBatch(_commands[index])) drawCommand(backend, _commands[index]);
    }
    // The last batch is still waiting, as nothing after it forced it out.
    flush(backend);
    // Lifts a clip whose pop never came, so that it does not outlast this playback.
    if (!_scissors.empty()) backend.setScissor(nullptr);
}

}  // namespace eng
