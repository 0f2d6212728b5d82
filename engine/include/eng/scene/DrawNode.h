// Filled shapes in the node's space: rectangles and convex polygons (with an optional border), drawn in the
// order they were added, tinted by the node's colour and opacity. Main thread only.
#pragma once

#include <vector>

#include "eng/render/RenderCommand.h"
#include "eng/scene/Node.h"

namespace eng {

class DrawNode : public Node {
public:
    static DrawNode* create();

    // Corners `origin` and `destination`, in either order.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // A convex polygon; fewer than three points draw nothing.
    void drawSolidPoly(const Vec2* points, unsigned count, const Color4F& color);
    // The same, with a border of `borderWidth` centred on the outline (none when 0).
    void drawPolygon(const Vec2* points, unsigned count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void clear();

    // The box around everything drawn so far, in the node's space (zero when empty).
    Rect getDrawnBounds() const;
    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    DrawNode() = default;

private:
    void addTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);

    BlendFunc _blend = BlendFunc::ALPHA_PREMULTIPLIED;
    std::vector<Vertex> _vertices;  // three per triangle; straight colour
    std::vector<uint16_t> _indices;
    std::vector<Vertex> _world;
};

}  // namespace eng
