#include "eng/skeleton/SkeletonJson.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "eng/base/FileUtils.h"

namespace eng {

namespace {

using Value = rapidjson::Value;

// Reads one file; the first failure is kept and every later read returns defaults.
class Reader {
public:
    Reader(SkeletonData& data, Atlas* atlas, float scale) : _data(data), _atlas(atlas), _scale(scale) {}

    bool read(const Value& root);
    const std::string& error() const { return _error; }

private:
    bool fail(const std::string& why) {
        if (_error.empty()) _error = why;
        return false;
    }
    float number(const Value& object, const char* key, float fallback);
    int integer(const Value& object, const char* key, int fallback);
    std::string string(const Value& object, const char* key, const std::string& fallback = {});
    Color4F color(const Value& object, const char* key);
    Curve curve(const Value& key);
    const Value* array(const Value& object, const char* key);
    const Value* object(const Value& object, const char* key);

    bool readBones(const Value& bones);
    bool readSlots(const Value& slots);
    bool readSkins(const Value& skins);
    bool readSkin(const std::string& name, const Value& attachments);
    bool readAttachment(Skin& skin, int slot, const std::string& name, const Value& map);
    bool readEvents(const Value& events);
    bool readAnimation(const std::string& name, const Value& map);
    using Timelines = std::vector<std::unique_ptr<Timeline>>;
    bool readBoneTimelines(Timelines& timelines, const Value& bones, float& duration);
    bool readSlotTimelines(Timelines& timelines, const Value& slots, float& duration);
    bool readEventKeys(std::vector<SkeletonEvent>& events, const Value& keys, float& duration);
    bool keyTime(const Value& key, float& last, float& time);

    SkeletonData& _data;
    Atlas* _atlas;
    float _scale;
    std::string _error;
};

float Reader::number(const Value& object, const char* key, float fallback) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return fallback;
    if (!it->value.IsNumber()) {
        fail(std::string("\"") + key + "\" is not a number");
        return fallback;
    }
    float v = static_cast<float>(it->value.GetDouble());
    if (!std::isfinite(v)) {
        fail(std::string("\"") + key + "\" is out of range");
        return fallback;
    }
    return v;
}

// Whole numbers beyond the int range are clamped to it; fractions are cut towards zero.
int Reader::integer(const Value& object, const char* key, int fallback) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return fallback;
    if (!it->value.IsNumber()) {
        fail(std::string("\"") + key + "\" is not a number");
        return fallback;
    }
    if (it->value.IsInt()) return it->value.GetInt();
    double v = it->value.GetDouble();
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

std::string Reader::string(const Value& object, const char* key, const std::string& fallback) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || it->value.IsNull()) return fallback;
    if (!it->value.IsString()) {
        fail(std::string("\"") + key + "\" is not a string");
        return fallback;
    }
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

// "RRGGBB" or "RRGGBBAA".
Color4F Reader::color(const Value& object, const char* key) {
    std::string hex = string(object, key);
    if (hex.empty()) return Color4F();
    if ((hex.size() != 6 && hex.size() != 8) || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        fail("bad colour " + hex);
        return Color4F();
    }
    auto channel = [&](size_t i) {
        return i + 2 <= hex.size() ? std::stoi(hex.substr(i, 2), nullptr, 16) / 255.f : 1.f;
    };
    return {channel(0), channel(2), channel(4), channel(6)};
}

// Absent or "linear", "stepped", [cx1, cy1, cx2, cy2], or cx1 with "c2", "c3", "c4".
Curve Reader::curve(const Value& key) {
    Curve c;
    auto it = key.FindMember("curve");
    if (it == key.MemberEnd()) return c;
    const Value& v = it->value;
    float p[4] = {0.f, 0.f, 1.f, 1.f};
    if (v.IsString()) {
        std::string kind = v.GetString();
        if (kind == "stepped")
            c.kind = Curve::Kind::Stepped;
        else if (kind != "linear")
            fail("unknown curve " + kind);
        return c;
    } else if (v.IsArray() && v.Size() == 4) {
        for (rapidjson::SizeType i = 0; i < 4; ++i) {
            if (!v[i].IsNumber()) {
                fail("bad curve");
                return c;
            }
            p[i] = static_cast<float>(v[i].GetDouble());
        }
    } else if (v.IsNumber()) {
        p[0] = static_cast<float>(v.GetDouble());
        p[1] = number(key, "c2", 0.f);
        p[2] = number(key, "c3", 1.f);
        p[3] = number(key, "c4", 1.f);
    } else {
        fail("bad curve");
        return c;
    }
    for (float f : p)
        if (!std::isfinite(f)) {
            fail("bad curve");
            return c;
        }
    c.kind = Curve::Kind::Bezier;
    c.cx1 = std::clamp(p[0], 0.f, 1.f);
    c.cy1 = p[1];
    c.cx2 = std::clamp(p[2], 0.f, 1.f);
    c.cy2 = p[3];
    return c;
}

