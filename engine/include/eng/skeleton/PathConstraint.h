// One path constraint of a skeleton instance: its animated position, spacing and mixes, and the placing that lays
// the constrained bones along the path its target slot shows (after the bones' world transforms are current).
// Main thread only, like the skeleton that owns it.
#pragma once

#include <vector>

#include "eng/skeleton/Bone.h"
#include "eng/skeleton/PathAttachment.h"
#include "eng/skeleton/SkeletonData.h"

namespace eng {

class Skeleton;
struct Slot;

class PathConstraint {
public:
    PathConstraint(const PathConstraintData& data, std::vector<Bone*> bones) : _data(data), _bones(std::move(bones)) {
        setToSetupPose();
    }

    const PathConstraintData& getData() const { return _data; }
    const std::vector<Bone*>& getBones() const { return _bones; }

    float position = 0.f, spacing = 0.f, mixRotate = 1.f, mixX = 1.f, mixY = 1.f;

    void setToSetupPose() {
        position = _data.position, spacing = _data.spacing;
        mixRotate = _data.mixRotate, mixX = _data.mixX, mixY = _data.mixY;
    }
    // Updates the world transforms of the constrained bones only (nothing while the slot shows no path); the caller
    // refreshes their descendants.
    void apply(const Skeleton& skeleton);

private:
    struct Point {
        float x, y, angle;  // skeleton space; the path's direction there, radians
    };
    // Works the path's curves out in skeleton space: cumulative lengths, and per curve the distances of its samples.
    bool measure(const Skeleton& skeleton, const Slot& slot, const PathAttachment& path);
    Point pointAt(const PathAttachment& path, float distance) const;

    const PathConstraintData& _data;
    std::vector<Bone*> _bones;
    // Scratch of apply.
    std::vector<Vec2> _world;
    std::vector<float> _curveEnds, _samples, _spaces, _boneLengths;
    std::vector<Point> _points;
    size_t _curves = 0;
};

}  // namespace eng
