/*
 * Turns parsed skeleton JSON into the SkeletonData in _data, section by section. read runs the
 * sections in a fixed order, because later ones look up bones and slots by name among those
 * already stored and keep their indices. The typed getters return a fallback for an absent key and
 * also call fail for a wrong type; the section readers carry on and check _error before storing an
 * entry. Lengths are multiplied by _scale on the way in, angles and factors are not. Older and
 * newer spellings of a key are often combined by making one the fallback of the other.
 */
#include "skeleton/SkeletonReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace eng {

// A wrong type is recorded and the fallback returned, so a caller can read a whole entry and check
// _error once at its end.
float SkeletonReader::number(const Value& object, const char* key, float fallback) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return fallback;
    if (!it->value.IsNumber()) {
        fail(std::string("\"") + key + "\" is not a number");
        return fallback;
    }
    float v = static_cast<float>(it->value.GetDouble());
    // JSON numbers are read as doubles; 1e39 is finite as one but overflows float, so the test
    // comes after the narrowing.
    if (!std::isfinite(v)) {
        fail(std::string("\"") + key + "\" is out of range");
        return fallback;
    }
    return v;
}

// Whole numbers beyond the int range are clamped to it; fractions are cut towards zero.
int SkeletonReader::integer(const Value& object, const char* key, int fallback) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return fallback;
    if (!it->value.IsNumber()) {
        fail(std::string("\"") + key + "\" is not a number");
        return fallback;
    }
    // Plain ints skip the trip through double. The clamps below come before the final cast because
    // casting a double outside the int range is undefined; 2.9 becomes 2 and 1e12 becomes the
    // largest int.
    if (it->value.IsInt()) return it->value.GetInt();
    double v = it->value.GetDouble();
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

bool SkeletonReader::boolean(const Value& object, const char* key, bool fallback) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return fallback;
    if (!it->value.IsBool()) {
        fail(std::string("\"") + key + "\" is not true or false");
        return fallback;
    }
    return it->value.GetBool();
}

std::string SkeletonReader::string(const Value& object, const char* key, const std::string& fallback) {
    auto it = object.FindMember(key);
    // An explicit null counts as absent here, while the number and boolean getters reject it.
    if (it == object.MemberEnd() || it->value.IsNull()) return fallback;
    if (!it->value.IsString()) {
        fail(std::string("\"") + key + "\" is not a string");
        return fallback;
    }
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

// "RRGGBB" or "RRGGBBAA".
Color4F SkeletonReader::color(const Value& object, const char* key) {
    std::string hex = string(object, key);
    if (hex.empty()) return Color4F();
    // Digits are checked up front because std::stoi would throw on "zz" and quietly read "1g" as
    // 1.
    if ((hex.size() != 6 && hex.size() != 8) || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        fail("bad colour " + hex);
        return Color4F();
    }
    auto channel = [&](size_t i) {
        // Six digits leave nothing at offset 6, so alpha becomes 1: "ff8000" gives 1, 128 / 255, 0
        // and 1.
        return i + 2 <= hex.size() ? std::stoi(hex.substr(i, 2), nullptr, 16) / 255.f : 1.f;
    };
    return {channel(0), channel(2), channel(4), channel(6)};
}

// The pointer refers into the parsed document and is good only while that lives. Null means absent
// or of the wrong type; the latter has also been reported, so a caller that skips a null section
// still fails in the end.
const SkeletonReader::Value* SkeletonReader::array(const Value& object, const char* key) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return nullptr;
    if (!it->value.IsArray()) {
        fail(std::string("\"") + key + "\" is not an array");
        return nullptr;
    }
    return &it->value;
}

const SkeletonReader::Value* SkeletonReader::object(const Value& parent, const char* key) {
    auto it = parent.FindMember(key);
    if (it == parent.MemberEnd()) return nullptr;
    if (!it->value.IsObject()) {
        fail(std::string("\"") + key + "\" is not an object");
        return nullptr;
    }
    return &it->value;
}

