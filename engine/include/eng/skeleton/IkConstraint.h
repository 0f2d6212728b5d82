// One IK constraint of a skeleton instance: its animated mix and bend direction, and the solve that turns the
// constrained bones (after their world transforms are current) so the chain's end points at the target.
// Main thread only, like the skeleton that owns it.
#pragma once

#include <vector>

#include "eng/skeleton/Bone.h"
#include "eng/skeleton/SkeletonData.h"

namespace eng {

class IkConstraint {
public:
    IkConstraint(const IkConstraintData& data, std::vector<Bone*> bones, Bone* target)
        : _data(data), _bones(std::move(bones)), _target(target) {
        setToSetupPose();
    }

    const IkConstraintData& getData() const { return _data; }
    const std::vector<Bone*>& getBones() const { return _bones; }

    float mix = 1.f;
    int bendDirection = 1;
    bool compress = false, stretch = false;

    void setToSetupPose() {
        mix = _data.mix;
        bendDirection = _data.bendDirection;
        compress = _data.compress;
        stretch = _data.stretch;
    }
    // Updates the world transforms of the constrained bones only; the caller refreshes their descendants.
    void apply();

private:
    const IkConstraintData& _data;
    std::vector<Bone*> _bones;
    Bone* _target;
};

}  // namespace eng
