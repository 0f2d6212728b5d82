// An attachment given by vertices: placed in the slot bone's space, or weighted over several bones, optionally
// offset per skeleton by deform keys. Meshes and clipping polygons are made of them. Immutable after loading;
// shared by every skeleton made from the same data.
#pragma once

#include <vector>

#include "eng/render/RenderCommand.h"
#include "eng/skeleton/Attachment.h"

namespace eng {

class Skeleton;
struct Slot;

class VertexAttachment : public Attachment {
public:
    // Plain: x, y per vertex in the slot bone's space. Weighted: per vertex, `bones` holds a count n and then n
    // bone indices, and `vertices` holds x, y, weight for each of those bones.
    std::vector<int> bones;
    std::vector<float> vertices;
    size_t vertexCount = 0;

    bool isWeighted() const { return !bones.empty(); }
    size_t getVertexCount() const { return vertexCount; }
    // Floats a deform key holds: two per vertex, or two per bone influence when weighted.
    size_t getDeformLength() const { return isWeighted() ? vertices.size() / 3 * 2 : vertices.size(); }

    // Skeleton-space positions of every vertex (carried on by `to`), offset by the slot's deform when it holds one
    // of the right length, written `stride` bytes apart.
    void computeWorldVertices(const Skeleton& skeleton, const Slot& slot, Vec2* out, size_t stride = sizeof(Vec2),
                              const AffineTransform& to = AffineTransform::IDENTITY) const;
    // The same positions in one pass into whole vertices for drawing, each with `color` and its `uvs` entry.
    void computeDrawVertices(const Skeleton& skeleton, const Slot& slot, Vertex* out, const Vec2* uvs, Color4B color,
                             const AffineTransform& to) const;

protected:
    using Attachment::Attachment;

private:
    // Calls emit(i, position) for every vertex in order.
    template <typename Emit>
    void eachWorldVertex(const Skeleton& skeleton, const Slot& slot, const AffineTransform& to, Emit emit) const;
    template <bool kDeformed, typename Emit>
    void weightedVertices(const Skeleton& skeleton, const float* deform, const AffineTransform& to, Emit emit) const;
};

}  // namespace eng