// out is cleared first, and after a failure it holds the values read up to the bad one, so the
// result has to be checked. An empty list succeeds.
bool SkeletonReader::numbers(const Value& list, float scale, std::vector<float>& out) {
    out.clear();
    out.reserve(list.Size());
    for (const Value& v : list.GetArray()) {
        if (!v.IsNumber()) return fail("a list holds something other than numbers");
        float f = static_cast<float>(v.GetDouble());
        if (!std::isfinite(f)) return fail("a number is out of range");
        out.push_back(f * scale);
    }
    return true;
}

// Absent or "linear", "stepped", or a bezier: older files give [cx1, cy1, cx2, cy2] (or cx1 with "c2", "c3",
// "c4") as fractions of the step, shared by all values; newer ones give four numbers per value in seconds and
// value units.
void SkeletonReader::curves(const Value& keys, rapidjson::SizeType index, int count, const float* from, const float* to,
                            Curve* out) {
    // Each value starts as a default Curve, which stands for linear: an absent curve, the word
    // "linear" and a last key all leave it so.
    for (int i = 0; i < count; ++i) out[i] = Curve();
    const Value& key = keys[index];
    auto it = key.FindMember("curve");
    if (it == key.MemberEnd()) return;
    const Value& v = it->value;
    if (v.IsString()) {
        std::string kind = v.GetString();
        if (kind == "stepped")
            for (int i = 0; i < count; ++i) out[i].kind = Curve::Kind::Stepped;
        else if (kind != "linear")
            fail("unknown curve " + kind);
        return;
    }
    auto finite = [](const Value& n) { return n.IsNumber() && std::isfinite(n.GetDouble()); };
    // _newCurves is set by read from the file's version. Without it an array has to be the older
    // four-number form; a lone number takes the older path in either case.
    if (_newCurves && v.IsArray()) {
        if (v.Size() < 4 || v.Size() % 4 != 0) {
            fail("bad curve");
            return;
        }
        if (index + 1 >= keys.Size() || !keys[index + 1].IsObject()) return;  // the last key curves to nothing
        float t0 = number(key, "time", 0.f), t1 = number(keys[index + 1], "time", 0.f);
        for (int i = 0; i < count; ++i) {
            // Value i has its own group of four; with fewer groups than values the last one is
            // shared. With count 2 and four numbers, at is 0 both times.
            rapidjson::SizeType at =
                std::min<rapidjson::SizeType>(static_cast<rapidjson::SizeType>(i) * 4, v.Size() - 4);
            for (rapidjson::SizeType k = 0; k < 4; ++k)
                if (!finite(v[at + k])) {
                    fail("bad curve");
                    return;
                }
            // Two keys at one time leave no span to divide by, so the value keeps its default
            // curve.
            if (t1 <= t0) continue;
            float dv = to[i] - from[i];
            auto x = [&](rapidjson::SizeType k) {
                // Absolute seconds become a fraction of the step: with keys at 1 and 3, a handle
                // at 1.5 gives 0.25.
                return static_cast<float>((v[at + k].GetDouble() - t0) / (t1 - t0));
            };
            auto y = [&](rapidjson::SizeType k, float flat) {
                // The same for values: from 10 to 20, a handle at 15 gives 0.5. When both keys
                // hold the same value there is nothing to divide by, so the handle rests on the
                // curve's end, 0 or 1.
                return dv == 0.f ? flat : static_cast<float>((v[at + k].GetDouble() - from[i]) / dv);
            };
            out[i].kind = Curve::Kind::Bezier;
            // Times are clamped to the step so that the curve cannot run backwards in time; values
            // are left free, so a curve may overshoot.
            out[i].cx1 = std::clamp(x(0), 0.f, 1.f);
            out[i].cy1 = y(1, 0.f);
            out[i].cx2 = std::clamp(x(2), 0.f, 1.f);
            out[i].cy2 = y(3, 1.f);
        }
        return;
    }
    float p[4] = {0.f, 0.f, 1.f, 1.f};
    if (v.IsArray() && v.Size() == 4) {
        for (rapidjson::SizeType i = 0; i < 4; ++i) {
            if (!finite(v[i])) {
                fail("bad curve");
                return;
            }
            p[i] = static_cast<float>(v[i].GetDouble());
        }
    } else if (finite(v)) {
        // Here the curve value itself is cx1 and its three siblings sit in the key; 0.25 with no
        // others gives the handles (0.25, 0) and (1, 1).
        p[0] = static_cast<float>(v.GetDouble());
        p[1] = number(key, "c2", 0.f);
        p[2] = number(key, "c3", 1.f);
        p[3] = number(key, "c4", 1.f);
    } else {
        fail("bad curve");
        return;
    }
    Curve c;
    c.kind = Curve::Kind::Bezier;
    c.cx1 = std::clamp(p[0], 0.f, 1.f);
    c.cy1 = p[1];
    c.cx2 = std::clamp(p[2], 0.f, 1.f);
    c.cy2 = p[3];
    for (int i = 0; i < count; ++i) out[i] = c;
}

