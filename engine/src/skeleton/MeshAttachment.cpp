#include "eng/skeleton/MeshAttachment.h"

#include "eng/skeleton/Skeleton.h"

namespace eng {

void MeshAttachment::setRegion(const AtlasRegion* region) {
    _region = region;
    size_t count = getVertexCount();
    _uvs.assign(count, Vec2());
    if (!region || region->width <= 0 || region->height <= 0) return;
    // Region UVs span the picture before trimming; the page holds only the packed (trimmed) rectangle.
    float origW = static_cast<float>(region->originalWidth > 0 ? region->originalWidth : region->width);
    float origH = static_cast<float>(region->originalHeight > 0 ? region->originalHeight : region->height);
    float top = origH - region->height - region->offsetY;
    float du = region->u2 - region->u, dv = region->v2 - region->v;
    for (size_t i = 0; i < count; ++i) {
        float fx = (regionUVs[2 * i] * origW - region->offsetX) / region->width;
        float fy = (regionUVs[2 * i + 1] * origH - top) / region->height;
        if (region->degrees == 90)
            _uvs[i] = {region->u + fy * du, region->v2 - fx * dv};  // the picture's top edge runs up the page's left
        else
            _uvs[i] = {region->u + fx * du, region->v + fy * dv};
    }
}

void MeshAttachment::linkTo(const MeshAttachment& parent, bool inheritDeform) {
    bones = parent.bones;
    vertices = parent.vertices;
    regionUVs = parent.regionUVs;
    triangles = parent.triangles;
    hullLength = parent.hullLength;
    _deformSource = inheritDeform ? parent.getDeformSource() : nullptr;
}

void MeshAttachment::computeWorldVertices(const Skeleton& skeleton, const Slot& slot, Vec2* out) const {
    const float* deform = slot.deform.size() == getDeformLength() ? slot.deform.data() : nullptr;
    size_t count = getVertexCount();
    if (!isWeighted()) {
        const Bone& bone = *slot.bone;
        for (size_t i = 0; i < count; ++i) {
            Vec2 p(vertices[2 * i], vertices[2 * i + 1]);
            if (deform) p = p + Vec2(deform[2 * i], deform[2 * i + 1]);
            out[i] = bone.localToWorld(p);
        }
        return;
    }
    const auto& skeletonBones = skeleton.getBones();
    size_t b = 0, v = 0, d = 0;
    for (size_t i = 0; i < count; ++i) {
        int n = bones[b++];
        float wx = 0.f, wy = 0.f;
        for (int k = 0; k < n; ++k, ++b, v += 3, d += 2) {
            const Bone& bone = *skeletonBones[bones[b]];
            Vec2 p(vertices[v], vertices[v + 1]);
            if (deform) p = p + Vec2(deform[d], deform[d + 1]);
            float w = vertices[v + 2];
            wx += (bone.getA() * p.x + bone.getB() * p.y + bone.getWorldX()) * w;
            wy += (bone.getC() * p.x + bone.getD() * p.y + bone.getWorldY()) * w;
        }
        out[i] = {wx, wy};
    }
}

}  // namespace eng
