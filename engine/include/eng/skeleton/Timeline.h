// Keyframed properties of an animation: bone rotate/translate/scale/shear with linear, stepped or bezier curves
// between keys (one curve per animated value), slot colour, attachment (stepped), mesh deform and sequence frames,
// draw order (stepped), IK mix, bend, compress and stretch, and transform and path constraint mixes. Immutable after
// loading.
#pragma once

#include <string>
#include <vector>

#include "eng/base/Types.h"
#include "eng/skeleton/MeshAttachment.h"

namespace eng {

class Skeleton;

struct Curve {
    enum class Kind : uint8_t { Linear, Stepped, Bezier };
    Kind kind = Kind::Linear;
    float cx1 = 0.f, cy1 = 0.f, cx2 = 1.f, cy2 = 1.f;  // bezier control points, 0..1 in time and value

    Curve() = default;
    explicit Curve(Kind k, float x1 = 0.f, float y1 = 0.f, float x2 = 1.f, float y2 = 1.f)
        : kind(k), cx1(x1), cy1(y1), cx2(x2), cy2(y2) {}

    // Eased fraction 0..1 for a linear fraction 0..1.
    float apply(float t) const;
    // Samples a bezier once, so that apply interpolates the samples instead of solving the curve.
    void prepare();

private:
    static constexpr int kSegments = 32;
    float solve(float t) const;
    std::vector<float> _samples;  // kSegments + 1 once prepared; empty for the other kinds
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
    explicit Timeline(int channels = 1) : _channels(channels) {}
    // Index of the last key at or before `time`, -1 before the first.
    int frameAt(float time) const;
    // Eased fraction of one value between key `frame` and the next one.
    float fractionAt(int frame, float time, int channel = 0) const;
    // Appends a key's time with the curves of its values to the next key (fewer curves: the last one repeats).
    void addKey(float time, const Curve* curves, int count);

    int _channels;
    std::vector<float> _times;
    std::vector<Curve> _curves;  // per key, one curve per value to the next key
};

class BoneTimeline : public Timeline {
public:
    enum class Property : uint8_t { Rotate, Translate, Scale, Shear };
    enum class Axis : uint8_t { Both, X, Y };
    BoneTimeline(Property property, int boneIndex, Axis axis = Axis::Both)
        : Timeline(property == Property::Rotate || axis != Axis::Both ? 1 : 2),
          _property(property),
          _axis(axis),
          _bone(boneIndex) {}

    // Keys must come in increasing time; rotate and one-axis timelines use only `x` (degrees added to the setup
    // rotation; the axis value). Translate and shear are added to the setup values, scale multiplies them.
    // `curveY` is the curve of `y` (null: the same as `x`).
    void addFrame(float time, float x, float y, const Curve& curve, const Curve* curveY = nullptr);
    void apply(Skeleton& skeleton, float time) const override;
    void setToSetupPose(Skeleton& skeleton) const override;
    Property getProperty() const { return _property; }
    int getBoneIndex() const { return _bone; }

private:
    Property _property;
    Axis _axis;
    int _bone;
    std::vector<Vec2> _values;
};

class ColorTimeline : public Timeline {
public:
    enum class Channels : uint8_t { Rgba, Rgb, Alpha };
    explicit ColorTimeline(int slotIndex, Channels channels = Channels::Rgba)
        : Timeline(4), _slot(slotIndex), _keyed(channels) {}
    // `curves` holds one curve for every channel (r, g, b, a) or one for all.
    void addFrame(float time, const Color4F& color, const Curve* curves, int curveCount);
    void apply(Skeleton& skeleton, float time) const override;
    void setToSetupPose(Skeleton& skeleton) const override;

private:
    int _slot;
    Channels _keyed;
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

// Offsets of a mesh's vertices (see MeshAttachment::getDeformLength), applied while the slot shows that mesh or
// one linked to it that takes its deform keys.
class DeformTimeline : public Timeline {
public:
    DeformTimeline(int slotIndex, const MeshAttachment* mesh) : _slot(slotIndex), _mesh(mesh) {}
    // `offsets` holds getDeformLength() floats.
    void addFrame(float time, std::vector<float> offsets, const Curve& curve);
    void apply(Skeleton& skeleton, float time) const override;
    void setToSetupPose(Skeleton& skeleton) const override;

private:
    bool shows(const Skeleton& skeleton) const;
    int _slot;
    const MeshAttachment* _mesh;
    std::vector<std::vector<float>> _values;
};

// The frame a sequence attachment shows while its slot shows it: from each key on, held, or stepped every `delay`
// seconds once through, in a loop or back and forth, each forwards or reversed (counting from the last frame).
class SequenceTimeline : public Timeline {
public:
    enum class Mode : uint8_t { Hold, Once, Loop, PingPong, OnceReverse, LoopReverse, PingPongReverse };
    SequenceTimeline(int slotIndex, const Attachment* attachment) : _slot(slotIndex), _attachment(attachment) {}
    void addFrame(float time, Mode mode, int index, float delay);
    void apply(Skeleton& skeleton, float time) const override;
    void setToSetupPose(Skeleton& skeleton) const override;
    // The frame of `count` shown `elapsed` seconds after a key.
    static int frameOf(Mode mode, int index, float delay, int count, float elapsed);

private:
    struct Key {
        Mode mode;
        int index;
        float delay;
    };
    int _slot;
    const Attachment* _attachment;
    std::vector<Key> _keys;
};

class DrawOrderTimeline : public Timeline {
public:
    // Slot indices in drawing order; empty for the setup order.
    void addFrame(float time, std::vector<int> order);
    void apply(Skeleton& skeleton, float time) const override;
    void setToSetupPose(Skeleton& skeleton) const override;

private:
    std::vector<std::vector<int>> _orders;
};

class IkTimeline : public Timeline {
public:
    explicit IkTimeline(int constraintIndex) : _constraint(constraintIndex) {}
    // The mix follows the curve; bend direction, compress and stretch hold from each key to the next.
    void addFrame(float time, float mix, int bendDirection, bool compress, bool stretch, const Curve& curve);
    void apply(Skeleton& skeleton, float time) const override;
    void setToSetupPose(Skeleton& skeleton) const override;

private:
    int _constraint;
    struct Key {
        float mix;
        int bendDirection;
        bool compress, stretch;
    };
    std::vector<Key> _keys;
};

// The six mixes of a transform constraint: rotate, x, y, scale x, scale y, shear y.
class TransformTimeline : public Timeline {
public:
    explicit TransformTimeline(int constraintIndex) : Timeline(6), _constraint(constraintIndex) {}
    // `curves` holds one curve per mix or one for all.
    void addFrame(float time, const float mixes[6], const Curve* curves, int curveCount);
    void apply(Skeleton& skeleton, float time) const override;
    void setToSetupPose(Skeleton& skeleton) const override;

private:
    int _constraint;
    std::vector<float> _mixes;  // six per key
};

// A path constraint's position, its spacing, or its three mixes (rotate, x, y).
class PathTimeline : public Timeline {
public:
    enum class Property : uint8_t { Position, Spacing, Mix };
    PathTimeline(Property property, int constraintIndex)
        : Timeline(property == Property::Mix ? 3 : 1), _property(property), _constraint(constraintIndex) {}
    // `values` holds one value, or the three mixes; `curves` one curve per value or one for all.
    void addFrame(float time, const float* values, const Curve* curves, int curveCount);
    void apply(Skeleton& skeleton, float time) const override;
    void setToSetupPose(Skeleton& skeleton) const override;

private:
    Property _property;
    int _constraint;
    std::vector<float> _values;  // one or three per key
};

}  // namespace eng
