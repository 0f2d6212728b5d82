// A picture from the atlas placed in a bone's space: the four corners and texture coordinates are worked out
// once at load. Immutable after loading; shared by every skeleton made from the same data.
#pragma once

#include <vector>

#include "eng/skeleton/Attachment.h"

namespace eng {

class Bone;

class RegionAttachment : public Attachment {
public:
    RegionAttachment(std::string name, std::string path) : Attachment(Type::Region, std::move(name), std::move(path)) {}

    float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f, width = 0.f, height = 0.f;

    // Binds the region, or a sequence's regions (any may be missing), and computes each frame's corners; call after
    // the placement fields are set.
    void setRegion(const AtlasRegion* region) { setRegions({region}, 0); }
    void setRegions(std::vector<const AtlasRegion*> frames, int setupFrame);

    // Corners of a frame (-1: the setup frame) in skeleton space (carried on by `to`), in the order bottom-left,
    // bottom-right, top-right, top-left, `stride` bytes apart.
    void computeWorldVertices(const Bone& bone, Vec2* out, size_t stride = sizeof(Vec2),
                              const AffineTransform& to = AffineTransform::IDENTITY, int frame = -1) const;
    // Texture coordinates of the same corners.
    const Vec2* getUVs(int frame = -1) const { return _corners[clampFrame(frame)].uvs; }
    const Vec2* getOffsets(int frame = -1) const { return _corners[clampFrame(frame)].offsets; }

private:
    struct Corners {
        Vec2 offsets[4];
        Vec2 uvs[4];
    };
    void placeFrame(const AtlasRegion* region, Corners& out) const;

    std::vector<Corners> _corners = std::vector<Corners>(1);  // one per frame
};

}  // namespace eng
