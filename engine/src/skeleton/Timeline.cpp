/*
 * Plays keyed animation onto a skeleton. Each timeline's addFrame stores a time and its curves
 * through addKey and appends the matching value, so the arrays run in parallel by key index. apply
 * finds the current key with frameAt, blends towards the next with fractionAt where the value can
 * blend, and writes the result into a bone, slot, constraint or the draw order. Before the first
 * key the target returns to its setup state, and after the last key that key holds. Keys have to
 * be added in ascending time, because frameAt searches by bisection.
 */
#include "eng/skeleton/Timeline.h"

#include <algorithm>
#include <cmath>

#include "eng/skeleton/Skeleton.h"

namespace eng {

// Maps linear progress between two keys to eased progress. Stepped stays at 0, so the value holds
// until the next key takes over.
float Curve::apply(float t) const {
    switch (kind) {
        case Kind::Linear:
            return t;
        case Kind::Stepped:
            return 0.f;
        case Kind::Bezier:
            break;
    }
    // Without a call to prepare the curve still works, but every call then pays for the full
    // bisection.
    if (_samples.empty()) return solve(t);
    float at = (t > 0.f ? std::min(t, 1.f) : 0.f) * kSegments;  // not-a-number counts as 0
    // At t = 1, at equals kSegments; capping i one lower keeps _samples[i + 1] in range, and the
    // blend then lands exactly on the last sample.
    int i = std::min(static_cast<int>(at), kSegments - 1);
    return _samples[i] + (_samples[i + 1] - _samples[i]) * (at - static_cast<float>(i));
}

void Curve::prepare() {
    if (kind != Kind::Bezier) return;
    // kSegments pieces need kSegments + 1 samples, since both ends are stored.
    _samples.resize(kSegments + 1);
    for (int i = 0; i <= kSegments; ++i) _samples[i] = solve(static_cast<float>(i) / kSegments);
}

float Curve::solve(float t) const {
    // x(s) rises monotonically for control x in [0, 1]: bisect for the s where x(s) = t, then return y(s).
    auto bezier = [](float s, float p1, float p2) {
        float r = 1.f - s;
        return 3.f * r * r * s * p1 + 3.f * r * s * s * p2 + s * s * s;
    };
    float lo = 0.f, hi = 1.f, s = t;
    // Each round halves the interval, so 24 rounds pin s down to about 6e-8, around the precision
    // of a float near 1.
    for (int i = 0; i < 24; ++i) {
        s = (lo + hi) * 0.5f;
        if (bezier(s, cx1, cx2) < t)
            lo = s;
        else
            hi = s;
    }
    return bezier(s, cy1, cy2);
}

// Returns the last key at or before time, or -1 when time lies before the first key or there are
// none. With keys at 0, 1, 1 and 2, time 1 gives index 2: of two keys at the same time the later
// one wins.
int Timeline::frameAt(float time) const {
    auto it = std::upper_bound(_times.begin(), _times.end(), time);
    return static_cast<int>(it - _times.begin()) - 1;
}

// Needs a key after frame, so callers rule out the last key first.
float Timeline::fractionAt(int frame, float time, int channel) const {
    float t0 = _times[frame], t1 = _times[frame + 1];
    // Keeps a segment without length from dividing by zero; it counts as finished.
    if (t1 <= t0) return 1.f;
    float linear = std::clamp((time - t0) / (t1 - t0), 0.f, 1.f);
    // Curves lie key by key with _channels for each, and a key's curve shapes the stretch after
    // it. With 3 channels, frame 2 and channel 1 read index 7.
    return _curves[static_cast<size_t>(frame) * _channels + channel].apply(linear);
}

void Timeline::addKey(float time, const Curve* curves, int count) {
    _times.push_back(time);
    for (int c = 0; c < _channels; ++c) {
        // Channels beyond the given curves reuse the last one, so a single curve can serve all of
        // them. count must be at least 1, or the index would be -1.
        _curves.push_back(curves[std::min(c, count - 1)]);
        _curves.back().prepare();
    }
}

void BoneTimeline::addFrame(float time, float x, float y, const Curve& curve, const Curve* curveY) {
    // Without a curve of its own, y follows the curve of x. A timeline with one channel stores
    // just the first.
    const Curve curves[2] = {curve, curveY ? *curveY : curve};
    addKey(time, curves, 2);
    _values.emplace_back(x, y);
}

void BoneTimeline::apply(Skeleton& skeleton, float time) const {
    int frame = frameAt(time);
    if (frame < 0) {
        setToSetupPose(skeleton);
        return;
    }
    Vec2 value = _values[frame];
    bool last = frame + 1 >= static_cast<int>(_times.size());
    float f = last ? 0.f : fractionAt(frame, time);
    if (!last) {
        Vec2 next = _values[frame + 1];
        if (_property == Property::Rotate) {
            // Turn the short way round between keys.
            float delta = next.x - value.x;
            // Takes out whole turns: from 170 to -170 delta is -340, which becomes 20, so halfway
            // the value is 180 rather than 0.
            delta -= 360.f * std::round(delta / 360.f);
            value.x += delta * f;
        } else {
            value.x += (next.x - value.x) * f;
            if (_channels > 1) value.y += (next.y - value.y) * fractionAt(frame, time, 1);
        }
    }
    Bone& bone = *skeleton.getBones()[_bone];
    const BoneData& setup = bone.getData();
    if (_property == Property::Rotate) {
        // Rotation keys are offsets from the setup pose, not absolute angles.
        bone.rotation = setup.rotation + value.x;
        return;
    }
    float* target[2] = {&bone.x, &bone.y};
    float base[2] = {setup.x, setup.y};
    if (_property == Property::Scale)
        target[0] = &bone.scaleX, target[1] = &bone.scaleY, base[0] = setup.scaleX, base[1] = setup.scaleY;
    else if (_property == Property::Shear)
        target[0] = &bone.shearX, target[1] = &bone.shearY, base[0] = setup.shearX, base[1] = setup.shearY;
    // A timeline for a single axis keeps its number in x even when that axis is Y.
    const float values[2] = {value.x, _axis == Axis::Both ? value.y : value.x};
    for (int axis = 0; axis < 2; ++axis) {
        // The axis that is not keyed is left as it is, so a separate timeline can drive it. Scale
        // keys multiply the setup value and the others add to it: a key of 2 on a setup scale of
        // 1.5 gives 3.
        if ((axis == 0 && _axis == Axis::Y) || (axis == 1 && _axis == Axis::X)) continue;
        *target[axis] = _property == Property::Scale ? base[axis] * values[axis] : base[axis] + values[axis];
    }
}

// Resets just the axes that apply writes, so it does not undo a timeline keyed on the other axis.
void BoneTimeline::setToSetupPose(Skeleton& skeleton) const {
    Bone& bone = *skeleton.getBones()[_bone];
    const BoneData& setup = bone.getData();
    switch (_property) {
        case Property::Rotate:
            bone.rotation = setup.rotation;
            break;
        case Property::Translate:
            if (_axis != Axis::Y) bone.x = setup.x;
            if (_axis != Axis::X) bone.y = setup.y;
            break;
        case Property::Scale:
            if (_axis != Axis::Y) bone.scaleX = setup.scaleX;
            if (_axis != Axis::X) bone.scaleY = setup.scaleY;
            break;
        case Property::Shear:
            if (_axis != Axis::Y) bone.shearX = setup.shearX;
            if (_axis != Axis::X) bone.shearY = setup.shearY;
            break;
    }
}

void ColorTimeline::addFrame(float time, const Color4F& color, const Curve* curves, int curveCount) {
    addKey(time, curves, curveCount);
    _values.push_back(color);
}

void ColorTimeline::apply(Skeleton& skeleton, float time) const {
    int frame = frameAt(time);
    if (frame < 0) {
        setToSetupPose(skeleton);
        return;
    }
    Color4F c = _values[frame];
    if (frame + 1 < static_cast<int>(_times.size())) {
        const Color4F& n = _values[frame + 1];
        // Each component has its own curve, so the timeline needs four channels even when only
        // alpha or only rgb is written below.
        c = {c.r + (n.r - c.r) * fractionAt(frame, time, 0), c.g + (n.g - c.g) * fractionAt(frame, time, 1),
             c.b + (n.b - c.b) * fractionAt(frame, time, 2), c.a + (n.a - c.a) * fractionAt(frame, time, 3)};
    }
    Color4F& slot = skeleton.getSlots()[_slot].color;
    // Colour keys replace the slot colour instead of tinting the setup colour. Splitting rgb from
    // alpha lets two timelines share one slot.
    if (_keyed != Channels::Alpha) slot.r = c.r, slot.g = c.g, slot.b = c.b;
    if (_keyed != Channels::Rgb) slot.a = c.a;
}

void ColorTimeline::setToSetupPose(Skeleton& skeleton) const {
    Slot& slot = skeleton.getSlots()[_slot];
    const Color4F& setup = slot.data->color;
    if (_keyed != Channels::Alpha) slot.color.r = setup.r, slot.color.g = setup.g, slot.color.b = setup.b;
    if (_keyed != Channels::Rgb) slot.color.a = setup.a;
}

void AttachmentTimeline::addFrame(float time, const std::string& attachmentName) {
    // The value never blends, but addKey needs a curve for every key, so a stepped one fills the
    // place.
    const Curve stepped{Curve::Kind::Stepped};
    addKey(time, &stepped, 1);
    _names.push_back(attachmentName);
}

void AttachmentTimeline::apply(Skeleton& skeleton, float time) const {
    int frame = frameAt(time);
    if (frame < 0) {
        setToSetupPose(skeleton);
        return;
    }
    // Runs on every apply, so setAttachment is called only when the name really changes.
    if (skeleton.getSlots()[_slot].attachmentName != _names[frame]) skeleton.setAttachment(_slot, _names[frame]);
}

void AttachmentTimeline::setToSetupPose(Skeleton& skeleton) const {
    Slot& slot = skeleton.getSlots()[_slot];
    if (slot.attachmentName != slot.data->attachmentName) skeleton.setAttachment(_slot, slot.data->attachmentName);
}

void DeformTimeline::addFrame(float time, std::vector<float> offsets, const Curve& curve) {
    addKey(time, &curve, 1);
    _values.push_back(std::move(offsets));
}

// Compares the deform source rather than the mesh itself, so a different mesh that reports _mesh
// as its source is deformed by the same keys.
bool DeformTimeline::shows(const Skeleton& skeleton) const {
    const Attachment* shown = skeleton.getSlots()[_slot].attachment;
    return shown && shown->getType() == Attachment::Type::Mesh &&
           static_cast<const MeshAttachment*>(shown)->getDeformSource() == _mesh;
}

void DeformTimeline::apply(Skeleton& skeleton, float time) const {
    // What the slot shows at the moment of the call decides, so an attachment change for the same
    // time has to be applied first. Otherwise the offsets belong to another shape and are not
    // written.
    if (!shows(skeleton)) return;
    std::vector<float>& deform = skeleton.getSlots()[_slot].deform;
    int frame = frameAt(time);
    if (frame < 0) {
        deform.clear();
        return;
    }
    const std::vector<float>& from = _values[frame];
    deform = from;
    if (frame + 1 >= static_cast<int>(_times.size())) return;
    const std::vector<float>& to = _values[frame + 1];
    float f = fractionAt(frame, time);
    // Starts from a copy of the earlier key and moves it: 4 towards 10 at f = 0.25 gives 5.5. If
    // the next key is shorter, the entries past its end keep the earlier value.
    for (size_t i = 0; i < deform.size() && i < to.size(); ++i) deform[i] += (to[i] - from[i]) * f;
}

void DeformTimeline::setToSetupPose(Skeleton& skeleton) const {
    if (shows(skeleton)) skeleton.getSlots()[_slot].deform.clear();
}

void SequenceTimeline::addFrame(float time, Mode mode, int index, float delay) {
    const Curve stepped{Curve::Kind::Stepped};
    addKey(time, &stepped, 1);
    _keys.push_back({mode, index, delay});
}

int SequenceTimeline::frameOf(Mode mode, int index, float delay, int count, float elapsed) {
    // From here on last is at least 1, so the ping-pong period below is never zero.
    if (count <= 1) return 0;
    index = std::clamp(index, 0, count - 1);
    // A hair over whole steps, so that a key time read from text does not fall just short of its frame.
    double steps = mode != Mode::Hold && delay > 0.f ? std::floor(elapsed / delay + 1e-4) : 0.0;
    // The cap keeps the value finite and within int for the conversions below, however long the
    // key has been running or however small the delay is.
    double at = std::clamp(index + std::max(steps, 0.0), 0.0, 1e9);
    const int last = count - 1;
    auto pingPong = [&](double i) {
        // A full swing takes 2 * last steps because the end frames are not repeated. With 4 frames
        // the order is 0, 1, 2, 3, 2, 1 and then 0 again: step 4 gives 6 - 4 = 2.
        int n = static_cast<int>(std::fmod(i, 2.0 * last));
        return n <= last ? n : 2 * last - n;
    };
    switch (mode) {
        case Mode::Hold:
            return index;
        case Mode::Once:
            return static_cast<int>(std::min<double>(at, last));
        case Mode::Loop:
            return static_cast<int>(std::fmod(at, count));
        case Mode::PingPong:
            return pingPong(at);
        case Mode::OnceReverse:
            return last - static_cast<int>(std::min<double>(at, last));
        case Mode::LoopReverse:
            // Reverse modes count from the end, and so does the key's index. With 4 frames and
            // index 0 the order is 3, 2, 1, 0, 3.
            return last - static_cast<int>(std::fmod(at, count));
        case Mode::PingPongReverse:
            return last - pingPong(at);
    }
    return index;
}

void SequenceTimeline::apply(Skeleton& skeleton, float time) const {
    Slot& slot = skeleton.getSlots()[_slot];
    // Unlike deform keys, these belong to this one attachment, so the frame index is left alone
    // while the slot shows something else.
    if (slot.attachment != _attachment) return;
    int frame = frameAt(time);
    if (frame < 0) {
        // -1 means that no key sets the frame; setToSetupPose writes the same value.
        slot.sequenceIndex = -1;
        return;
    }
    const Key& key = _keys[frame];
    // Time runs on from the key itself, so a sequence keeps playing after the last key.
    slot.sequenceIndex = frameOf(key.mode, key.index, key.delay, _attachment->getFrameCount(), time - _times[frame]);
}

void SequenceTimeline::setToSetupPose(Skeleton& skeleton) const {
    Slot& slot = skeleton.getSlots()[_slot];
    if (slot.attachment == _attachment) slot.sequenceIndex = -1;
}

void DrawOrderTimeline::addFrame(float time, std::vector<int> order) {
    const Curve stepped{Curve::Kind::Stepped};
    addKey(time, &stepped, 1);
    _orders.push_back(std::move(order));
}

void DrawOrderTimeline::apply(Skeleton& skeleton, float time) const {
    int frame = frameAt(time);
    // An empty order is a key that returns to the setup draw order, passed as nullptr just like a
    // time before the first key.
    skeleton.setDrawOrder(frame < 0 || _orders[frame].empty() ? nullptr : &_orders[frame]);
}

void DrawOrderTimeline::setToSetupPose(Skeleton& skeleton) const { skeleton.setDrawOrder(nullptr); }

void IkTimeline::addFrame(float time, float mix, int bendDirection, bool compress, bool stretch, const Curve& curve) {
    addKey(time, &curve, 1);
    _keys.push_back({mix, bendDirection, compress, stretch});
}

void IkTimeline::apply(Skeleton& skeleton, float time) const {
    IkConstraint& ik = skeleton.getIkConstraints()[_constraint];
    int frame = frameAt(time);
    if (frame < 0) {
        ik.setToSetupPose();
        return;
    }
    const Key& key = _keys[frame];
    float mix = key.mix;
    // Only mix blends. The bend direction and the compress and stretch flags hold the current
    // key's value until the next key.
    if (frame + 1 < static_cast<int>(_times.size())) mix += (_keys[frame + 1].mix - mix) * fractionAt(frame, time);
    ik.mix = mix;
    ik.bendDirection = key.bendDirection;
    ik.compress = key.compress;
    ik.stretch = key.stretch;
}

void IkTimeline::setToSetupPose(Skeleton& skeleton) const { skeleton.getIkConstraints()[_constraint].setToSetupPose(); }

void TransformTimeline::addFrame(float time, const float mixes[6], const Curve* curves, int curveCount) {
    addKey(time, curves, curveCount);
    // Mixes are stored flat, six to a key, so key 2 starts at index 12 and from[i + 6] in apply is
    // the same mix one key later.
    _mixes.insert(_mixes.end(), mixes, mixes + 6);
}

void TransformTimeline::apply(Skeleton& skeleton, float time) const {
    TransformConstraint& constraint = skeleton.getTransformConstraints()[_constraint];
    int frame = frameAt(time);
    if (frame < 0) {
        constraint.setToSetupPose();
        return;
    }
    float mix[6];
    const float* from = &_mixes[static_cast<size_t>(frame) * 6];
    bool last = frame + 1 >= static_cast<int>(_times.size());
    for (int i = 0; i < 6; ++i)
        mix[i] = last ? from[i] : from[i] + (from[i + 6] - from[i]) * fractionAt(frame, time, i);
    // The order of the six values is fixed here, and callers of addFrame have to pass them in the
    // same order.
    constraint.mixRotate = mix[0], constraint.mixX = mix[1], constraint.mixY = mix[2];
    constraint.mixScaleX = mix[3], constraint.mixScaleY = mix[4], constraint.mixShearY = mix[5];
}

void TransformTimeline::setToSetupPose(Skeleton& skeleton) const {
    skeleton.getTransformConstraints()[_constraint].setToSetupPose();
}

void PathTimeline::addFrame(float time, const float* values, const Curve* curves, int curveCount) {
    addKey(time, curves, curveCount);
    // Reads _channels floats from values, so the caller's array must hold at least that many.
    _values.insert(_values.end(), values, values + _channels);
}

void PathTimeline::apply(Skeleton& skeleton, float time) const {
    PathConstraint& constraint = skeleton.getPathConstraints()[_constraint];
    int frame = frameAt(time);
    if (frame < 0) {
        setToSetupPose(skeleton);
        return;
    }
    // Room for the three values of Mix, so _channels may not exceed 3. Position and Spacing use
    // the first value alone.
    float value[3];
    const float* from = &_values[static_cast<size_t>(frame) * _channels];
    bool last = frame + 1 >= static_cast<int>(_times.size());
    for (int i = 0; i < _channels; ++i)
        value[i] = last ? from[i] : from[i] + (from[i + _channels] - from[i]) * fractionAt(frame, time, i);
    switch (_property) {
        case Property::Position:
            constraint.position = value[0];
            break;
        case Property::Spacing:
            constraint.spacing = value[0];
            break;
        case Property::Mix:
            constraint.mixRotate = value[0], constraint.mixX = value[1], constraint.mixY = value[2];
            break;
    }
}

void PathTimeline::setToSetupPose(Skeleton& skeleton) const {
    PathConstraint& constraint = skeleton.getPathConstraints()[_constraint];
    const PathConstraintData& setup = constraint.getData();
    switch (_property) {
        case Property::Position:
            constraint.position = setup.position;
            break;
        case Property::Spacing:
            constraint.spacing = setup.spacing;
            break;
        case Property::Mix:
            constraint.mixRotate = setup.mixRotate, constraint.mixX = setup.mixX, constraint.mixY = setup.mixY;
            break;
    }
}

}  // namespace eng
