// Masks a skeleton's triangles with a clipping polygon on the CPU: the polygon is cut into triangles (it may be
// concave), and every drawn triangle is clipped against each of them, texture coordinates carried along.
// Main thread only; one per skeleton node, its buffers reused from frame to frame.
#pragma once

#include <cstdint>
#include <vector>

#include "eng/render/RenderCommand.h"

namespace eng {

class SkeletonClipper {
public:
    // Starts masking with a polygon in drawing space; a polygon without area masks everything away.
    void begin(const Vec2* polygon, size_t count);
    void end() { _active = false; }
    bool isActive() const { return _active; }

    // Clips the triangles (indices into `vertices`) and keeps what lies inside, in getVertices and getIndices.
    void clip(const Vertex* vertices, const uint16_t* indices, uint32_t indexCount);
    const std::vector<Vertex>& getVertices() const { return _vertices; }
    const std::vector<uint16_t>& getIndices() const { return _indices; }

private:
    bool _active = false;
    std::vector<Vec2> _pieces;  // the polygon's triangles, three counter-clockwise corners each
    std::vector<Vec2> _polygon, _next;
    std::vector<Vertex> _vertices;
    std::vector<uint16_t> _indices;
};

}  // namespace eng
