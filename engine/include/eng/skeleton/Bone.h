// One bone of a skeleton instance: the local pose that animations write and the world transform worked out
// from it and the parent's. Main thread only, like the skeleton that owns it.
#pragma once

#include "eng/base/Types.h"
#include "eng/skeleton/SkeletonData.h"

namespace eng {

class Bone {
public:
    Bone(const BoneData& data, Bone* parent) : _data(data), _parent(parent) { setToSetupPose(); }

    const BoneData& getData() const { return _data; }
    Bone* getParent() const { return _parent; }

    float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f, shearX = 0.f, shearY = 0.f;

    void setToSetupPose();
    // Needs the parent's world transform to be current; the skeleton updates bones parent first.
    void updateWorldTransform() { updateWorldTransform(rotation, scaleX, scaleY); }
    // The same with another rotation and scale, or another whole pose, which the local pose keeps no trace of
    // (constraints pose this way).
    void updateWorldTransform(float appliedRotation, float appliedScaleX, float appliedScaleY) {
        updateWorldTransform(x, y, appliedRotation, appliedScaleX, appliedScaleY, shearX, shearY);
    }
    void updateWorldTransform(float px, float py, float pRotation, float pScaleX, float pScaleY, float pShearX,
                              float pShearY);

    // World (skeleton space) transform: x' = a*x + b*y + worldX, y' = c*x + d*y + worldY.
    float getA() const { return _a; }
    float getB() const { return _b; }
    float getC() const { return _c; }
    float getD() const { return _d; }
    float getWorldX() const { return _worldX; }
    float getWorldY() const { return _worldY; }
    Vec2 localToWorld(const Vec2& p) const { return {_a * p.x + _b * p.y + _worldX, _c * p.x + _d * p.y + _worldY}; }
    // Replaces the world transform (constraints that work in skeleton space pose this way).
    void setWorldTransform(float a, float b, float c, float d, float worldX, float worldY) {
        _a = a, _b = b, _c = c, _d = d, _worldX = worldX, _worldY = worldY;
    }
    // Degrees of the bone's x axis in skeleton space, and the lengths of its axes.
    float getWorldRotationX() const;
    float getWorldScaleX() const;
    float getWorldScaleY() const;

private:
    const BoneData& _data;
    Bone* _parent;
    float _a = 1.f, _b = 0.f, _c = 0.f, _d = 1.f, _worldX = 0.f, _worldY = 0.f;
};

}  // namespace eng
