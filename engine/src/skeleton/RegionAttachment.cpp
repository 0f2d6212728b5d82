/*
 * Works out the corners and page UVs of a textured rectangle ahead of time for each frame, then
 * carries the corners through a bone into the caller's buffer. setRegions has placeFrame bake
 * position, rotation, scale and size into _corners, so the stored corners do not follow a later
 * change to those fields by themselves.
 */
#include "eng/skeleton/RegionAttachment.h"

#include <cmath>

#include "eng/skeleton/Bone.h"

namespace eng {

void RegionAttachment::setRegions(std::vector<const AtlasRegion*> frames, int setupFrame) {
    _regions = std::move(frames);
    _setupFrame = setupFrame >= 0 && setupFrame < static_cast<int>(_regions.size()) ? setupFrame : 0;
    _corners.assign(static_cast<size_t>(getFrameCount()), Corners());
    for (size_t i = 0; i < _regions.size(); ++i) placeFrame(_regions[i], _corners[i]);
}

void RegionAttachment::placeFrame(const AtlasRegion* region, Corners& out) const {
    // Returning here leaves the frame's default Corners and keeps the divisions below from meeting
    // a zero size.
    if (!region || region->originalWidth <= 0 || region->originalHeight <= 0) return;

    // The packed picture may be trimmed: place it inside the original rectangle, centred on (x, y).
    float regionScaleX = width / region->originalWidth * scaleX;
    float regionScaleY = height / region->originalHeight * scaleY;
    // With width 200, original width 100, scaleX 1, offsetX 10 and packed width 50, left is -100 +
    // 20 = -80 and right is -80 + 100 = 20.
    float left = -width / 2 * scaleX + region->offsetX * regionScaleX;
    float bottom = -height / 2 * scaleY + region->offsetY * regionScaleY;
    float right = left + region->width * regionScaleX;
    float top = bottom + region->height * regionScaleY;

    float radians = rotation * 3.14159265358979f / 180.f;
    float cosR = std::cos(radians), sinR = std::sin(radians);
    // The UVs below follow this same corner order, so both have to change together.
    const Vec2 corners[4] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
    for (int i = 0; i < 4; ++i)
        out.offsets[i] = {x + corners[i].x * cosR - corners[i].y * sinR, y + corners[i].x * sinR + corners[i].y * cosR};

    float u = region->u, v = region->v, u2 = region->u2, v2 = region->v2;
    if (region->degrees == 90) {
        // Stored a quarter turn counter-clockwise: the picture's left edge runs along the page's bottom.
        out.uvs[0] = {u2, v2};
        out.uvs[1] = {u2, v};
        out.uvs[2] = {u, v};
        out.uvs[3] = {u, v2};
    } else {
        out.uvs[0] = {u, v2};
        out.uvs[1] = {u2, v2};
        out.uvs[2] = {u2, v};
        out.uvs[3] = {u, v};
    }
}

// stride is in bytes, which lets the positions land inside larger interleaved vertices.
void RegionAttachment::computeWorldVertices(const Bone& bone, Vec2* out, size_t stride, const AffineTransform& to,
                                            int frame) const {
    const Vec2* offsets = getOffsets(frame);
    for (int i = 0; i < 4; ++i)
        *reinterpret_cast<Vec2*>(reinterpret_cast<char*>(out) + i * stride) = to.apply(bone.localToWorld(offsets[i]));
}

}  // namespace eng