// last carries the previous key's time from call to call, so the caller has to start it anew for
// each run of keys. Equal times are accepted, earlier or negative ones are not.
bool SkeletonReader::keyTime(const Value& key, float& last, float& time) {
    if (!key.IsObject()) return fail("key is not an object");
    time = number(key, "time", 0.f);
    if (time < 0.f || time < last) return fail("keys out of order");
    last = time;
    return _error.empty();
}

// Stops at the first section that fails, leaving _data partly filled, so _data is of use only when
// this returns true.
bool SkeletonReader::read(const Value& root) {
    if (!root.IsObject()) return fail("not a JSON object");
    if (const Value* skeleton = object(root, "skeleton")) {
        _data.hash = string(*skeleton, "hash");
        _data.width = number(*skeleton, "width", 0.f) * _scale;
        _data.height = number(*skeleton, "height", 0.f) * _scale;
        // Only the leading number counts: "3.8.99" gives 3 and "4.1" gives 4. A missing version
        // gives 0 and thus the older curve form. It has to be known before animations are read.
        _newCurves = std::atoi(string(*skeleton, "spine").c_str()) >= 4;
    }
    const Value* bones = array(root, "bones");
    if (!bones || bones->Empty()) return fail("no bones");
    if (!readBones(*bones)) return false;
    if (const Value* slots = array(root, "slots"))
        if (!readSlots(*slots)) return false;
    if (const Value* ik = array(root, "ik"))
        if (!readIk(*ik)) return false;
    if (const Value* transforms = array(root, "transform"))
        if (!readTransforms(*transforms)) return false;
    if (const Value* paths = array(root, "path"))
        if (!readPaths(*paths)) return false;
    // Needs all three constraint lists complete, since it numbers them by their sizes.
    orderConstraints();
    if (const Value* physics = array(root, "physics"))
        if (!physics->Empty()) notDrawn("physics constraints");
    auto skins = root.FindMember("skins");
    if (skins != root.MemberEnd() && !readSkins(skins->value)) return false;
    if (!linkMeshes()) return false;
    if (const Value* events = object(root, "events"))
        if (!readEvents(*events)) return false;
    if (const Value* animations = object(root, "animations"))
        for (auto it = animations->MemberBegin(); it != animations->MemberEnd(); ++it)
            if (!readAnimation(it->name.GetString(), it->value)) return false;
    if (!_missingRegions.empty()) {
        // A long sequence of missing frames is named by its first few.
        std::string names;
        size_t shown = 0;
        for (const std::string& name : _missingRegions)
            if (shown++ < 8) names += (names.empty() ? "" : ", ") + name;
        if (shown > 8) names += " and " + std::to_string(shown - 8) + " more";
        notDrawn("regions missing from the atlas (" + names + ")");
    }
    return _error.empty();
}

