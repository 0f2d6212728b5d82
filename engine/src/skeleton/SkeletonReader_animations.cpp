/*
 * Builds one Animation from its parsed JSON object and adds it to the skeleton data. Animation
 * sections go to their own readers, which look up bones, slots, constraints, skins and events by
 * name in _data, so those must be loaded first. Keyed values follow one path: take the key's time,
 * read this key and the next, derive the curves between them, then add a frame. Finished timelines
 * collect in a local list and stretch one shared duration. Value helpers report trouble through
 * _error while returning defaults, so the loops test _error as they go, and a failed animation is
 * dropped whole.
 */
#include <algorithm>

#include "skeleton/SkeletonReader.h"

namespace eng {

namespace {

using SizeType = rapidjson::SizeType;

// Takes ownership of a finished timeline. One without keys is dropped here, so an empty key array
// in the file leaves nothing in the animation.
template <typename T>
void keep(std::vector<std::unique_ptr<Timeline>>& timelines, std::unique_ptr<T> timeline, float& duration) {
    // The end time must be taken before the move below, which leaves the pointer empty.
    duration = std::max(duration, timeline->getLastTime());
    if (timeline->getFrameCount() > 0) timelines.push_back(std::move(timeline));
}

}  // namespace

// The animation joins _data only after all its sections have been read. An early return destroys
// the local timelines and events, so no half-read animation is left in _data.animations.
bool SkeletonReader::readAnimation(const std::string& name, const Value& map) {
    if (!map.IsObject()) return fail("animation " + name + " is not an object");
    if (_data.findAnimation(name)) return fail("duplicate animation " + name);
    Timelines timelines;
    std::vector<SkeletonEvent> events;
    // Passed by reference through the section readers and only ever raised: bone keys ending at
    // 1.2 and an event at 1.5 give 1.5.
    float duration = 0.f;
    if (const Value* bones = object(map, "bones"))
        if (!readBoneTimelines(timelines, *bones, duration)) return false;
    if (const Value* slots = object(map, "slots"))
        if (!readSlotTimelines(timelines, *slots, duration)) return false;
    if (const Value* ik = object(map, "ik"))
        if (!readIkTimelines(timelines, *ik, duration)) return false;
    // The older and newer layouts share one reader; the bool tells it whether the keys sit
    // directly under the attachment (false) or one object deeper (true).
    for (const char* older : {"deform", "ffd"})
        if (const Value* deform = object(map, older))
            if (!readDeformTimelines(timelines, *deform, false, duration)) return false;
    if (const Value* attachments = object(map, "attachments"))
        if (!readDeformTimelines(timelines, *attachments, true, duration)) return false;
    // Both spellings are accepted. The array's own order of names is the order they are read in.
    for (const char* key : {"drawOrder", "draworder"})
        if (const Value* keys = array(map, key))
            if (!readDrawOrder(timelines, *keys, duration)) return false;
    if (const Value* keys = array(map, "events"))
        if (!readEventKeys(events, *keys, duration)) return false;
    if (const Value* transforms = object(map, "transform"))
        if (!readTransformTimelines(timelines, *transforms, duration)) return false;
    if (const Value* paths = object(map, "path"))
        if (!readPathTimelines(timelines, *paths, duration)) return false;
    // Only noted for the warning; the rest of the animation still loads.
    if (map.HasMember("physics")) notDrawn("physics constraints");
    // A null from object() or array() can mean a failed read as well as an absent section, and the
    // ifs above pass over both alike. This test tells them apart before anything is stored.
    if (!_error.empty()) return false;
    auto animation = std::make_unique<Animation>(name, duration);
    for (auto& timeline : timelines) animation->addTimeline(std::move(timeline));
    for (const SkeletonEvent& event : events) animation->addEvent(event);
    _data.animations.push_back(std::move(animation));
    return true;
}

// Reads {bone: {type: [keys]}}, making one timeline per bone and type. An unknown bone fails the
// file, while an unknown timeline type is skipped with a notice.
bool SkeletonReader::readBoneTimelines(Timelines& timelines, const Value& bones, float& duration) {
    using P = BoneTimeline::Property;
    using Axis = BoneTimeline::Axis;
    struct Kind {
        const char* name;
        P property;
        Axis axis;
    };
    // The one-axis names share a property with the two-axis name and differ only in axis, so
    // "translatex" and "translate" run through the same code below.
    static const Kind kinds[] = {
        {"rotate", P::Rotate, Axis::Both},     {"translate", P::Translate, Axis::Both},
        {"translatex", P::Translate, Axis::X}, {"translatey", P::Translate, Axis::Y},
        {"scale", P::Scale, Axis::Both},       {"scalex", P::Scale, Axis::X},
        {"scaley", P::Scale, Axis::Y},         {"shear", P::Shear, Axis::Both},
        {"shearx", P::Shear, Axis::X},         {"sheary", P::Shear, Axis::Y},
    };
    for (auto bone = bones.MemberBegin(); bone != bones.MemberEnd(); ++bone) {
        int boneIndex = _data.findBoneIndex(bone->name.GetString());
        if (boneIndex < 0) return fail(std::string("animated bone not found: ") + bone->name.GetString());
        if (!bone->value.IsObject()) return fail("bone timelines are not an object");
        for (auto tl = bone->value.MemberBegin(); tl != bone->value.MemberEnd(); ++tl) {
            std::string type = tl->name.GetString();
            const Kind* kind = nullptr;
            for (const Kind& k : kinds)
                if (type == k.name) kind = &k;
            // Tested before the array check, so a type that is not drawn may hold any kind of
            // value without failing the file.
            if (!kind) {
                notDrawn("bone timelines of type " + type);
                continue;
            }
            if (!tl->value.IsArray()) return fail("timeline is not an array");
            // Rotation is listed with Axis::Both but has one value, hence the separate test for
            // it.
            bool single = kind->property == P::Rotate || kind->axis != Axis::Both;
            // A component left out of a key takes the neutral value: a scale key with only "x": 2
            // reads as (2, 1), a translate key with only "x": 2 as (2, 0) before scaling.
            float fallback = kind->property == P::Scale ? 1.f : 0.f;
            // Only translation is a length. With _scale 0.5 an "x" of 10 becomes 5, while angles,
            // scale factors and shear stay as given.
            float scale = kind->property == P::Translate ? _scale : 1.f;
            // A single-value timeline fills out[0] only, even for the Y axis; the timeline learns
            // the axis from its constructor. Rotation takes "angle" if present and otherwise
            // "value".
            auto values = [&](const Value& key, float* out) {
                if (kind->property == P::Rotate)
                    out[0] = number(key, "angle", number(key, "value", 0.f));
                else if (single)
                    out[0] = number(key, "value", fallback) * scale;
                else
                    out[0] = number(key, "x", fallback) * scale, out[1] = number(key, "y", fallback) * scale;
            };
            auto timeline = std::make_unique<BoneTimeline>(kind->property, boneIndex, kind->axis);
            const Value& keys = tl->value;
            // Starts at 0 for each timeline and is passed by reference from key to key, so times
            // of one timeline do not carry over into the next.
            float last = 0.f;
            for (SizeType i = 0; i < keys.Size(); ++i) {
                float time;
                if (!keyTime(keys[i], last, time)) return false;
                float from[2] = {0.f, 0.f}, to[2] = {0.f, 0.f};
                values(keys[i], from);
                // The next key has not been through keyTime yet, so it must be known to be an
                // object before its members are read. After the last key there is nothing to read
                // and `to` stays zero.
                if (i + 1 < keys.Size() && keys[i + 1].IsObject()) values(keys[i + 1], to);
                Curve c[2];
                curves(keys, i, single ? 1 : 2, from, to, c);
                // With one value there is only one curve; c[1] was not filled, so null is passed
                // in its place.
                timeline->addFrame(time, from[0], from[1], c[0], single ? nullptr : &c[1]);
                // number() and curves() have no failure result that is looked at here. A frame
                // built from defaults may just have been added, but returning discards the whole
                // timeline with it.
                if (!_error.empty()) return false;
            }
            keep(timelines, std::move(timeline), duration);
        }
    }
    return true;
}

// Reads {slot: {type: [keys]}}. Attachment changes become an AttachmentTimeline without curves;
// the colour types become a ColorTimeline that differs only in its channels.
bool SkeletonReader::readSlotTimelines(Timelines& timelines, const Value& slots, float& duration) {
    using Channels = ColorTimeline::Channels;
    for (auto slot = slots.MemberBegin(); slot != slots.MemberEnd(); ++slot) {
        int slotIndex = _data.findSlotIndex(slot->name.GetString());
        if (slotIndex < 0) return fail(std::string("animated slot not found: ") + slot->name.GetString());
        if (!slot->value.IsObject()) return fail("slot timelines are not an object");
        for (auto tl = slot->value.MemberBegin(); tl != slot->value.MemberEnd(); ++tl) {
            std::string type = tl->name.GetString();
            // The whole timeline is left out, its light colour included, so such a slot gets no
            // colour animation from it.
            if (type == "rgba2" || type == "rgb2" || type == "twoColor") {
                notDrawn("two-colour tint");
                continue;
            }
            if (type != "color" && type != "rgba" && type != "rgb" && type != "alpha" && type != "attachment") {
                notDrawn("slot timelines of type " + type);
                continue;
            }
            if (!tl->value.IsArray()) return fail("timeline is not an array");
            const Value& keys = tl->value;
            float last = 0.f;
            if (type == "attachment") {
                auto timeline = std::make_unique<AttachmentTimeline>(slotIndex);
                // Attachment keys switch a name and have nothing to blend, so no next key or curve
                // is needed.
                for (const Value& key : keys.GetArray()) {
                    float time;
                    if (!keyTime(key, last, time)) return false;
                    timeline->addFrame(time, string(key, "name"));
                    if (!_error.empty()) return false;
                }
                keep(timelines, std::move(timeline), duration);
                continue;
            }
            Channels channels = type == "rgb" ? Channels::Rgb : type == "alpha" ? Channels::Alpha : Channels::Rgba;
            // Fills four places whatever the type, so alpha is at index 3 throughout. Colour keys
            // are read from "color" if present, otherwise from a member named like the timeline,
            // such as "rgba". An alpha key supplies out[3] alone.
            auto values = [&](const Value& key, float* out) {
                Color4F c;
                if (channels == Channels::Alpha)
                    c.a = number(key, "value", 1.f);
                else
                    c = color(key, key.HasMember("color") ? "color" : type.c_str());
                out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
            };
            auto timeline = std::make_unique<ColorTimeline>(slotIndex, channels);
            for (SizeType i = 0; i < keys.Size(); ++i) {
                float time;
                if (!keyTime(keys[i], last, time)) return false;
                float from[4] = {}, to[4] = {};
                values(keys[i], from);
                if (i + 1 < keys.Size() && keys[i + 1].IsObject()) values(keys[i + 1], to);
                // Newer files curve only the channels they key: rgb three, alpha one.
                int count = channels == Channels::Alpha ? 1 : channels == Channels::Rgb ? 3 : 4;
                Curve c[4];
                // The single alpha curve belongs to value 3, so the pointers are shifted by three:
                // curves() then sees one value, the alpha at both keys.
                if (channels == Channels::Alpha) {
                    curves(keys, i, 1, from + 3, to + 3, c + 3);
                    // addFrame is handed four curves in all cases, so the three places not read
                    // from the file are filled with the alpha curve.
                    c[0] = c[1] = c[2] = c[3];
                } else {
                    curves(keys, i, count, from, to, c);
                    // For rgb the alpha place has no curve of its own and takes blue's, again so
                    // that all four are set.
                    if (count == 3) c[3] = c[2];
                }
                timeline->addFrame(time, {from[0], from[1], from[2], from[3]}, c, 4);
                if (!_error.empty()) return false;
            }
            keep(timelines, std::move(timeline), duration);
        }
    }
    return true;
}

// Reads {constraint: [keys]}, one timeline per IK constraint. Of the values in a key only the mix
// gets a curve.
bool SkeletonReader::readIkTimelines(Timelines& timelines, const Value& constraints, float& duration) {
    for (auto it = constraints.MemberBegin(); it != constraints.MemberEnd(); ++it) {
        int index = _data.findIkConstraintIndex(it->name.GetString());
        if (index < 0) return fail(std::string("animated IK constraint not found: ") + it->name.GetString());
        if (!it->value.IsArray()) return fail("IK timeline is not an array");
        const Value& keys = it->value;
        auto timeline = std::make_unique<IkTimeline>(index);
        float last = 0.f;
        for (SizeType i = 0; i < keys.Size(); ++i) {
            float time;
            if (!keyTime(keys[i], last, time)) return false;
            float from = number(keys[i], "mix", 1.f);
            // At the last key there is no next mix, so the step is given equal ends.
            float to = i + 1 < keys.Size() && keys[i + 1].IsObject() ? number(keys[i + 1], "mix", 1.f) : from;
            Curve c[2];  // newer files add a softness curve, which is not drawn
            curves(keys, i, 1, &from, &to, c);
            // The bend direction is stored as a sign: a missing or true "bendPositive" gives 1,
            // false gives -1.
            timeline->addFrame(time, from, boolean(keys[i], "bendPositive", true) ? 1 : -1,
                               boolean(keys[i], "compress", false), boolean(keys[i], "stretch", false), c[0]);
            // An explicit softness of 0 changes nothing, so only other values are worth a warning.
            if (number(keys[i], "softness", 0.f) != 0.f) notDrawn("IK softness");
            if (!_error.empty()) return false;
        }
        keep(timelines, std::move(timeline), duration);
    }
    return true;
}

// Reads {constraint: [keys]} with six mixes per key, in the order rotate, x, y, scale x, scale y,
// shear y. That order is shared by the values, the curves and the frame.
bool SkeletonReader::readTransformTimelines(Timelines& timelines, const Value& constraints, float& duration) {
    for (auto it = constraints.MemberBegin(); it != constraints.MemberEnd(); ++it) {
        int index = _data.findTransformConstraintIndex(it->name.GetString());
        if (index < 0) return fail(std::string("animated transform constraint not found: ") + it->name.GetString());
        if (!it->value.IsArray()) return fail("transform timeline is not an array");
        const Value& keys = it->value;
        // Newer names win over older ones, and the older single mix serves both axes.
        // {"translateMix": 0.5} gives x and y 0.5; {"mixX": 0.3} gives 0.3 for both, since a
        // missing "mixY" follows "mixX". The x value must therefore be set before y, and scale x
        // before scale y.
        auto values = [&](const Value& key, float* out) {
            out[0] = number(key, "mixRotate", number(key, "rotateMix", 1.f));
            out[1] = number(key, "mixX", number(key, "translateMix", 1.f));
            out[2] = number(key, "mixY", key.HasMember("mixX") ? out[1] : number(key, "translateMix", 1.f));
            out[3] = number(key, "mixScaleX", number(key, "scaleMix", 1.f));
            out[4] = number(key, "mixScaleY", key.HasMember("mixScaleX") ? out[3] : number(key, "scaleMix", 1.f));
            out[5] = number(key, "mixShearY", number(key, "shearMix", 1.f));
        };
        auto timeline = std::make_unique<TransformTimeline>(index);
        float last = 0.f;
        for (SizeType i = 0; i < keys.Size(); ++i) {
            float time;
            if (!keyTime(keys[i], last, time)) return false;
            // Neither array is initialised, so the copy for the last key below is needed: without
            // it curves() would be handed unset floats.
            float from[6], to[6];
            values(keys[i], from);
            if (i + 1 < keys.Size() && keys[i + 1].IsObject())
                values(keys[i + 1], to);
            else
                std::copy(from, from + 6, to);
            Curve c[6];
            curves(keys, i, 6, from, to, c);
            timeline->addFrame(time, from, c, 6);
            if (!_error.empty()) return false;
        }
        keep(timelines, std::move(timeline), duration);
    }
    return true;
}

// {constraint: {"position": [keys], "spacing": [keys], "mix": [keys]}}; position and spacing in length units are
// scaled as the constraint's are.
bool SkeletonReader::readPathTimelines(Timelines& timelines, const Value& constraints, float& duration) {
    using Property = PathTimeline::Property;
    using Data = PathConstraintData;
    for (auto it = constraints.MemberBegin(); it != constraints.MemberEnd(); ++it) {
        int index = _data.findPathConstraintIndex(it->name.GetString());
        if (index < 0) return fail(std::string("animated path constraint not found: ") + it->name.GetString());
        if (!it->value.IsObject()) return fail("path timelines are not an object");
        // The modes set on the constraint decide whether its keys are lengths, so the path
        // constraints must be complete before animations are read.
        const Data& constraint = _data.pathConstraints[index];
        for (auto tl = it->value.MemberBegin(); tl != it->value.MemberEnd(); ++tl) {
            std::string type = tl->name.GetString();
            Property property;
            float scale = 1.f;
            if (type == "position") {
                property = Property::Position;
                // With _scale 0.5 a fixed position of 200 becomes 100, while in another mode a
                // position of 0.5 stays 0.5.
                if (constraint.positionMode == Data::PositionMode::Fixed) scale = _scale;
            } else if (type == "spacing") {
                property = Property::Spacing;
                if (constraint.spacingMode == Data::SpacingMode::Length ||
                    constraint.spacingMode == Data::SpacingMode::Fixed)
                    scale = _scale;
            } else if (type == "mix") {
                property = Property::Mix;
            } else {
                notDrawn("path timelines of type " + type);
                continue;
            }
            if (!tl->value.IsArray()) return fail("path timeline is not an array");
            const Value& keys = tl->value;
            // Mix has three values (rotate, x, y); position and spacing have one.
            const int count = property == Property::Mix ? 3 : 1;
            auto values = [&](const Value& key, float* out) {
                if (property != Property::Mix) {
                    // The value is stored under the timeline's own name, such as {"position":
                    // 0.4}, or under "value". Scaling comes after the choice, so both forms are
                    // treated alike.
                    out[0] = number(key, type.c_str(), number(key, "value", 0.f)) * scale;
                    return;
                }
                out[0] = number(key, "mixRotate", number(key, "rotateMix", 1.f));
                out[1] = number(key, "mixX", number(key, "translateMix", 1.f));
                out[2] = number(key, "mixY", out[1]);
            };
            auto timeline = std::make_unique<PathTimeline>(property, index);
            float last = 0.f;
            for (SizeType i = 0; i < keys.Size(); ++i) {
                float time;
                if (!keyTime(keys[i], last, time)) return false;
                // Only the first `count` entries are ever set. The copy, curves() and addFrame are
                // all given `count` so that they stay within them.
                float from[3], to[3];
                values(keys[i], from);
                if (i + 1 < keys.Size() && keys[i + 1].IsObject())
                    values(keys[i + 1], to);
                else
                    std::copy(from, from + count, to);
                Curve c[3];
                curves(keys, i, count, from, to, c);
                timeline->addFrame(time, from, c, count);
                if (!_error.empty()) return false;
            }
            keep(timelines, std::move(timeline), duration);
        }
    }
    return true;
}

// Older files: {skin: {slot: {attachment: [keys]}}}; newer ones: {skin: {slot: {attachment: {"deform": [keys]}}}}.
bool SkeletonReader::readDeformTimelines(Timelines& timelines, const Value& skins, bool nested, float& duration) {
    // Walks skin, slot and attachment by name, and a name that is not found at any of the three
    // levels fails the file. The skins must hold their attachments by now, because the timelines
    // are tied to the attachment objects themselves.
    for (auto skinIt = skins.MemberBegin(); skinIt != skins.MemberEnd(); ++skinIt) {
        const Skin* skin = _data.findSkin(skinIt->name.GetString());
        if (!skin) return fail(std::string("deformed skin not found: ") + skinIt->name.GetString());
        if (!skinIt->value.IsObject()) return fail("deform skin is not an object");
        for (auto slotIt = skinIt->value.MemberBegin(); slotIt != skinIt->value.MemberEnd(); ++slotIt) {
            int slot = _data.findSlotIndex(slotIt->name.GetString());
            if (slot < 0) return fail(std::string("deformed slot not found: ") + slotIt->name.GetString());
            if (!slotIt->value.IsObject()) return fail("deform slot is not an object");
            for (auto att = slotIt->value.MemberBegin(); att != slotIt->value.MemberEnd(); ++att) {
                const Attachment* attachment = skin->getAttachment(slot, att->name.GetString());
                if (!attachment) return fail(std::string("animated attachment not found: ") + att->name.GetString());
                const Value* keys = &att->value;
                if (nested) {
                    if (!att->value.IsObject()) return fail("attachment timelines are not an object");
                    // Read before the mesh test further down, so an attachment of another type may
                    // have a sequence as long as it has no "deform" keys.
                    if (const Value* sequence = array(att->value, "sequence"))
                        if (!readSequenceKeys(timelines, slot, *attachment, *sequence, duration)) return false;
                    keys = array(att->value, "deform");
                    if (!keys) {
                        // No "deform" member is fine and moves on to the next attachment; one that
                        // could not be read as an array has set _error and ends the read.
                        if (!_error.empty()) return false;
                        continue;
                    }
                } else if (!keys->IsArray()) {
                    return fail("deform timeline is not an array");
                }
                // The cast to MeshAttachment below relies on this test.
                if (attachment->getType() != Attachment::Type::Mesh)
                    return fail(std::string("deformed mesh not found: ") + att->name.GetString());
                if (!readDeformKeys(timelines, slot, *static_cast<const MeshAttachment*>(attachment), *keys, duration))
                    return false;
            }
        }
    }
    return true;
}

// Expands each key to a full list of offsets, one float per deform value of the mesh, although the
// file gives only the run that changes. With a length of 8, "offset" 2 and "vertices" [1, 2, 3] at
// scale 1, the frame holds 0, 0, 1, 2, 3, 0, 0, 0. A key without "vertices" is all zeros.
bool SkeletonReader::readDeformKeys(Timelines& timelines, int slot, const MeshAttachment& mesh, const Value& keys,
                                    float& duration) {
    auto timeline = std::make_unique<DeformTimeline>(slot, &mesh);
    size_t length = mesh.getDeformLength();
    float last = 0.f;
    std::vector<float> given;
    for (SizeType i = 0; i < keys.Size(); ++i) {
        float time;
        if (!keyTime(keys[i], last, time)) return false;
        // Charged before the list is allocated, and for the full length even if the key gives few
        // numbers. The budget of 16,777,216 values is not refilled between animations: a mesh of
        // length 1000 alone could have 16,777 keys.
        if (!spend(length)) return false;
        std::vector<float> offsets(length, 0.f);
        if (const Value* vertices = array(keys[i], "vertices")) {
            int start = integer(keys[i], "offset", 0);
            if (!numbers(*vertices, _scale, given)) return false;
            // The sign is tested first because a negative start would turn into a huge size_t in
            // the sum. Past this point the copy stays inside `offsets`.
            if (start < 0 || static_cast<size_t>(start) + given.size() > length)
                return fail("deform key reaches past the mesh's vertices");
            std::copy(given.begin(), given.end(), offsets.begin() + start);
        }
        const float from = 0.f, to = 1.f;  // newer curves are given in fractions of the step
        Curve c;
        // All offsets of a key share this one curve from 0 to 1, rather than one curve per vertex
        // value.
        curves(keys, i, 1, &from, &to, &c);
        timeline->addFrame(time, std::move(offsets), c);
        if (!_error.empty()) return false;
    }
    keep(timelines, std::move(timeline), duration);
    return true;
}

// Reads the keys that choose how an attachment steps through its frames. There are no curves; a
// key gives a mode, a start index and a delay, defaulting to "hold", 0 and 0.
bool SkeletonReader::readSequenceKeys(Timelines& timelines, int slot, const Attachment& attachment, const Value& keys,
                                      float& duration) {
    using Mode = SequenceTimeline::Mode;
    static const std::pair<const char*, Mode> kModes[] = {
        {"hold", Mode::Hold},
        {"once", Mode::Once},
        {"loop", Mode::Loop},
        {"pingpong", Mode::PingPong},
        {"onceReverse", Mode::OnceReverse},
        {"loopReverse", Mode::LoopReverse},
        {"pingpongReverse", Mode::PingPongReverse},
    };
    auto timeline = std::make_unique<SequenceTimeline>(slot, &attachment);
    float last = 0.f;
    for (const Value& key : keys.GetArray()) {
        float time;
        if (!keyTime(key, last, time)) return false;
        std::string name = string(key, "mode", "hold");
        const Mode* mode = nullptr;
        for (const auto& known : kModes)
            if (name == known.first) mode = &known.second;
        // Unlike an unknown timeline type, an unknown mode fails the file.
        if (!mode) return fail("unknown sequence mode " + name);
        int index = integer(key, "index", 0);
        float delay = number(key, "delay", 0.f);
        if (!_error.empty()) return false;
        timeline->addFrame(time, *mode, index, delay);
    }
    keep(timelines, std::move(timeline), duration);
    return true;
}

// Each key lists slots that move by an offset from their setup place; the others keep their setup order in the
// places left over.
bool SkeletonReader::readDrawOrder(Timelines& timelines, const Value& keys, float& duration) {
    // Example with four slots and one entry, slot 0 with offset 2: place 2 gets slot 0, and slots
    // 1, 2, 3 are left over. Filling from the back puts 3 in place 3, 2 in place 1 and 1 in place
    // 0, so the order is 1, 2, 0, 3.
    auto timeline = std::make_unique<DrawOrderTimeline>();
    const int count = static_cast<int>(_data.slots.size());
    float last = 0.f;
    for (const Value& key : keys.GetArray()) {
        float time;
        if (!keyTime(key, last, time)) return false;
        const Value* offsets = array(key, "offsets");
        if (!offsets) {
            if (!_error.empty()) return false;
            // A key that moves nothing is stored as an empty list and costs nothing from the
            // budget.
            timeline->addFrame(time, {});
            continue;
        }
        if (!spend(static_cast<size_t>(count))) return false;
        // order[place] is the slot drawn at that place, with -1 for a place still free. `next` is
        // the first slot not yet sorted into either `order` or `unchanged`.
        std::vector<int> order(count, -1), unchanged;
        int next = 0;
        for (const Value& entry : offsets->GetArray()) {
            if (!entry.IsObject()) return fail("draw order offset is not an object");
            std::string name = string(entry, "slot");
            int slot = _data.findSlotIndex(name);
            if (slot < 0) return fail("draw order slot not found: " + name);
            // Entries must follow setup order, as the walk with `next` only goes forward. A slot
            // listed twice is also caught here, since `next` is already one past it.
            if (slot < next) return fail("draw order offsets out of slot order");
            while (next < slot) unchanged.push_back(next++);
            int place = slot + integer(entry, "offset", 0);
            if (!_error.empty()) return false;
            // Two slots may not claim one place. Refusing that keeps the number of free places
            // equal to the number of unchanged slots, which the filling loop depends on.
            if (place < 0 || place >= count || order[place] != -1) return fail("draw order offset out of range");
            // `next` has caught up with `slot` here, so this stores the slot and steps past it.
            order[place] = next++;
        }
        while (next < count) unchanged.push_back(next++);
        // Going backwards pairs the last free place with the last unchanged slot, which keeps
        // their setup order. The counts match, so `unchanged` is not empty when back() is called
        // and ends up empty.
        for (int place = count - 1; place >= 0; --place)
            if (order[place] == -1) {
                order[place] = unchanged.back();
                unchanged.pop_back();
            }
        timeline->addFrame(time, std::move(order));
    }
    keep(timelines, std::move(timeline), duration);
    return true;
}

// Events go into their own list rather than a timeline. Values missing from a key come from the
// event's definition: if that has an int of 3, a key without "int" also fires with 3.
bool SkeletonReader::readEventKeys(std::vector<SkeletonEvent>& events, const Value& keys, float& duration) {
    float last = 0.f;
    for (const Value& key : keys.GetArray()) {
        float time;
        if (!keyTime(key, last, time)) return false;
        std::string name = string(key, "name");
        const EventData* data = _data.findEvent(name);
        if (!data) return fail("event not found: " + name);
        SkeletonEvent event;
        // Points at the definition found in _data rather than holding a copy, so the definitions
        // must stay where they are while the event is in use.
        event.data = data;
        event.time = time;
        event.intValue = integer(key, "int", data->intValue);
        event.floatValue = number(key, "float", data->floatValue);
        event.stringValue = string(key, "string", data->stringValue);
        if (!_error.empty()) return false;
        events.push_back(event);
        // Events do not pass through keep(), so the duration is raised here; otherwise an event
        // after the last timeline key would lie beyond the animation's end.
        duration = std::max(duration, time);
    }
    return true;
}

}  // namespace eng