const Value* Reader::array(const Value& object, const char* key) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return nullptr;
    if (!it->value.IsArray()) {
        fail(std::string("\"") + key + "\" is not an array");
        return nullptr;
    }
    return &it->value;
}

const Value* Reader::object(const Value& parent, const char* key) {
    auto it = parent.FindMember(key);
    if (it == parent.MemberEnd()) return nullptr;
    if (!it->value.IsObject()) {
        fail(std::string("\"") + key + "\" is not an object");
        return nullptr;
    }
    return &it->value;
}

bool Reader::read(const Value& root) {
    if (!root.IsObject()) return fail("not a JSON object");
    if (const Value* skeleton = object(root, "skeleton")) {
        _data.hash = string(*skeleton, "hash");
        _data.width = number(*skeleton, "width", 0.f) * _scale;
        _data.height = number(*skeleton, "height", 0.f) * _scale;
    }
    const Value* bones = array(root, "bones");
    if (!bones || bones->Empty()) return fail("no bones");
    if (!readBones(*bones)) return false;
    if (const Value* slots = array(root, "slots"))
        if (!readSlots(*slots)) return false;
    auto skins = root.FindMember("skins");
    if (skins != root.MemberEnd() && !readSkins(skins->value)) return false;
    if (const Value* events = object(root, "events"))
        if (!readEvents(*events)) return false;
    if (const Value* animations = object(root, "animations"))
        for (auto it = animations->MemberBegin(); it != animations->MemberEnd(); ++it)
            if (!readAnimation(it->name.GetString(), it->value)) return false;
    return _error.empty();
}

bool Reader::readBones(const Value& bones) {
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
        if (!_error.empty()) return false;
        _data.bones.push_back(bone);
    }
    return true;
}

bool Reader::readSlots(const Value& slots) {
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
        std::string blend = string(map, "blend", "normal");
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
        if (!_error.empty()) return false;
        _data.slots.push_back(slot);
    }
    return true;
}

// Both forms: {"skinName": {slot: {...}}} and [{"name": "skinName", "attachments": {slot: {...}}}].
bool Reader::readSkins(const Value& skins) {
    if (skins.IsObject()) {
        for (auto it = skins.MemberBegin(); it != skins.MemberEnd(); ++it)
            if (!readSkin(it->name.GetString(), it->value)) return false;
        return true;
    }
    if (!skins.IsArray()) return fail("\"skins\" is neither an object nor an array");
    for (const Value& skin : skins.GetArray()) {
        if (!skin.IsObject()) return fail("skin is not an object");
        std::string name = string(skin, "name");
        if (name.empty()) return fail("skin without a name");
        auto attachments = skin.FindMember("attachments");
        static const Value kNone(rapidjson::kObjectType);
        if (!readSkin(name, attachments == skin.MemberEnd() ? kNone : attachments->value)) return false;
    }
    return true;
}

bool Reader::readSkin(const std::string& name, const Value& attachments) {
    if (!attachments.IsObject()) return fail("skin " + name + " is not an object");
    if (_data.findSkin(name)) return fail("duplicate skin " + name);
    _data.skins.push_back(std::make_unique<Skin>(name));
    Skin& skin = *_data.skins.back();
    if (name == "default") _data.defaultSkin = &skin;
    for (auto slot = attachments.MemberBegin(); slot != attachments.MemberEnd(); ++slot) {
        int slotIndex = _data.findSlotIndex(slot->name.GetString());
        if (slotIndex < 0) return fail(std::string("skin slot not found: ") + slot->name.GetString());
        if (!slot->value.IsObject()) return fail("skin slot is not an object");
        for (auto att = slot->value.MemberBegin(); att != slot->value.MemberEnd(); ++att)
            if (!readAttachment(skin, slotIndex, att->name.GetString(), att->value)) return false;
    }
    return true;
}