// Parents are looked up among the bones read so far, so a parent has to come before its children
// in the file. That leaves each parent index below the child's, and a bone cannot be its own
// ancestor.
bool SkeletonReader::readBones(const Value& bones) {
    for (const Value& map : bones.GetArray()) {
        if (!map.IsObject()) return fail("bone is not an object");
        BoneData bone;
        bone.index = static_cast<int>(_data.bones.size());
        bone.name = string(map, "name");
        if (bone.name.empty()) return fail("bone without a name");
        if (_data.findBoneIndex(bone.name) >= 0) return fail("duplicate bone " + bone.name);
        std::string parent = string(map, "parent");
        if (!parent.empty()) {
            bone.parent = _data.findBoneIndex(parent);
            if (bone.parent < 0) return fail("parent bone not found: " + parent);
        }
        bone.length = number(map, "length", 0.f) * _scale;
        bone.x = number(map, "x", 0.f) * _scale;
        bone.y = number(map, "y", 0.f) * _scale;
        bone.rotation = number(map, "rotation", 0.f);
        bone.scaleX = number(map, "scaleX", 1.f);
        bone.scaleY = number(map, "scaleY", 1.f);
        bone.shearX = number(map, "shearX", 0.f);
        bone.shearY = number(map, "shearY", 0.f);
        // Newer files name the mode ("inherit", earlier "transform"); older ones turn rotation or scale off.
        bool rotation = boolean(map, "inheritRotation", true), scale = boolean(map, "inheritScale", true);
        std::string mode = string(map, "inherit", string(map, "transform", "normal"));
        static const std::pair<const char*, BoneInherit> kModes[] = {
            {"normal", BoneInherit::Normal},
            {"onlyTranslation", BoneInherit::OnlyTranslation},
            {"noRotationOrReflection", BoneInherit::NoRotationOrReflection},
            {"noScale", BoneInherit::NoScale},
            {"noScaleOrReflection", BoneInherit::NoScaleOrReflection},
        };
        const BoneInherit* inherit = nullptr;
        for (const auto& known : kModes)
            if (mode == known.first) inherit = &known.second;
        if (!inherit) return fail("unknown bone transform " + mode);
        bone.inherit = *inherit;
        // The flags count only when no other mode was named. With both off only translation is
        // left; with rotation alone off it is NoRotationOrReflection, with scale alone off
        // NoScale.
        if (bone.inherit == BoneInherit::Normal && (!rotation || !scale))
            bone.inherit = !rotation && !scale ? BoneInherit::OnlyTranslation
                           : !rotation         ? BoneInherit::NoRotationOrReflection
                                               : BoneInherit::NoScale;
        if (boolean(map, "flipX", false) || boolean(map, "flipY", false)) notDrawn("bone flips");
        // The getters above only record their errors, so this check keeps a half-read bone out of
        // _data.
        if (!_error.empty()) return false;
        _data.bones.push_back(bone);
    }
    return true;
}

bool SkeletonReader::readSlots(const Value& slots) {
    for (const Value& map : slots.GetArray()) {
        if (!map.IsObject()) return fail("slot is not an object");
        SlotData slot;
        slot.index = static_cast<int>(_data.slots.size());
        slot.name = string(map, "name");
        if (slot.name.empty()) return fail("slot without a name");
        if (_data.findSlotIndex(slot.name) >= 0) return fail("duplicate slot " + slot.name);
        std::string bone = string(map, "bone");
        slot.bone = _data.findBoneIndex(bone);
        if (slot.bone < 0) return fail("slot bone not found: " + bone);
        slot.color = color(map, "color");
        slot.attachmentName = string(map, "attachment");
        // The oldest files mark additive slots with a flag.
        std::string blend = string(map, "blend", boolean(map, "additive", false) ? "additive" : "normal");
        // The flag only supplies the fallback, so a named blend wins over it; an unknown name is
        // an error rather than normal.
        if (blend == "normal")
            slot.blend = SkeletonBlend::Normal;
        else if (blend == "additive")
            slot.blend = SkeletonBlend::Additive;
        else if (blend == "multiply")
            slot.blend = SkeletonBlend::Multiply;
        else if (blend == "screen")
            slot.blend = SkeletonBlend::Screen;
        else
            return fail("unknown blend " + blend);
        if (map.HasMember("dark")) notDrawn("two-colour tint");
        if (!_error.empty()) return false;
        _data.slots.push_back(slot);
    }
    return true;
}

