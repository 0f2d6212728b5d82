#include "eng/skeleton/Timeline.h"

#include <algorithm>
#include <cmath>

#include "eng/skeleton/Skeleton.h"

namespace eng {

float Curve::apply(float t) const {
    switch (kind) {
        case Kind::Linear:
            return t;
        case Kind::Stepped:
            return 0.f;
        case Kind::Bezier:
            break;
    }
    // x(s) rises monotonically for control x in [0, 1]: bisect for the s where x(s) = t, then return y(s).
    auto bezier = [](float s, float p1, float p2) {
        float r = 1.f - s;
        return 3.f * r * r * s * p1 + 3.f * r * s * s * p2 + s * s * s;
    };
    float lo = 0.f, hi = 1.f, s = t;
    for (int i = 0; i < 24; ++i) {
        s = (lo + hi) * 0.5f;
        if (bezier(s, cx1, cx2) < t)
            lo = s;
        else
            hi = s;
    }
    return bezier(s, cy1, cy2);
}

int Timeline::frameAt(float time) const {
    auto it = std::upper_bound(_times.begin(), _times.end(), time);
    return static_cast<int>(it - _times.begin()) - 1;
}

float Timeline::fractionAt(int frame, float time) const {
    float t0 = _times[frame], t1 = _times[frame + 1];
    if (t1 <= t0) return 1.f;
    float linear = std::clamp((time - t0) / (t1 - t0), 0.f, 1.f);
    return _curves[frame].apply(linear);
}

void BoneTimeline::addFrame(float time, float x, float y, const Curve& curve) {
    _times.push_back(time);
    _curves.push_back(curve);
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
            delta -= 360.f * std::round(delta / 360.f);
            value.x += delta * f;
        } else {
            value = value + (next - value) * f;
        }
    }
    Bone& bone = *skeleton.getBones()[_bone];
    const BoneData& setup = bone.getData();
    switch (_property) {
        case Property::Rotate:
            bone.rotation = setup.rotation + value.x;
            break;
        case Property::Translate:
            bone.x = setup.x + value.x;
            bone.y = setup.y + value.y;
            break;
        case Property::Scale:
            bone.scaleX = setup.scaleX * value.x;
            bone.scaleY = setup.scaleY * value.y;
            break;
        case Property::Shear:
            bone.shearX = setup.shearX + value.x;
            bone.shearY = setup.shearY + value.y;
            break;
    }
}

void BoneTimeline::setToSetupPose(Skeleton& skeleton) const {
    Bone& bone = *skeleton.getBones()[_bone];
    const BoneData& setup = bone.getData();
    switch (_property) {
        case Property::Rotate:
            bone.rotation = setup.rotation;
            break;
        case Property::Translate:
            bone.x = setup.x;
            bone.y = setup.y;
            break;
        case Property::Scale:
            bone.scaleX = setup.scaleX;
            bone.scaleY = setup.scaleY;
            break;
        case Property::Shear:
            bone.shearX = setup.shearX;
            bone.shearY = setup.shearY;
            break;
    }
}

void ColorTimeline::addFrame(float time, const Color4F& color, const Curve& curve) {
    _times.push_back(time);
    _curves.push_back(curve);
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
        float f = fractionAt(frame, time);
        const Color4F& n = _values[frame + 1];
        c = {c.r + (n.r - c.r) * f, c.g + (n.g - c.g) * f, c.b + (n.b - c.b) * f, c.a + (n.a - c.a) * f};
    }
    skeleton.getSlots()[_slot].color = c;
}

void ColorTimeline::setToSetupPose(Skeleton& skeleton) const {
    Slot& slot = skeleton.getSlots()[_slot];
    slot.color = slot.data->color;
}

void AttachmentTimeline::addFrame(float time, const std::string& attachmentName) {
    _times.push_back(time);
    _curves.push_back(Curve{Curve::Kind::Stepped});
    _names.push_back(attachmentName);
}

void AttachmentTimeline::apply(Skeleton& skeleton, float time) const {
    int frame = frameAt(time);
    if (frame < 0) {
        setToSetupPose(skeleton);
        return;
    }
    if (skeleton.getSlots()[_slot].attachmentName != _names[frame]) skeleton.setAttachment(_slot, _names[frame]);
}

void AttachmentTimeline::setToSetupPose(Skeleton& skeleton) const {
    Slot& slot = skeleton.getSlots()[_slot];
    if (slot.attachmentName != slot.data->attachmentName) skeleton.setAttachment(_slot, slot.data->attachmentName);
}

}  // namespace eng
