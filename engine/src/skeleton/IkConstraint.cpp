#include "eng/skeleton/IkConstraint.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kRadToDeg = 180.f / 3.14159265358979f;

float wrap180(float degrees) { return degrees - 360.f * std::round(degrees / 360.f); }

// The parent's world transform, or identity for a root bone.
struct Frame {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, x = 0.f, y = 0.f;
    explicit Frame(const Bone* parent) {
        if (!parent) return;
        a = parent->getA(), b = parent->getB(), c = parent->getC(), d = parent->getD();
        x = parent->getWorldX(), y = parent->getWorldY();
    }
    // A world point in this frame's local space; false when the frame is degenerate.
    bool toLocal(float wx, float wy, Vec2& out) const {
        float det = a * d - b * c;
        if (std::fabs(det) < 1e-9f) return false;
        float dx = wx - x, dy = wy - y;
        out = {(d * dx - b * dy) / det, (a * dy - c * dx) / det};
        return true;
    }
};

float mixed(const Bone& bone, float solved, float mix) { return bone.rotation + wrap180(solved - bone.rotation) * mix; }

// With compress or stretch, the bone's length (through its x scale) is mixed towards the distance.
void solveOne(Bone& bone, const Bone& target, float mix, bool compress, bool stretch, bool uniform) {
    Vec2 t, origin(bone.x, bone.y);
    if (!Frame(bone.getParent()).toLocal(target.getWorldX(), target.getWorldY(), t)) return;
    Vec2 dir = t - origin;
    if (dir.x == 0.f && dir.y == 0.f) return;
    float solved = std::atan2(dir.y, dir.x) * kRadToDeg - bone.shearX;
    if (bone.scaleX < 0.f) solved += 180.f;
    float sx = bone.scaleX, sy = bone.scaleY;
    float length = std::fabs(bone.getData().length * bone.scaleX), dist = std::hypot(dir.x, dir.y);
    if (length > 1e-4f && ((compress && dist < length) || (stretch && dist > length))) {
        float s = (dist / length - 1.f) * mix + 1.f;
        sx *= s;
        if (uniform) sy *= s;
    }
    bone.updateWorldTransform(mixed(bone, solved, mix), sx, sy);
}

// Law of cosines in the parent's parent space. The child's offset and length are measured through the
// parent's scale; a parent scaled unevenly is solved as if scaled by its x scale on both axes.
void solveTwo(Bone& parent, Bone& child, const Bone& target, int bend, float mix, bool stretch, bool uniform) {
    Vec2 t;
    if (!Frame(parent.getParent()).toLocal(target.getWorldX(), target.getWorldY(), t)) return;
    Vec2 toTarget = t - Vec2(parent.x, parent.y);
    Vec2 offset(parent.scaleX * child.x, parent.scaleY * child.y);
    float d1 = std::hypot(offset.x, offset.y);
    float childScale = parent.scaleX * child.scaleX;
    float d2 = std::fabs(child.getData().length * childScale);
    float dist = std::hypot(toTarget.x, toTarget.y);
    if (d1 < 1e-4f || d2 < 1e-4f || dist < 1e-4f) {
        solveOne(parent, target, mix, false, false, false);
        child.updateWorldTransform();
        solveOne(child, target, mix, false, false, false);
        return;
    }
    // Out of reach with stretch: the parent grows along its length so the straight chain reaches.
    float parentScaleX = parent.scaleX, parentScaleY = parent.scaleY;
    if (stretch && dist > d1 + d2) {
        float s = (dist / (d1 + d2) - 1.f) * mix + 1.f;
        parentScaleX *= s;
        if (uniform) parentScaleY *= s;
        offset = {parentScaleX * child.x, parentScaleY * child.y};
        d1 = std::hypot(offset.x, offset.y);
        d2 *= s;
    }
    float cosAtParent = std::clamp((d1 * d1 + dist * dist - d2 * d2) / (2.f * d1 * dist), -1.f, 1.f);
    float toChild = std::atan2(toTarget.y, toTarget.x) - static_cast<float>(bend) * std::acos(cosAtParent);
    float parentRotation = (toChild - std::atan2(offset.y, offset.x)) * kRadToDeg - parent.shearX;
    Vec2 elbow = Vec2(parent.x, parent.y) + Vec2(std::cos(toChild), std::sin(toChild)) * d1;
    Vec2 rest = t - elbow;
    float toTip = std::atan2(rest.y, rest.x) * kRadToDeg;
    // A mirrored parent turns its child the other way.
    float turn = parent.scaleX * parent.scaleY < 0.f ? -1.f : 1.f;
    float flip = childScale < 0.f ? 180.f : 0.f;
    float childRotation = turn * wrap180(toTip - parentRotation - parent.shearX - flip) - child.shearX;

    parent.updateWorldTransform(mixed(parent, parentRotation, mix), parentScaleX, parentScaleY);
    child.updateWorldTransform(mixed(child, childRotation, mix), child.scaleX, child.scaleY);
}

}  // namespace

void IkConstraint::apply() {
    if (mix <= 0.f || !_target || _bones.empty()) return;
    if (_bones.size() == 1)
        solveOne(*_bones[0], *_target, mix, compress, stretch, _data.uniform);
    else
        solveTwo(*_bones[0], *_bones[1], *_target, bendDirection, mix, stretch, _data.uniform);
}

}  // namespace eng
