// An attachment given by vertices: placed in the slot bone's space, or weighted over several bones, optionally
// offset per skeleton by deform keys. Meshes and clipping polygons are made of them. Immutable after loading;
// shared by every skeleton made from the same data.
#pragma once

#include <vector>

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

protected:
    using Attachment::Attachment;

private:
    template <bool kDeformed>
    void weightedVertices(const Skeleton& skeleton, const float* deform, Vec2* out, size_t stride,
                          const AffineTransform& to) const;
};

}  // namespace eng
