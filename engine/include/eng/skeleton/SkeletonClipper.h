// Masks a skeleton's triangles with a clipping polygon on the CPU: the polygon is cut into triangles (it may be
// concave), and every drawn triangle is clipped against those of them its bounds touch, texture coordinates carried
// along. Triangles outside the polygon's bounds go without cutting, and so do those wholly inside a convex one.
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

    // Where a slot's vertices lie: all outside the polygon's bounds (nothing is kept), all inside a convex polygon
    // (everything is kept as it is), or neither (its triangles need clipping).
    enum class Cover : uint8_t { Outside, Inside, Across };
    Cover cover(const Vertex* vertices, uint32_t count) const;

    // Clips the triangles (indices into `vertices`) and keeps what lies inside, in getVertices and getIndices.
    void clip(const Vertex* vertices, const uint16_t* indices, uint32_t indexCount);
    const std::vector<Vertex>& getVertices() const { return _vertices; }
    const std::vector<uint16_t>& getIndices() const { return _indices; }

private:
    struct Box {
        float minX, minY, maxX, maxY;
        bool overlaps(const Box& o) const {
            return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
        }
    };
    static Box boxOf(const Vec2* points, size_t count);
    bool holds(const Vec2& p) const;
    // Cuts the triangle to the convex `mask` and keeps the rest; false when the 16-bit indices are used up.
    bool keep(const Vertex& v0, const Vertex& v1, const Vertex& v2, float det, const Vec2* mask, size_t corners);

    struct Edge {
        float x, y, c;
    };

    bool _active = false;
    bool _convex = false;
    std::vector<Edge> _edges;  // the polygon's edges as lines
    Box _bounds{};
    std::vector<Vec2> _ring;    // the polygon, counter-clockwise
    std::vector<Vec2> _pieces;  // the polygon's triangles, three counter-clockwise corners each
    std::vector<Box> _pieceBounds;
    std::vector<Vec2> _polygon, _next;
    std::vector<Vertex> _vertices;
    std::vector<uint16_t> _indices;
};

}  // namespace eng