// The bones must be one, or two where the second is the child of the first; both are checked here.
// An empty list is already refused by constraintBones.
bool SkeletonReader::readIk(const Value& constraints) {
    for (const Value& map : constraints.GetArray()) {
        if (!map.IsObject()) return fail("IK constraint is not an object");
        IkConstraintData ik;
        ik.name = string(map, "name");
        if (ik.name.empty()) return fail("IK constraint without a name");
        if (_data.findIkConstraintIndex(ik.name) >= 0) return fail("duplicate IK constraint " + ik.name);
        ik.order = integer(map, "order", 0);
        if (!constraintBones(map, ik.name, ik.bones, ik.target)) return false;
        if (ik.bones.size() > 2) return fail("IK constraint " + ik.name + " needs one or two bones");
        if (ik.bones.size() == 2 && _data.bones[ik.bones[1]].parent != ik.bones[0])
            return fail("IK constraint " + ik.name + ": the second bone is not the first one's child");
        ik.mix = number(map, "mix", 1.f);
        ik.bendDirection = boolean(map, "bendPositive", true) ? 1 : -1;
        ik.compress = boolean(map, "compress", false);
        ik.stretch = boolean(map, "stretch", false);
        ik.uniform = boolean(map, "uniform", false);
        if (number(map, "softness", 0.f) != 0.f) notDrawn("IK softness");
        if (!_error.empty()) return false;
        _data.ikConstraints.push_back(ik);
    }
    return true;
}

// Appends bone indices in file order, which readIk relies on for its parent and child test. At
// least one bone is needed, and an entry that isn't a string counts as not found.
bool SkeletonReader::constraintBones(const Value& map, const std::string& name, std::vector<int>& bones) {
    const Value* list = array(map, "bones");
    if (!list || list->Empty()) return fail("constraint " + name + " names no bones");
    for (const Value& bone : list->GetArray()) {
        int index = bone.IsString() ? _data.findBoneIndex(bone.GetString()) : -1;
        if (index < 0) return fail("constraint bone not found in " + name);
        bones.push_back(index);
    }
    return true;
}

// For constraints that aim at a bone; paths use the shorter form because their target is a slot. A
// missing target reads as an empty name, which readBones lets no bone have, and so fails.
bool SkeletonReader::constraintBones(const Value& map, const std::string& name, std::vector<int>& bones, int& target) {
    if (!constraintBones(map, name, bones)) return false;
    std::string targetName = string(map, "target");
    target = _data.findBoneIndex(targetName);
    if (target < 0) return fail("constraint target not found: " + targetName);
    return _error.empty();
}

// Older files name the mixes by kind (one for both axes), newer ones per value (y taking x's when absent).
bool SkeletonReader::readTransforms(const Value& constraints) {
    for (const Value& map : constraints.GetArray()) {
        if (!map.IsObject()) return fail("transform constraint is not an object");
        TransformConstraintData t;
        t.name = string(map, "name");
        if (t.name.empty()) return fail("transform constraint without a name");
        if (_data.findTransformConstraintIndex(t.name) >= 0) return fail("duplicate transform constraint " + t.name);
        t.order = integer(map, "order", 0);
        if (!constraintBones(map, t.name, t.bones, t.target)) return false;
        t.mixRotate = number(map, "mixRotate", number(map, "rotateMix", 1.f));
        t.mixX = number(map, "mixX", number(map, "translateMix", 1.f));
        // y follows x only when mixX itself is present, otherwise it takes the older shared key.
        // mixX of 0.5 alone gives both 0.5; translateMix of 0.3 alone gives both 0.3.
        t.mixY = number(map, "mixY", map.HasMember("mixX") ? t.mixX : number(map, "translateMix", 1.f));
        t.mixScaleX = number(map, "mixScaleX", number(map, "scaleMix", 1.f));
        t.mixScaleY = number(map, "mixScaleY", map.HasMember("mixScaleX") ? t.mixScaleX : number(map, "scaleMix", 1.f));
        t.mixShearY = number(map, "mixShearY", number(map, "shearMix", 1.f));
        t.offsetRotation = number(map, "rotation", 0.f);
        t.offsetX = number(map, "x", 0.f) * _scale;
        t.offsetY = number(map, "y", 0.f) * _scale;
        t.offsetScaleX = number(map, "scaleX", 0.f);
        t.offsetScaleY = number(map, "scaleY", 0.f);
        t.offsetShearY = number(map, "shearY", 0.f);
        t.local = boolean(map, "local", false);
        t.relative = boolean(map, "relative", false);
        if (!_error.empty()) return false;
        _data.transformConstraints.push_back(t);
    }
    return true;
}

