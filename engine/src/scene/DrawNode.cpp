/*
 * Collects coloured triangles in the node's own space and hands them to the renderer as one
 * indexed batch. The shape methods all end in addTriangle(), which appends to _vertices and
 * _indices, so shapes pile up until clear() empties both. draw() derives _world from the stored
 * vertices on each call, which leaves the originals untransformed and untinted for the next frame.
 */
#include "eng/scene/DrawNode.h"

#include <algorithm>
#include <limits>

#include "eng/render/Renderer.h"
#include "scene/QuadMath.h"

namespace eng {

DrawNode* DrawNode::create() {
    auto* node = new DrawNode();
    return created(node, node->init());
}

void DrawNode::addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    // Indices are 16 bits wide, so a triangle that would take the vertex count past 65535 is
    // dropped whole. That leaves room for 21845 triangles between two calls of clear().
    if (_vertices.size() + 3 > std::numeric_limits<uint16_t>::max()) return;
    Color4B bytes = toColor4B(color);
    for (const Vec2& p : {a, b, c}) {
        _indices.push_back(static_cast<uint16_t>(_vertices.size()));
        Vertex v;
        v.position = p;
        v.color = bytes;
        _vertices.push_back(v);
    }
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    Vec2 corners[4] = {origin, {destination.x, origin.y}, destination, {origin.x, destination.y}};
    drawSolidPoly(corners, 4, color);
}

void DrawNode::drawSolidPoly(const Vec2* points, unsigned count, const Color4F& color) {
    if (!points || count < 3) return;
    // A fan around points[0]: four points give the triangles (0,1,2) and (0,2,3). A convex outline
    // is filled exactly; a concave one may be covered outside its edges.
    for (unsigned i = 1; i + 1 < count; ++i) addTriangle(points[0], points[i], points[i + 1], color);
}

void DrawNode::drawPolygon(const Vec2* points, unsigned count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    drawSolidPoly(points, count, fillColor);
    // Two points are too few for a fill but still get a border, so this limit is lower than the
    // one in drawSolidPoly().
    if (!points || count < 2 || borderWidth <= 0) return;
    float half = borderWidth * 0.5f;
    for (unsigned i = 0; i < count; ++i) {
        Vec2 a = points[i], b = points[(i + 1) % count];
        Vec2 d = (b - a).normalized();
        // The edge direction turned by 90 degrees and cut to half the width, so the border lies
        // half inside and half outside the outline.
        Vec2 n(-d.y * half, d.x * half);
        Vec2 a0 = a - d * half, b0 = b + d * half;  // overlap at the corners so that they are closed
        addTriangle(a0 + n, a0 - n, b0 + n, borderColor);
        addTriangle(b0 + n, a0 - n, b0 - n, borderColor);
    }
}

void DrawNode::clear() {
    _vertices.clear();
    _indices.clear();
}

Rect DrawNode::getDrawnBounds() const {
    if (_vertices.empty()) return Rect::ZERO;
    float x0 = _vertices[0].position.x, x1 = x0, y0 = _vertices[0].position.y, y1 = y0;
    for (const Vertex& v : _vertices) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void DrawNode::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    if (_vertices.empty()) return;
    Color4B tint(getDisplayedColor(), getDisplayedOpacity());
    _world.resize(_vertices.size());
    for (size_t i = 0; i < _vertices.size(); ++i) {
        const Vertex& v = _vertices[i];
        Color4B c = quadmath::multiply(v.color, tint);
        _world[i].position = transform.apply(v.position);
        _world[i].color = quadmath::vertexColor({c.r, c.g, c.b}, c.a, _blend);
    }
    renderer->addTriangles(getGlobalZOrder(), nullptr, _blend, _world.data(), static_cast<uint32_t>(_world.size()),
                           _indices.data(), static_cast<uint32_t>(_indices.size()));
}

}  // namespace eng
