/*
 * Turns a bone's local pose into a world transform: a 2x2 matrix plus a position. Parents must be
 * updated before their children, as the parent's stored result is read as it stands.
 */
#include "eng/skeleton/Bone.h"

#include <cmath>

namespace eng {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.f;
}

void Bone::setToSetupPose() {
    x = _data.x;
    y = _data.y;
    rotation = _data.rotation;
    scaleX = _data.scaleX;
    scaleY = _data.scaleY;
    shearX = _data.shearX;
    shearY = _data.shearY;
}

// Rotation and scale come in as arguments, so a constraint can pose the bone without changing its
// own fields.
void Bone::updateWorldTransform(float appliedRotation, float appliedScaleX, float appliedScaleY) {
    float rx = (appliedRotation + shearX) * kDegToRad;
    // Equal shears turn both axes alike, and cos(r + 90) = -sin(r) then saves two trigonometric
    // calls.
    float cosX = std::cos(rx), sinX = std::sin(rx), cosY = -sinX, sinY = cosX;  // y axis a quarter turn on
    if (shearY != shearX) {
        float ry = (appliedRotation + 90.f + shearY) * kDegToRad;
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
        _worldX = x;
        _worldY = y;
        return;
    }
    const Bone& p = *_parent;
    _worldX = p._a * x + p._b * y + p._worldX;
    _worldY = p._c * x + p._d * y + p._worldY;
    _a = p._a * la + p._b * lc;
    _b = p._a * lb + p._b * ld;
    _c = p._c * la + p._d * lc;
    _d = p._c * lb + p._d * ld;
}

float Bone::getWorldRotationX() const { return std::atan2(_c, _a) / kDegToRad; }
// The length of the transformed x axis, so a mirrored bone also gives a positive scale.
float Bone::getWorldScaleX() const { return std::sqrt(_a * _a + _c * _c); }
float Bone::getWorldScaleY() const { return std::sqrt(_b * _b + _d * _d); }

}  // namespace eng