bool Reader::readAttachment(Skin& skin, int slot, const std::string& name, const Value& map) {
    if (!map.IsObject()) return fail("attachment " + name + " is not an object");
    // Only region attachments are drawn; other kinds (meshes, boxes, paths) are skipped.
    if (string(map, "type", "region") != "region") return _error.empty();
    std::string path = string(map, "path", string(map, "name", name));
    const AtlasRegion* region = _atlas ? _atlas->findRegion(path) : nullptr;
    if (!region) return fail("region not found in atlas: " + path);
    auto attachment = std::make_unique<RegionAttachment>(string(map, "name", name), path);
    attachment->x = number(map, "x", 0.f) * _scale;
    attachment->y = number(map, "y", 0.f) * _scale;
    attachment->scaleX = number(map, "scaleX", 1.f);
    attachment->scaleY = number(map, "scaleY", 1.f);
    attachment->rotation = number(map, "rotation", 0.f);
    attachment->width = number(map, "width", static_cast<float>(region->originalWidth)) * _scale;
    attachment->height = number(map, "height", static_cast<float>(region->originalHeight)) * _scale;
    attachment->color = color(map, "color");
    if (!_error.empty()) return false;
    attachment->setRegion(region);
    skin.setAttachment(slot, name, std::move(attachment));
    return true;
}

bool Reader::readEvents(const Value& events) {
    for (auto it = events.MemberBegin(); it != events.MemberEnd(); ++it) {
        if (!it->value.IsObject()) return fail("event is not an object");
        auto event = std::make_unique<EventData>();
        event->name = it->name.GetString();
        event->intValue = integer(it->value, "int", 0);
        event->floatValue = number(it->value, "float", 0.f);
        event->stringValue = string(it->value, "string");
        if (!_error.empty()) return false;
        _data.events.push_back(std::move(event));
    }
    return true;
}

bool Reader::keyTime(const Value& key, float& last, float& time) {
    if (!key.IsObject()) return fail("key is not an object");
    time = number(key, "time", 0.f);
    if (time < 0.f || time < last) return fail("keys out of order");
    last = time;
    return _error.empty();
}

bool Reader::readAnimation(const std::string& name, const Value& map) {
    if (!map.IsObject()) return fail("animation " + name + " is not an object");
    if (_data.findAnimation(name)) return fail("duplicate animation " + name);
    Timelines timelines;
    std::vector<SkeletonEvent> events;
    float duration = 0.f;
    if (const Value* bones = object(map, "bones"))
        if (!readBoneTimelines(timelines, *bones, duration)) return false;
    if (const Value* slots = object(map, "slots"))
        if (!readSlotTimelines(timelines, *slots, duration)) return false;
    if (const Value* keys = array(map, "events"))
        if (!readEventKeys(events, *keys, duration)) return false;
    if (!_error.empty()) return false;
    auto animation = std::make_unique<Animation>(name, duration);
    for (auto& timeline : timelines) animation->addTimeline(std::move(timeline));
    for (const SkeletonEvent& event : events) animation->addEvent(event);
    _data.animations.push_back(std::move(animation));
    return true;
}

bool Reader::readBoneTimelines(Timelines& timelines, const Value& bones, float& duration) {
    for (auto bone = bones.MemberBegin(); bone != bones.MemberEnd(); ++bone) {
        int boneIndex = _data.findBoneIndex(bone->name.GetString());
        if (boneIndex < 0) return fail(std::string("animated bone not found: ") + bone->name.GetString());
        if (!bone->value.IsObject()) return fail("bone timelines are not an object");
        for (auto tl = bone->value.MemberBegin(); tl != bone->value.MemberEnd(); ++tl) {
            std::string type = tl->name.GetString();
            using P = BoneTimeline::Property;
            P property;
            float fallback = 0.f, scale = 1.f;
            if (type == "rotate")
                property = P::Rotate;
            else if (type == "translate")
                property = P::Translate, scale = _scale;
            else if (type == "scale")
                property = P::Scale, fallback = 1.f;
            else if (type == "shear")
                property = P::Shear;
            else
                continue;  // kinds this runtime does not pose
            if (!tl->value.IsArray()) return fail("timeline is not an array");
            auto timeline = std::make_unique<BoneTimeline>(property, boneIndex);
            float last = 0.f;
            for (const Value& key : tl->value.GetArray()) {
                float time;
                if (!keyTime(key, last, time)) return false;
                float x, y = 0.f;
                if (property == P::Rotate)
                    x = number(key, "angle", number(key, "value", 0.f));
                else {
                    x = number(key, "x", fallback) * scale;
                    y = number(key, "y", fallback) * scale;
                }
                timeline->addFrame(time, x, y, curve(key));
                if (!_error.empty()) return false;
            }
            duration = std::max(duration, timeline->getLastTime());
            if (timeline->getFrameCount() > 0) timelines.push_back(std::move(timeline));
        }
    }
    return true;
}

