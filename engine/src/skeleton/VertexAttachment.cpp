/*
 * Works out where an attachment's vertices lie after bones, slot deformation and a final
 * transform. eachWorldVertex walks the vertices and hands each position to a callback, which lets
 * the two public methods share the maths and differ just in what they store. Plain vertices follow
 * the slot's bone; weighted ones go to weightedVertices.
 */
#include "eng/skeleton/VertexAttachment.h"

#include "eng/skeleton/Skeleton.h"

namespace eng {

// Stores through the output may alias any float the compiler cannot see past, so the transform and the bone
// list are held in locals.
template <bool kDeformed, typename Emit>
void VertexAttachment::weightedVertices(const Skeleton& skeleton, const float* deform, const AffineTransform& to,
                                        Emit emit) const {
    const std::unique_ptr<Bone>* skeletonBones = skeleton.getBones().data();
    const AffineTransform t = to;
    const int* bone = bones.data();
    const float* v = vertices.data();
    for (size_t i = 0, count = getVertexCount(); i < count; ++i) {
        float wx = 0.f, wy = 0.f;
        // bones holds a count and then that many indices per vertex, while vertices holds x, y,
        // weight per influence. Both pointers run on without a break, so the lists must agree
        // exactly.
        for (int n = *bone++; n > 0; --n, v += 3) {
            const Bone& b = *skeletonBones[*bone++];
            float x = v[0], y = v[1];
            if (kDeformed) {
                x += deform[0];
                y += deform[1];
                // Offsets come per influence, not per vertex: a vertex with 3 bones uses 6 floats.
                deform += 2;
            }
            wx += (b.getA() * x + b.getB() * y + b.getWorldX()) * v[2];
            wy += (b.getC() * x + b.getD() * y + b.getWorldY()) * v[2];
        }
        emit(i, t.apply({wx, wy}));
    }
}

template <typename Emit>
void VertexAttachment::eachWorldVertex(const Skeleton& skeleton, const Slot& slot, const AffineTransform& to,
                                       Emit emit) const {
    // Offsets of the wrong length are ignored as a whole, which keeps the loops from reading past
    // their end.
    const float* deform = slot.deform.size() == getDeformLength() ? slot.deform.data() : nullptr;
    if (!isWeighted()) {
        const Bone& bone = *slot.bone;
        for (size_t i = 0, count = getVertexCount(); i < count; ++i) {
            Vec2 p(vertices[2 * i], vertices[2 * i + 1]);
            if (deform) p = p + Vec2(deform[2 * i], deform[2 * i + 1]);
            emit(i, to.apply(bone.localToWorld(p)));
        }
        return;
    }
    if (deform)
        weightedVertices<true>(skeleton, deform, to, emit);
    else
        weightedVertices<false>(skeleton, nullptr, to, emit);
}

void VertexAttachment::computeWorldVertices(const Skeleton& skeleton, const Slot& slot, Vec2* out, size_t stride,
                                            const AffineTransform& to) const {
    // stride counts bytes, so positions can be written into larger vertex records.
    char* at = reinterpret_cast<char*>(out);
    eachWorldVertex(skeleton, slot, to,
                    [at, stride](size_t i, Vec2 p) { *reinterpret_cast<Vec2*>(at + i * stride) = p; });
}

void VertexAttachment::computeDrawVertices(const Skeleton& skeleton, const Slot& slot, Vertex* out, const Vec2* uvs,
                                           Color4B color, const AffineTransform& to) const {
    // uvs and out must both hold getVertexCount() entries.
    eachWorldVertex(skeleton, slot, to, [out, uvs, color](size_t i, Vec2 p) { out[i] = {p, color, uvs[i]}; });
}

}  // namespace eng
