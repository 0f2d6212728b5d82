// Keyframed properties of an animation: bone rotate/translate/scale/shear with linear, stepped or bezier curves
// between keys, slot colour (curved) and slot attachment (stepped). Immutable after loading.
#pragma once

#include <string>
#include <vector>

#include "eng/base/Types.h"

namespace eng {

class Skeleton;

struct Curve {
    enum class Kind : uint8_t { Linear, Stepped, Bezier };
    Kind kind = Kind::Linear;
    float cx1 = 0.f, cy1 = 0.f, cx2 = 1.f, cy2 = 1.f;  // bezier control points, 0..1 in time and value

    // Eased fraction 0..1 for a linear fraction 0..1.
    float apply(float t) const;
};

class Timeline {
public:
    virtual ~Timeline() = default;
    // Poses what this timeline keys at `time` seconds into the animation.
    virtual void apply(Skeleton& skeleton, float time) const = 0;
    // Puts what this timeline keys back to the setup pose.
    virtual void setToSetupPose(Skeleton& skeleton) const = 0;
    float getLastTime() const { return _times.empty() ? 0.f : _times.back(); }
    size_t getFrameCount() const { return _times.size(); }

protected:
    // Index of the last key at or before `time`, -1 before the first.
    int frameAt(float time) const;
    // Eased fraction between key `frame` and the next one.
    float fractionAt(int frame, float time) const;

    std::vector<float> _times;
    std::vector<Curve> _curves;  // curve from each key to the next
};

class BoneTimeline : public Timeline {
public:
    enum class Property : uint8_t { Rotate, Translate, Scale, Shear };
    BoneTimeline(Property property, int boneIndex) : _property(property), _bone(boneIndex) {}

    // Keys must come in increasing time; rotate uses only `x` (degrees, added to the setup rotation),
    // translate and shear are added to the setup values, scale multiplies them.
    void addFrame(float time, float x, float y, const Curve& curve);
    void apply(Skeleton& skeleton, float time) const override;
    void setToSetupPose(Skeleton& skeleton) const override;
    Property getProperty() const { return _property; }
    int getBoneIndex() const { return _bone; }

private:
    Property _property;
    int _bone;
    std::vector<Vec2> _values;
};

class ColorTimeline : public Timeline {
public:
    explicit ColorTimeline(int slotIndex) : _slot(slotIndex) {}
    void addFrame(float time, const Color4F& color, const Curve& curve);
    void apply(Skeleton& skeleton, float time) const override;
    void setToSetupPose(Skeleton& skeleton) const override;

private:
    int _slot;
    std::vector<Color4F> _values;
};

class AttachmentTimeline : public Timeline {
public:
    explicit AttachmentTimeline(int slotIndex) : _slot(slotIndex) {}
    // An empty name hides the slot's attachment.
    void addFrame(float time, const std::string& attachmentName);
    void apply(Skeleton& skeleton, float time) const override;
    void setToSetupPose(Skeleton& skeleton) const override;

private:
    int _slot;
    std::vector<std::string> _names;
};

}  // namespace eng
