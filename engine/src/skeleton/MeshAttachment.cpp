/*
 * Turns the mesh's region-relative UVs into page UVs, one set for each frame. setRegions stores
 * the frames and rebuilds the sets through updateUVs, which hands each non-null region to
 * placeUVs. linkTo copies another mesh's geometry but leaves _uvs alone, so updateUVs or
 * setRegions has to run after it for the page UVs to match the copied regionUVs.
 */
#include "eng/skeleton/MeshAttachment.h"

namespace eng {

void MeshAttachment::setRegions(std::vector<const AtlasRegion*> frames, int setupFrame) {
    _regions = std::move(frames);
    _setupFrame = setupFrame >= 0 && setupFrame < static_cast<int>(_regions.size()) ? setupFrame : 0;
    updateUVs();
}

void MeshAttachment::updateUVs() {
    // A frame whose region is null or has no size keeps these default values.
    _uvs.assign(static_cast<size_t>(getFrameCount()), std::vector<Vec2>(getVertexCount()));
    for (size_t frame = 0; frame < _regions.size(); ++frame)
        if (_regions[frame]) placeUVs(*_regions[frame], _uvs[frame]);
}

void MeshAttachment::placeUVs(const AtlasRegion& region, std::vector<Vec2>& out) const {
    size_t count = out.size();
    if (region.width <= 0 || region.height <= 0) return;
    // Region UVs span the picture before trimming; the page holds only the packed (trimmed) rectangle.
    float origW = static_cast<float>(region.originalWidth > 0 ? region.originalWidth : region.width);
    float origH = static_cast<float>(region.originalHeight > 0 ? region.originalHeight : region.height);
    // offsetY counts up from the bottom while fy runs down from the top: original height 100,
    // packed 60 and offsetY 10 leave top = 30.
    float top = origH - region.height - region.offsetY;
    float du = region.u2 - region.u, dv = region.v2 - region.v;
    for (size_t i = 0; i < count; ++i) {
        float fx = (regionUVs[2 * i] * origW - region.offsetX) / region.width;
        float fy = (regionUVs[2 * i + 1] * origH - top) / region.height;
        if (region.degrees == 90)
            out[i] = {region.u + fy * du, region.v2 - fx * dv};  // the picture's top edge runs up the page's left
        else
            out[i] = {region.u + fx * du, region.v + fy * dv};
    }
}

void MeshAttachment::linkTo(const MeshAttachment& parent, bool inheritDeform) {
    bones = parent.bones;
    vertices = parent.vertices;
    regionUVs = parent.regionUVs;
    triangles = parent.triangles;
    hullLength = parent.hullLength;
    vertexCount = parent.vertexCount;
    _deformSource = inheritDeform ? parent.getDeformSource() : nullptr;
}

}  // namespace eng
