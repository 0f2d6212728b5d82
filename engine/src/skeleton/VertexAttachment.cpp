#include "eng/skeleton/VertexAttachment.h"

#include "eng/skeleton/Skeleton.h"

namespace eng {

void VertexAttachment::computeWorldVertices(const Skeleton& skeleton, const Slot& slot, Vec2* out, size_t stride,
                                            const AffineTransform& to) const {
    const float* deform = slot.deform.size() == getDeformLength() ? slot.deform.data() : nullptr;
    size_t count = getVertexCount();
    auto at = [out, stride](size_t i) -> Vec2& {
        return *reinterpret_cast<Vec2*>(reinterpret_cast<char*>(out) + i * stride);
    };
    if (!isWeighted()) {
        const Bone& bone = *slot.bone;
        for (size_t i = 0; i < count; ++i) {
            Vec2 p(vertices[2 * i], vertices[2 * i + 1]);
            if (deform) p = p + Vec2(deform[2 * i], deform[2 * i + 1]);
            at(i) = to.apply(bone.localToWorld(p));
        }
        return;
    }
    if (deform)
        weightedVertices<true>(skeleton, deform, out, stride, to);
    else
        weightedVertices<false>(skeleton, nullptr, out, stride, to);
}

// Stores through `out` may alias any float the compiler cannot see past, so the transform and the bone list are
// held in locals.
template <bool kDeformed>
void VertexAttachment::weightedVertices(const Skeleton& skeleton, const float* deform, Vec2* out, size_t stride,
                                        const AffineTransform& to) const {
    const std::unique_ptr<Bone>* skeletonBones = skeleton.getBones().data();
    const AffineTransform t = to;
    const int* bone = bones.data();
    const float* v = vertices.data();
    char* at = reinterpret_cast<char*>(out);
    for (size_t i = 0, count = getVertexCount(); i < count; ++i, at += stride) {
        float wx = 0.f, wy = 0.f;
        for (int n = *bone++; n > 0; --n, v += 3) {
            const Bone& b = *skeletonBones[*bone++];
            float x = v[0], y = v[1];
            if (kDeformed) {
                x += deform[0];
                y += deform[1];
                deform += 2;
            }
            wx += (b.getA() * x + b.getB() * y + b.getWorldX()) * v[2];
            wy += (b.getC() * x + b.getD() * y + b.getWorldY()) * v[2];
        }
        *reinterpret_cast<Vec2*>(at) = t.apply({wx, wy});
    }
}

}  // namespace eng
