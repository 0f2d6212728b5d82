// A picture from the atlas placed in a bone's space: the four corners and texture coordinates are worked out
// once at load. Immutable after loading; shared by every skeleton made from the same data.
#pragma once

#include "eng/skeleton/Attachment.h"

namespace eng {

class Bone;

class RegionAttachment : public Attachment {
public:
    RegionAttachment(std::string name, std::string path) : Attachment(Type::Region, std::move(name), std::move(path)) {}

    float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f, width = 0.f, height = 0.f;

    // Binds the region and computes the corners; call after the placement fields are set.
    void setRegion(const AtlasRegion* region);

    // Corners in skeleton space (carried on by `to`), in the order bottom-left, bottom-right, top-right, top-left,
    // `stride` bytes apart.
    void computeWorldVertices(const Bone& bone, Vec2* out, size_t stride = sizeof(Vec2),
                              const AffineTransform& to = AffineTransform::IDENTITY) const;
    // Texture coordinates of the same corners.
    const Vec2* getUVs() const { return _uvs; }
    const Vec2* getOffsets() const { return _offsets; }

private:
    Vec2 _offsets[4];
    Vec2 _uvs[4];
};

}  // namespace eng
