// A picture from the atlas placed in a bone's space: the four corners and texture coordinates are worked out
// once at load. Immutable after loading; shared by every skeleton made from the same data.
#pragma once

#include <string>

#include "eng/base/Types.h"
#include "eng/skeleton/Atlas.h"

namespace eng {

class Bone;

class RegionAttachment {
public:
    RegionAttachment(std::string name, std::string path) : _name(std::move(name)), _path(std::move(path)) {}

    const std::string& getName() const { return _name; }
    // The atlas region's name.
    const std::string& getPath() const { return _path; }

    float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f, width = 0.f, height = 0.f;
    Color4F color;

    // Binds the region and computes the corners; call after the placement fields are set.
    void setRegion(const AtlasRegion* region);
    const AtlasRegion* getRegion() const { return _region; }

    // Corners in skeleton space, in the order bottom-left, bottom-right, top-right, top-left.
    void computeWorldVertices(const Bone& bone, Vec2 out[4]) const;
    // Texture coordinates of the same corners.
    const Vec2* getUVs() const { return _uvs; }
    const Vec2* getOffsets() const { return _offsets; }

private:
    std::string _name, _path;
    const AtlasRegion* _region = nullptr;
    Vec2 _offsets[4];
    Vec2 _uvs[4];
};

}  // namespace eng
