#include "eng/render/Renderer.h"

#include <algorithm>
#include <limits>

namespace eng {

void Renderer::addTriangles(float globalZ, Texture2D* texture, const BlendFunc& blend, const Vertex* vertices,
                            uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, GrayMode gray) {
    if (vertexCount == 0 || indexCount == 0) return;
    RenderCommand cmd;
    cmd.kind = RenderCommand::Kind::Triangles;
    cmd.globalZ = globalZ;
    cmd.texture = texture;
    cmd.blend = blend;
    cmd.gray = gray;
    cmd.firstVertex = static_cast<uint32_t>(_vertices.size());
    cmd.vertexCount = vertexCount;
    cmd.firstIndex = static_cast<uint32_t>(_indices.size());
    cmd.indexCount = indexCount;
    _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
    _indices.insert(_indices.end(), indices, indices + indexCount);
    _commands.push_back(std::move(cmd));
}

void Renderer::addQuad(float globalZ, Texture2D* texture, const BlendFunc& blend, const Vertex quad[4], GrayMode gray) {
    static const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
    addTriangles(globalZ, texture, blend, quad, 4, kQuadIndices, 6, gray);
}

void Renderer::pushScissor(float globalZ, const Rect& worldRect) {
    RenderCommand cmd;
    cmd.kind = RenderCommand::Kind::PushScissor;
    cmd.globalZ = globalZ;
    cmd.scissor = worldRect;
    _commands.push_back(std::move(cmd));
}

void Renderer::popScissor(float globalZ) {
    RenderCommand cmd;
    cmd.kind = RenderCommand::Kind::PopScissor;
    cmd.globalZ = globalZ;
    _commands.push_back(std::move(cmd));
}

void Renderer::addCustom(float globalZ, std::function<void(RenderBackend&)> callback) {
    RenderCommand cmd;
    cmd.kind = RenderCommand::Kind::Custom;
    cmd.globalZ = globalZ;
    cmd.callback = std::move(callback);
    _commands.push_back(std::move(cmd));
}

void Renderer::clear() {
    _commands.clear();
    _vertices.clear();
    _indices.clear();
}

void Renderer::render(RenderBackend& backend, const Color4B& clearColor) {
    backend.beginFrame(clearColor);
    drawSorted(backend);
    backend.endFrame();
    clear();
}

void Renderer::draw(RenderBackend& backend) {
    drawSorted(backend);
    clear();
}

static Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

void Renderer::drawSorted(RenderBackend& backend) {
    _order.resize(_commands.size());
    for (uint32_t i = 0; i < _order.size(); ++i) _order[i] = i;
    std::stable_sort(_order.begin(), _order.end(),
                     [this](uint32_t a, uint32_t b) { return _commands[a].globalZ < _commands[b].globalZ; });

    _scissors.clear();
    const RenderCommand* batchHead = nullptr;
    auto flush = [&]() {
        if (batchHead && !_batchIndices.empty()) {
            backend.drawTriangles(batchHead->texture, batchHead->blend, batchHead->gray, _batchVertices.data(),
                                  static_cast<uint32_t>(_batchVertices.size()), _batchIndices.data(),
                                  static_cast<uint32_t>(_batchIndices.size()));
        }
        batchHead = nullptr;
        _batchVertices.clear();
        _batchIndices.clear();
    };

    for (uint32_t index : _order) {
        const RenderCommand& cmd = _commands[index];
        switch (cmd.kind) {
        case RenderCommand::Kind::Triangles: {
            bool fits = _batchVertices.size() + cmd.vertexCount <= std::numeric_limits<uint16_t>::max();
            if (batchHead && (batchHead->texture != cmd.texture || batchHead->blend != cmd.blend ||
                              batchHead->gray != cmd.gray || !fits))
                flush();
            if (!batchHead) batchHead = &cmd;
            uint32_t base = static_cast<uint32_t>(_batchVertices.size());
            _batchVertices.insert(_batchVertices.end(), _vertices.begin() + cmd.firstVertex,
                                  _vertices.begin() + cmd.firstVertex + cmd.vertexCount);
            for (uint32_t i = 0; i < cmd.indexCount; ++i)
                _batchIndices.push_back(static_cast<uint16_t>(base + _indices[cmd.firstIndex + i]));
            break;
        }
        case RenderCommand::Kind::PushScissor:
            flush();
            _scissors.push_back(_scissors.empty() ? cmd.scissor : intersect(_scissors.back(), cmd.scissor));
            backend.setScissor(&_scissors.back());
            break;
        case RenderCommand::Kind::PopScissor:
            flush();
            if (!_scissors.empty()) _scissors.pop_back();
            backend.setScissor(_scissors.empty() ? nullptr : &_scissors.back());
            break;
        case RenderCommand::Kind::Custom:
            flush();
            if (cmd.callback) cmd.callback(backend);
            break;
        }
    }
    flush();
    if (!_scissors.empty()) backend.setScissor(nullptr);
}

} // namespace eng
