// A textured triangle mesh in a slot: vertices placed in the slot bone's space, or weighted over several bones,
// optionally offset per skeleton by deform keys. Linked meshes share another mesh's shape and may take its deform
// keys. Immutable after loading; shared by every skeleton made from the same data.
#pragma once

#include <vector>

#include "eng/skeleton/Attachment.h"

namespace eng {

class Skeleton;
struct Slot;

class MeshAttachment : public Attachment {
public:
    MeshAttachment(std::string name, std::string path) : Attachment(Type::Mesh, std::move(name), std::move(path)) {}

    // Plain: x, y per vertex in the slot bone's space. Weighted: per vertex, `bones` holds a count n and then n
    // bone indices, and `vertices` holds x, y, weight for each of those bones.
    std::vector<int> bones;
    std::vector<float> vertices;
    std::vector<float> regionUVs;  // u, v per vertex, 0..1 over the unpacked picture, v down
    std::vector<uint16_t> triangles;
    int hullLength = 0;
    float width = 0.f, height = 0.f;

    bool isWeighted() const { return !bones.empty(); }
    size_t getVertexCount() const { return regionUVs.size() / 2; }
    // Floats a deform key holds: two per vertex, or two per bone influence when weighted.
    size_t getDeformLength() const { return isWeighted() ? vertices.size() / 3 * 2 : vertices.size(); }

    // Binds the region and works out the page texture coordinates.
    void setRegion(const AtlasRegion* region);
    const std::vector<Vec2>& getUVs() const { return _uvs; }

    // Takes the parent's shape; with `inheritDeform` the parent's deform keys move this mesh too.
    void linkTo(const MeshAttachment& parent, bool inheritDeform);
    // The mesh whose deform keys apply to this one.
    const MeshAttachment* getDeformSource() const { return _deformSource ? _deformSource : this; }

    // Skeleton-space positions of every vertex (carried on by `to`), offset by the slot's deform when it holds one
    // of the right length, written `stride` bytes apart.
    void computeWorldVertices(const Skeleton& skeleton, const Slot& slot, Vec2* out, size_t stride = sizeof(Vec2),
                              const AffineTransform& to = AffineTransform::IDENTITY) const;

private:
    template <bool kDeformed>
    void weightedVertices(const Skeleton& skeleton, const float* deform, Vec2* out, size_t stride,
                          const AffineTransform& to) const;

    std::vector<Vec2> _uvs;
    const MeshAttachment* _deformSource = nullptr;
};

}  // namespace eng
