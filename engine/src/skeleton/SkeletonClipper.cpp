/*
 * Cuts triangles to a mask polygon and carries their texture coordinates along. begin turns the
 * polygon to positive area, notes whether it is convex, and stores its edge lines and a split into
 * triangles. cover then sorts a whole slot into outside, inside or across by its vertices, and
 * clip does the cutting, leaving its output in _vertices and _indices. The order is begin, then
 * cover and clip as often as needed, then end; each clip overwrites the output of the one before.
 */
#include "eng/skeleton/SkeletonClipper.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {

float cross(const Vec2& a, const Vec2& b, const Vec2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool inside(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& p) {
    return cross(a, b, p) >= 0.f && cross(b, c, p) >= 0.f && cross(c, a, p) >= 0.f;
}

}  // namespace

// Ear clipping: cut off a convex corner holding no other corner until three are left. A polygon that crosses
// itself may leave no ear; the first corner is cut then, so the loop always ends.
SkeletonClipper::Box SkeletonClipper::boxOf(const Vec2* points, size_t count) {
    Box box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (size_t i = 1; i < count; ++i) {
        box.minX = std::min(box.minX, points[i].x), box.maxX = std::max(box.maxX, points[i].x);
        box.minY = std::min(box.minY, points[i].y), box.maxY = std::max(box.maxY, points[i].y);
    }
    return box;
}

// True when p lies on the inner side of each edge line, which means inside the polygon only when
// it is convex; callers test _convex first. Points on an edge count as inside.
bool SkeletonClipper::holds(const Vec2& p) const {
    for (const Edge& e : _edges)
        if (e.x * p.x + e.y * p.y + e.c < 0.f) return false;
    return true;
}

void SkeletonClipper::begin(const Vec2* polygon, size_t count) {
    _active = true;
    _convex = false;
    _pieces.clear();
    _pieceBounds.clear();
    std::vector<Vec2> ring(polygon, polygon + count);
    float area = 0.f;
    for (size_t i = 0; i < count; ++i) {
        const Vec2& p = ring[i];
        const Vec2& q = ring[(i + 1) % count];
        area += p.x * q.y - q.x * p.y;
    }
    // The sum is twice the signed area. A mask with fewer than three corners or almost no area
    // stays active with no pieces, so cover answers Outside and everything under it is hidden. The
    // negated comparison also catches NaN, which a plain <= would let through.
    if (count < 3 || !(std::fabs(area) > 1e-6f)) return;
    if (area < 0.f) std::reverse(ring.begin(), ring.end());
    _ring = ring;
    _bounds = boxOf(ring.data(), count);
    _convex = true;
    for (size_t i = 0; i < count && _convex; ++i)
        _convex = cross(ring[(i + count - 1) % count], ring[i], ring[(i + 1) % count]) >= 0.f;
    // Each edge as a line: the inside is where x * p.x + y * p.y + c >= 0 (the same sign as cross).
    _edges.clear();
    for (size_t i = 0; i < count; ++i) {
        const Vec2 &a = ring[i], &b = ring[(i + 1) % count];
        // This is cross(a, b, p) multiplied out. For a = (0, 0) and b = (2, 0) it gives {0, 2, 0},
        // and p = (1, 3) scores 6, on the inner side.
        _edges.push_back({a.y - b.y, b.x - a.x, a.x * b.y - a.y * b.x});
    }
    while (ring.size() > 3) {
        size_t n = ring.size(), ear = 0;
        for (size_t i = 0; i < n; ++i) {
            const Vec2 &a = ring[(i + n - 1) % n], &b = ring[i], &c = ring[(i + 1) % n];
            if (cross(a, b, c) <= 0.f) continue;
            bool empty = true;
            // The ear's own corners are left out, since inside counts the border and would find
            // them each time.
            for (size_t k = 0; k < n && empty; ++k)
                if (k != i && k != (i + 1) % n && k != (i + n - 1) % n && inside(a, b, c, ring[k])) empty = false;
            if (empty) {
                ear = i;
                break;
            }
        }
        const Vec2 &a = ring[(ear + n - 1) % n], &b = ring[ear], &c = ring[(ear + 1) % n];
        // A flat or reflex corner cut as a fallback adds no piece but still leaves the ring, so
        // the loop shrinks it by one each round.
        if (cross(a, b, c) > 0.f) _pieces.insert(_pieces.end(), {a, b, c});
        ring.erase(ring.begin() + static_cast<long>(ear));
    }
    if (cross(ring[0], ring[1], ring[2]) > 0.f) _pieces.insert(_pieces.end(), {ring[0], ring[1], ring[2]});
    for (size_t piece = 0; piece < _pieces.size(); piece += 3) _pieceBounds.push_back(boxOf(&_pieces[piece], 3));
}