// Newer files name the mixes apart, older ones one for rotation and one for both axes.
bool SkeletonReader::readPaths(const Value& constraints) {
    using Data = PathConstraintData;
    for (const Value& map : constraints.GetArray()) {
        if (!map.IsObject()) return fail("path constraint is not an object");
        Data p;
        p.name = string(map, "name");
        if (p.name.empty()) return fail("path constraint without a name");
        if (_data.findPathConstraintIndex(p.name) >= 0) return fail("duplicate path constraint " + p.name);
        p.order = integer(map, "order", 0);
        if (!constraintBones(map, p.name, p.bones)) return false;
        std::string slot = string(map, "target");
        p.target = _data.findSlotIndex(slot);
        if (p.target < 0) return fail("path constraint target slot not found: " + slot);
        // Turns a mode name into an enum value by its place in the list, so each list has to keep
        // the order of its enum's values.
        auto mode = [&](const char* key, const char* fallback, std::initializer_list<const char*> names, auto& out) {
            std::string given = string(map, key, fallback);
            int index = 0;
            for (const char* known : names) {
                if (given == known) {
                    out = static_cast<std::remove_reference_t<decltype(out)>>(index);
                    return true;
                }
                ++index;
            }
            return fail("unknown path " + std::string(key) + " " + given);
        };
        if (!mode("positionMode", "percent", {"fixed", "percent"}, p.positionMode) ||
            !mode("spacingMode", "length", {"length", "fixed", "percent", "proportional"}, p.spacingMode) ||
            !mode("rotateMode", "tangent", {"tangent", "chain", "chainScale"}, p.rotateMode))
            return false;
        p.offsetRotation = number(map, "rotation", 0.f);
        // The modes have to be read first: a fixed position is a length and takes _scale, a
        // percentage does not. With a scale of 0.5, 100 becomes 50 while 0.25 stays 0.25. Spacing
        // below follows the same rule, with both Length and Fixed as lengths.
        p.position = number(map, "position", 0.f) * (p.positionMode == Data::PositionMode::Fixed ? _scale : 1.f);
        bool lengthSpacing = p.spacingMode == Data::SpacingMode::Length || p.spacingMode == Data::SpacingMode::Fixed;
        p.spacing = number(map, "spacing", 0.f) * (lengthSpacing ? _scale : 1.f);
        p.mixRotate = number(map, "mixRotate", number(map, "rotateMix", 1.f));
        p.mixX = number(map, "mixX", number(map, "translateMix", 1.f));
        p.mixY = number(map, "mixY", p.mixX);
        if (!_error.empty()) return false;
        _data.pathConstraints.push_back(p);
    }
    return true;
}

// Gives all constraints one numbering, IK first, then transforms, then paths, and lists those
// numbers by their order value. With IK orders 1 and 0, a transform of order 0 and a path of order
// 2, the numbers are 0, 1, 2 and 3 and the result is 1, 2, 0, 3.
void SkeletonReader::orderConstraints() {
    std::vector<std::pair<int, int>> byOrder;  // (order, constraint)
    const int ikCount = static_cast<int>(_data.ikConstraints.size());
    for (int i = 0; i < ikCount; ++i) byOrder.emplace_back(_data.ikConstraints[i].order, i);
    for (size_t i = 0; i < _data.transformConstraints.size(); ++i)
        byOrder.emplace_back(_data.transformConstraints[i].order, ikCount + static_cast<int>(i));
    const int transformEnd = ikCount + static_cast<int>(_data.transformConstraints.size());
    for (size_t i = 0; i < _data.pathConstraints.size(); ++i)
        byOrder.emplace_back(_data.pathConstraints[i].order, transformEnd + static_cast<int>(i));
    // Stable, so equal orders keep the numbering: IK before transforms before paths, and file
    // order within each.
    std::stable_sort(byOrder.begin(), byOrder.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : byOrder) _data.constraintOrder.push_back(entry.second);
}

bool SkeletonReader::readEvents(const Value& events) {
    for (auto it = events.MemberBegin(); it != events.MemberEnd(); ++it) {
        if (!it->value.IsObject()) return fail("event is not an object");
        auto event = std::make_unique<EventData>();
        event->name = it->name.GetString();
        event->intValue = integer(it->value, "int", 0);
        event->floatValue = number(it->value, "float", 0.f);
        event->stringValue = string(it->value, "string");
        if (!_error.empty()) return false;
        // Stored by pointer, so an event stays at its address while the vector grows.
        _data.events.push_back(std::move(event));
    }
    return true;
}

}  // namespace eng
