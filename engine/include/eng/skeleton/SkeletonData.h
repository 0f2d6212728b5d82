// The setup pose and everything a skeleton needs, as read from a skeleton file: bones, slots, skins, events and
// animations. Built on any thread by SkeletonJson; afterwards immutable, retained and released on the main thread.
// It keeps the atlas its attachments point into alive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "eng/base/Ref.h"
#include "eng/base/Types.h"
#include "eng/skeleton/Animation.h"
#include "eng/skeleton/Atlas.h"
#include "eng/skeleton/Skin.h"

namespace eng {

// What a bone takes of its parent's world transform besides the position: everything; nothing; the scale along the
// parent's axes but not its rotation or reflection; the rotation (and reflection) but not the scale; the rotation
// alone.
enum class BoneInherit : uint8_t { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

struct BoneData {
    int index = 0;
    std::string name;
    int parent = -1;  // index of the parent bone, which always comes earlier; -1 for a root
    float length = 0.f, x = 0.f, y = 0.f, rotation = 0.f;
    float scaleX = 1.f, scaleY = 1.f, shearX = 0.f, shearY = 0.f;
    BoneInherit inherit = BoneInherit::Normal;
};

enum class SkeletonBlend : uint8_t { Normal, Additive, Multiply, Screen };

struct SlotData {
    int index = 0;
    std::string name;
    int bone = 0;
    Color4F color;
    std::string attachmentName;  // empty: nothing shown in the setup pose
    SkeletonBlend blend = SkeletonBlend::Normal;
};

// Turns one bone, or a parent and its child, so that the chain's end reaches the target bone.
struct IkConstraintData {
    std::string name;
    int order = 0;
    std::vector<int> bones;  // one bone, or a parent and its direct child
    int target = 0;
    float mix = 1.f;        // 0 keeps the animated pose, 1 reaches fully
    int bendDirection = 1;  // +1: the child turns counter-clockwise from the parent, -1 clockwise
    bool compress = false;  // a chain longer than the distance to the target shrinks to it
    bool stretch = false;   // a chain shorter than the distance grows to reach
    bool uniform = false;   // shrinking and growing scale both axes
};

// Moves bones towards a target bone's rotation, position, scale and shear, each by its own mix: in skeleton space or
// in the bones' local poses, to the target's values (absolute) or by them (relative).
struct TransformConstraintData {
    std::string name;
    int order = 0;
    std::vector<int> bones;
    int target = 0;
    float mixRotate = 1.f, mixX = 1.f, mixY = 1.f, mixScaleX = 1.f, mixScaleY = 1.f, mixShearY = 1.f;
    float offsetRotation = 0.f, offsetX = 0.f, offsetY = 0.f, offsetScaleX = 0.f, offsetScaleY = 0.f,
          offsetShearY = 0.f;
    bool local = false, relative = false;
};

// Lays bones along a path attachment of a slot: from a position on it, a space apart, each turned along the path
// or towards the next one, by mixes.
struct PathConstraintData {
    enum class PositionMode : uint8_t { Fixed, Percent };
    enum class SpacingMode : uint8_t { Length, Fixed, Percent, Proportional };
    enum class RotateMode : uint8_t { Tangent, Chain, ChainScale };
    std::string name;
    int order = 0;
    std::vector<int> bones;
    int target = 0;  // the slot showing the path
    PositionMode positionMode = PositionMode::Percent;
    SpacingMode spacingMode = SpacingMode::Length;
    RotateMode rotateMode = RotateMode::Tangent;
    float offsetRotation = 0.f;
    float position = 0.f, spacing = 0.f;
    float mixRotate = 1.f, mixX = 1.f, mixY = 1.f;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0.f;
    std::string stringValue;
};

class SkeletonData : public Ref {
public:
    std::string name, hash;
    float width = 0.f, height = 0.f;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<IkConstraintData> ikConstraints;
    std::vector<TransformConstraintData> transformConstraints;
    std::vector<PathConstraintData> pathConstraints;
    // Every constraint in update order: index into ikConstraints, then on into transformConstraints, then on into
    // pathConstraints (each kind numbered after the kinds before it).
    std::vector<int> constraintOrder;
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr;
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;  // in file order
    RefPtr<Atlas> atlas;

    static SkeletonData* create() { return new SkeletonData(); }

    int findBoneIndex(const std::string& boneName) const;
    int findSlotIndex(const std::string& slotName) const;
    int findIkConstraintIndex(const std::string& constraintName) const;
    int findTransformConstraintIndex(const std::string& constraintName) const;
    int findPathConstraintIndex(const std::string& constraintName) const;
    const Skin* findSkin(const std::string& skinName) const;
    const EventData* findEvent(const std::string& eventName) const;
    const Animation* findAnimation(const std::string& animationName) const;

private:
    SkeletonData() = default;
};

}  // namespace eng
