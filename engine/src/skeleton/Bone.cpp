#include "eng/skeleton/Bone.h"

#include <cmath>

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.f;
}  // namespace

void Bone::setToSetupPose() {
    x = _data.x;
    y = _data.y;
    rotation = _data.rotation;
    scaleX = _data.scaleX;
    scaleY = _data.scaleY;
    shearX = _data.shearX;
    shearY = _data.shearY;
}

void Bone::updateWorldTransform(float px, float py, float appliedRotation, float appliedScaleX, float appliedScaleY,
                                float pShearX, float pShearY) {
    float rx = (appliedRotation + pShearX) * kDegToRad;
    float cosX = std::cos(rx), sinX = std::sin(rx), cosY = -sinX, sinY = cosX;  // y axis a quarter turn on
    if (pShearY != pShearX) {
        float ry = (appliedRotation + 90.f + pShearY) * kDegToRad;
        cosY = std::cos(ry);
        sinY = std::sin(ry);
    }
    float la = cosX * appliedScaleX, lb = cosY * appliedScaleY;
    float lc = sinX * appliedScaleX, ld = sinY * appliedScaleY;
    if (!_parent) {
        _a = la;
        _b = lb;
        _c = lc;
        _d = ld;
        _worldX = px;
        _worldY = py;
        return;
    }
    const Bone& p = *_parent;
    _worldX = p._a * px + p._b * py + p._worldX;
    _worldY = p._c * px + p._d * py + p._worldY;
    float pa = p._a, pb = p._b, pc = p._c, pd = p._d;
    switch (_data.inherit) {
        case BoneInherit::Normal:
            break;
        case BoneInherit::OnlyTranslation:
            pa = 1.f, pb = 0.f, pc = 0.f, pd = 1.f;
            break;
        case BoneInherit::NoRotationOrReflection: {
            // The parent as its scale along its own axes with no turn: R * diag(|x axis|, |det| / |x axis|) * R^-1
            // applied to the local pose, where R is the parent's x-axis direction (the local rotation turns back
            // by R's angle, the parent turns forward by it).
            float xx = pa * pa + pc * pc, turn;
            if (xx > 1e-4f) {
                float s = std::fabs(pa * pd - pb * pc) / xx;
                pb = -pc * s;
                pd = pa * s;
                turn = std::atan2(pc, pa);
            } else {
                // A parent without an x axis: its y axis alone carries the turn.
                turn = kPi / 2.f - std::atan2(pd, pb);
                pa = pc = 0.f;
                pb = -pb;
            }
            float rx = (appliedRotation + pShearX) * kDegToRad - turn;
            float ry = (appliedRotation + 90.f + pShearY) * kDegToRad - turn;
            la = std::cos(rx) * appliedScaleX, lb = std::cos(ry) * appliedScaleY;
            lc = std::sin(rx) * appliedScaleX, ld = std::sin(ry) * appliedScaleY;
            break;
        }
        case BoneInherit::NoScale:
        case BoneInherit::NoScaleOrReflection: {
            // The local rotation's direction carried through the parent, made unit length; the y axis a quarter
            // turn on from it (the other way for a reflecting parent, unless reflection is dropped too). The local
            // shear and scale then apply in that frame.
            float r = appliedRotation * kDegToRad;
            float za = pa * std::cos(r) + pb * std::sin(r), zc = pc * std::cos(r) + pd * std::sin(r);
            float length = std::sqrt(za * za + zc * zc);
            if (length > 1e-5f) za /= length, zc /= length;
            float side = _data.inherit == BoneInherit::NoScale && pa * pd - pb * pc < 0.f ? -1.f : 1.f;
            float zb = -zc * side, zd = za * side;
            pa = za, pb = zb, pc = zc, pd = zd;
            float sx = pShearX * kDegToRad, sy = (90.f + pShearY) * kDegToRad;
            la = std::cos(sx) * appliedScaleX, lb = std::cos(sy) * appliedScaleY;
            lc = std::sin(sx) * appliedScaleX, ld = std::sin(sy) * appliedScaleY;
            break;
        }
    }
    _a = pa * la + pb * lc;
    _b = pa * lb + pb * ld;
    _c = pc * la + pd * lc;
    _d = pc * lb + pd * ld;
}

float Bone::getWorldRotationX() const { return std::atan2(_c, _a) / kDegToRad; }
// The length of the transformed x axis, so a mirrored bone also gives a positive scale.
float Bone::getWorldScaleX() const { return std::sqrt(_a * _a + _c * _c); }
float Bone::getWorldScaleY() const { return std::sqrt(_b * _b + _d * _d); }

}  // namespace eng
