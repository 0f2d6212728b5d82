// A textured triangle mesh in a slot (see VertexAttachment for its vertices). Linked meshes share another mesh's
// shape and may take its deform keys. Immutable after loading; shared by every skeleton made from the same data.
#pragma once

#include "eng/skeleton/VertexAttachment.h"

namespace eng {

class MeshAttachment : public VertexAttachment {
public:
    MeshAttachment(std::string name, std::string path)
        : VertexAttachment(Type::Mesh, std::move(name), std::move(path)) {}

    std::vector<float> regionUVs;  // u, v per vertex, 0..1 over the unpacked picture, v down
    std::vector<uint16_t> triangles;
    int hullLength = 0;
    float width = 0.f, height = 0.f;

    // Binds the region and works out the page texture coordinates.
    void setRegion(const AtlasRegion* region);
    const std::vector<Vec2>& getUVs() const { return _uvs; }

    // Takes the parent's shape; with `inheritDeform` the parent's deform keys move this mesh too.
    void linkTo(const MeshAttachment& parent, bool inheritDeform);
    // The mesh whose deform keys apply to this one.
    const MeshAttachment* getDeformSource() const { return _deformSource ? _deformSource : this; }

private:
    std::vector<Vec2> _uvs;
    const MeshAttachment* _deformSource = nullptr;
};

}  // namespace eng
