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

    // Binds the region, or a sequence's regions (any may be missing), and works out each frame's page texture
    // coordinates.
    void setRegion(const AtlasRegion* region) { setRegions({region}, 0); }
    void setRegions(std::vector<const AtlasRegion*> frames, int setupFrame);
    // Works the texture coordinates out again, after the shape changed (linking).
    void updateUVs();
    const std::vector<Vec2>& getUVs(int frame = -1) const { return _uvs[clampFrame(frame)]; }

    // Takes the parent's shape; with `inheritDeform` the parent's deform keys move this mesh too.
    void linkTo(const MeshAttachment& parent, bool inheritDeform);
    // The mesh whose deform keys apply to this one.
    const MeshAttachment* getDeformSource() const { return _deformSource ? _deformSource : this; }

private:
    void placeUVs(const AtlasRegion& region, std::vector<Vec2>& out) const;

    std::vector<std::vector<Vec2>> _uvs = std::vector<std::vector<Vec2>>(1);  // one list per frame
    const MeshAttachment* _deformSource = nullptr;
};

}  // namespace eng