bool Reader::readSlotTimelines(Timelines& timelines, const Value& slots, float& duration) {
    for (auto slot = slots.MemberBegin(); slot != slots.MemberEnd(); ++slot) {
        int slotIndex = _data.findSlotIndex(slot->name.GetString());
        if (slotIndex < 0) return fail(std::string("animated slot not found: ") + slot->name.GetString());
        if (!slot->value.IsObject()) return fail("slot timelines are not an object");
        for (auto tl = slot->value.MemberBegin(); tl != slot->value.MemberEnd(); ++tl) {
            std::string type = tl->name.GetString();
            if (type != "color" && type != "rgba" && type != "attachment") continue;
            if (!tl->value.IsArray()) return fail("timeline is not an array");
            float last = 0.f;
            if (type == "attachment") {
                auto timeline = std::make_unique<AttachmentTimeline>(slotIndex);
                for (const Value& key : tl->value.GetArray()) {
                    float time;
                    if (!keyTime(key, last, time)) return false;
                    timeline->addFrame(time, string(key, "name"));
                    if (!_error.empty()) return false;
                }
                duration = std::max(duration, timeline->getLastTime());
                if (timeline->getFrameCount() > 0) timelines.push_back(std::move(timeline));
            } else {
                auto timeline = std::make_unique<ColorTimeline>(slotIndex);
                for (const Value& key : tl->value.GetArray()) {
                    float time;
                    if (!keyTime(key, last, time)) return false;
                    timeline->addFrame(time, color(key, type.c_str()), curve(key));
                    if (!_error.empty()) return false;
                }
                duration = std::max(duration, timeline->getLastTime());
                if (timeline->getFrameCount() > 0) timelines.push_back(std::move(timeline));
            }
        }
    }
    return true;
}

bool Reader::readEventKeys(std::vector<SkeletonEvent>& events, const Value& keys, float& duration) {
    float last = 0.f;
    for (const Value& key : keys.GetArray()) {
        float time;
        if (!keyTime(key, last, time)) return false;
        std::string name = string(key, "name");
        const EventData* data = _data.findEvent(name);
        if (!data) return fail("event not found: " + name);
        SkeletonEvent event;
        event.data = data;
        event.time = time;
        event.intValue = integer(key, "int", data->intValue);
        event.floatValue = number(key, "float", data->floatValue);
        event.stringValue = string(key, "string", data->stringValue);
        if (!_error.empty()) return false;
        events.push_back(event);
        duration = std::max(duration, time);
    }
    return true;
}

}  // namespace

SkeletonData* SkeletonJson::readSkeletonData(const std::string& json) {
    _error.clear();
    rapidjson::Document document;
    // Iterative: hostile nesting cannot exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (document.HasParseError()) {
        _error = "JSON parse error at offset " + std::to_string(document.GetErrorOffset());
        return nullptr;
    }
    RefPtr<SkeletonData> data(SkeletonData::create());
    data->release();
    data->atlas = _atlas;
    Reader reader(*data, _atlas.get(), _scale);
    if (!reader.read(document)) {
        _error = reader.error().empty() ? "ill-formed skeleton" : reader.error();
        return nullptr;
    }
    data->retain();
    return data.get();
}

SkeletonData* SkeletonJson::readSkeletonDataFile(const std::string& file) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        _error = "no file " + file;
        return nullptr;
    }
    SkeletonData* data = readSkeletonData(FileUtils::getInstance()->getStringFromFile(path));
    if (data) {
        size_t slash = path.find_last_of('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        data->name = name.substr(0, name.rfind('.'));
    }
    return data;
}

}  // namespace eng
