// One transform constraint of a skeleton instance: its animated mixes, and the pull that moves the constrained
// bones' skeleton-space transforms or local poses towards the target bone's, or by them (after both are current).
// Main thread only, like the skeleton that owns it.
#pragma once

#include <vector>

#include "eng/skeleton/Bone.h"
#include "eng/skeleton/SkeletonData.h"

namespace eng {

class TransformConstraint {
public:
    TransformConstraint(const TransformConstraintData& data, std::vector<Bone*> bones, Bone* target)
        : _data(data), _bones(std::move(bones)), _target(target) {
        setToSetupPose();
    }

    const TransformConstraintData& getData() const { return _data; }
    const std::vector<Bone*>& getBones() const { return _bones; }

    float mixRotate = 1.f, mixX = 1.f, mixY = 1.f, mixScaleX = 1.f, mixScaleY = 1.f, mixShearY = 1.f;

    void setToSetupPose() {
        mixRotate = _data.mixRotate, mixX = _data.mixX, mixY = _data.mixY;
        mixScaleX = _data.mixScaleX, mixScaleY = _data.mixScaleY, mixShearY = _data.mixShearY;
    }
    // Updates the world transforms of the constrained bones only; the caller refreshes their descendants.
    void apply();

private:
    void applyWorld();
    void applyWorldRelative();
    void applyLocal();

    const TransformConstraintData& _data;
    std::vector<Bone*> _bones;
    Bone* _target;
};

}  // namespace eng
