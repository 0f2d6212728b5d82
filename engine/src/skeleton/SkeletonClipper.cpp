/*
 * Cuts triangles down to the part inside a polygon mask. begin splits the mask into
 * counterclockwise triangles, three points each in _pieces; clip intersects each source triangle
 * with each piece and collects the remains in _vertices and _indices, which the next clip
 * overwrites. Working with triangles lets a concave mask be handled by a clip that needs convex
 * shapes.
 */
#include "eng/skeleton/SkeletonClipper.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {

// Twice the signed area of a, b, c, positive when c lies left of the line from a to b: (0,0),
// (1,0), (0,1) gives 1.
float cross(const Vec2& a, const Vec2& b, const Vec2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Expects a counterclockwise triangle; points on an edge count as inside.
bool inside(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& p) {
    return cross(a, b, p) >= 0.f && cross(b, c, p) >= 0.f && cross(c, a, p) >= 0.f;
}

}  // namespace

// Ear clipping: cut off a convex corner holding no other corner until three are left. A polygon that crosses
// itself may leave no ear; the first corner is cut then, so the loop always ends.
void SkeletonClipper::begin(const Vec2* polygon, size_t count) {
    _active = true;
    _pieces.clear();
    std::vector<Vec2> ring(polygon, polygon + count);
    float area = 0.f;
    for (size_t i = 0; i < count; ++i) {
        const Vec2& p = ring[i];
        const Vec2& q = ring[(i + 1) % count];
        area += p.x * q.y - q.x * p.y;
    }
    // _active is already set but _pieces stays empty, so a mask without area hides everything. The
    // negated comparison also catches a NaN area.
    if (count < 3 || !(std::fabs(area) > 1e-6f)) return;
    // Both the corner test below and the edge test in clip rely on counterclockwise order.
    if (area < 0.f) std::reverse(ring.begin(), ring.end());
    while (ring.size() > 3) {
        size_t n = ring.size(), ear = 0;
        for (size_t i = 0; i < n; ++i) {
            const Vec2 &a = ring[(i + n - 1) % n], &b = ring[i], &c = ring[(i + 1) % n];
            // A reflex or straight corner is no ear.
            if (cross(a, b, c) <= 0.f) continue;
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k)
                if (k != i && k != (i + 1) % n && k != (i + n - 1) % n && inside(a, b, c, ring[k])) empty = false;
            if (empty) {
                ear = i;
                break;
            }
        }
        const Vec2 &a = ring[(ear + n - 1) % n], &b = ring[ear], &c = ring[(ear + 1) % n];
        // The fallback corner may be reflex or flat; it is then removed without adding a piece.
        if (cross(a, b, c) > 0.f) _pieces.insert(_pieces.end(), {a, b, c});
        ring.erase(ring.begin() + static_cast<long>(ear));
    }
    if (cross(ring[0], ring[1], ring[2]) > 0.f) _pieces.insert(_pieces.end(), {ring[0], ring[1], ring[2]});
}

void SkeletonClipper::clip(const Vertex* vertices, const uint16_t* indices, uint32_t indexCount) {
    _vertices.clear();
    _indices.clear();
    for (uint32_t t = 0; t + 2 < indexCount; t += 3) {
        const Vertex &v0 = vertices[indices[t]], &v1 = vertices[indices[t + 1]], &v2 = vertices[indices[t + 2]];
        float det = cross(v0.position, v1.position, v2.position);
        // A triangle without area shows nothing, and det is a divisor below. Either sign is fine,
        // as the weights are ratios.
        if (det == 0.f) continue;
        for (size_t piece = 0; piece < _pieces.size(); piece += 3) {
            // Sutherland-Hodgman against the piece's three edges.
            _polygon = {v0.position, v1.position, v2.position};
            for (int e = 0; e < 3 && !_polygon.empty(); ++e) {
                const Vec2& a = _pieces[piece + e];
                const Vec2& b = _pieces[piece + (e + 1) % 3];
                _next.clear();
                for (size_t i = 0; i < _polygon.size(); ++i) {
                    const Vec2& p = _polygon[i];
                    const Vec2& q = _polygon[(i + 1) % _polygon.size()];
                    float dp = cross(a, b, p), dq = cross(a, b, q);
                    if (dp >= 0.f) _next.push_back(p);
                    // The signs differ here, so the divisor is not zero. With dp = 3 and dq = -1
                    // the new corner lies 3/4 of the way from p to q.
                    if ((dp >= 0.f) != (dq >= 0.f)) _next.push_back(p + (q - p) * (dp / (dp - dq)));
                }
                _polygon.swap(_next);
            }
            if (_polygon.size() < 3) continue;
            // Indices have 16 bits. The triangles gathered so far are complete and stay usable.
            if (_vertices.size() + _polygon.size() > std::numeric_limits<uint16_t>::max()) return;
            auto first = static_cast<uint16_t>(_vertices.size());
            for (const Vec2& p : _polygon) {
                // Barycentric weights in the source triangle carry its texture coordinates.
                float w1 = cross(v0.position, p, v2.position) / det;
                float w2 = cross(v0.position, v1.position, p) / det;
                float w0 = 1.f - w1 - w2;
                _vertices.push_back({p, v0.color, v0.texCoord * w0 + v1.texCoord * w1 + v2.texCoord * w2});
            }
            // A fan from the first corner, valid because the clipped shape is convex: five corners
            // give 0-1-2, 0-2-3 and 0-3-4.
            for (size_t i = 1; i + 1 < _polygon.size(); ++i)
                _indices.insert(_indices.end(),
                                {first, static_cast<uint16_t>(first + i), static_cast<uint16_t>(first + i + 1)});
        }
    }
}

}  // namespace eng