SkeletonClipper::Cover SkeletonClipper::cover(const Vertex* vertices, uint32_t count) const {
    if (_pieces.empty() || count == 0) return Cover::Outside;
    Box box{vertices[0].position.x, vertices[0].position.y, vertices[0].position.x, vertices[0].position.y};
    // Only a convex mask can answer Inside: the vertices of a slot may all lie in a concave one
    // while its triangles cross the notch.
    bool inside = _convex;
    for (uint32_t i = 0; i < count; ++i) {
        const Vec2& p = vertices[i].position;
        box.minX = std::min(box.minX, p.x), box.maxX = std::max(box.maxX, p.x);
        box.minY = std::min(box.minY, p.y), box.maxY = std::max(box.maxY, p.y);
        inside = inside && holds(p);
    }
    if (!box.overlaps(_bounds)) return Cover::Outside;
    return inside ? Cover::Inside : Cover::Across;
}

void SkeletonClipper::clip(const Vertex* vertices, const uint16_t* indices, uint32_t indexCount) {
    _vertices.clear();
    _indices.clear();
    if (_pieces.empty()) return;
    for (uint32_t t = 0; t + 2 < indexCount; t += 3) {
        const Vertex &v0 = vertices[indices[t]], &v1 = vertices[indices[t + 1]], &v2 = vertices[indices[t + 2]];
        float det = cross(v0.position, v1.position, v2.position);
        // keep divides by det, so triangles without area are dropped first.
        if (det == 0.f) continue;
        const Vec2 corners[3] = {v0.position, v1.position, v2.position};
        const Box box = boxOf(corners, 3);
        if (!box.overlaps(_bounds)) continue;
        if (_convex && holds(v0.position) && holds(v1.position) && holds(v2.position)) {
            // Indices are 16 bits wide, so the output stops at 65535 vertices and keeps what was
            // cut so far.
            if (_vertices.size() + 3 > std::numeric_limits<uint16_t>::max()) return;
            auto first = static_cast<uint16_t>(_vertices.size());
            _vertices.insert(_vertices.end(), {v0, v1, v2});
            _indices.insert(_indices.end(),
                            {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)});
            continue;
        }
        // A convex polygon cuts in one pass; a concave one piece by piece, against the pieces the triangle touches.
        if (_convex) {
            if (!keep(v0, v1, v2, det, _ring.data(), _ring.size())) return;
            continue;
        }
        for (size_t piece = 0; piece < _pieces.size(); piece += 3)
            if (box.overlaps(_pieceBounds[piece / 3]) && !keep(v0, v1, v2, det, &_pieces[piece], 3)) return;
    }
}

// Cuts one triangle by a convex mask with positive area and appends the rest as a fan. Returns
// false only when the output is full, which ends clip; a triangle cut away entirely returns true.
// A negative det is fine, since the weights are quotients of areas with the same turn.
bool SkeletonClipper::keep(const Vertex& v0, const Vertex& v1, const Vertex& v2, float det, const Vec2* mask,
                           size_t corners) {
    // Sutherland-Hodgman against the mask's edges.
    _polygon = {v0.position, v1.position, v2.position};
    for (size_t e = 0; e < corners && !_polygon.empty(); ++e) {
        const Vec2& a = mask[e];
        const Vec2& b = mask[e + 1 == corners ? 0 : e + 1];
        _next.clear();
        for (size_t i = 0, n = _polygon.size(); i < n; ++i) {
            const Vec2& p = _polygon[i];
            const Vec2& q = _polygon[i + 1 == n ? 0 : i + 1];
            float dp = cross(a, b, p), dq = cross(a, b, q);
            if (dp >= 0.f) _next.push_back(p);
            // The edge crosses the line where the signed distance reaches 0: dp = 3 and dq = -1
            // give 3 / 4 of the way from p to q. The two lie on different sides here, so dp - dq
            // is not 0.
            if ((dp >= 0.f) != (dq >= 0.f)) _next.push_back(p + (q - p) * (dp / (dp - dq)));
        }
        _polygon.swap(_next);
    }
    if (_polygon.size() < 3) return true;
    if (_vertices.size() + _polygon.size() > std::numeric_limits<uint16_t>::max()) return false;
    auto first = static_cast<uint16_t>(_vertices.size());
    // Rounding may carry a cut point's coordinates a hair outside the triangle's own: they are held within them.
    const Vec2 &t0 = v0.texCoord, &t1 = v1.texCoord, &t2 = v2.texCoord;
    const Vec2 low(std::min({t0.x, t1.x, t2.x}), std::min({t0.y, t1.y, t2.y}));
    const Vec2 high(std::max({t0.x, t1.x, t2.x}), std::max({t0.y, t1.y, t2.y}));
    for (const Vec2& p : _polygon) {
        // Barycentric weights in the source triangle carry its texture coordinates.
        float w1 = cross(v0.position, p, v2.position) / det;
        float w2 = cross(v0.position, v1.position, p) / det;
        float w0 = 1.f - w1 - w2;
        Vec2 t = t0 * w0 + t1 * w1 + t2 * w2;
        _vertices.push_back({p, v0.color, {std::clamp(t.x, low.x, high.x), std::clamp(t.y, low.y, high.y)}});
    }
    for (size_t i = 1; i + 1 < _polygon.size(); ++i)
        _indices.insert(_indices.end(),
                        {first, static_cast<uint16_t>(first + i), static_cast<uint16_t>(first + i + 1)});
    return true;
}

}  // namespace eng
