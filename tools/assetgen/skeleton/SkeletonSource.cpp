#include "SkeletonSource.h"

#include <rapidjson/writer.h>

#include <cmath>
#include <set>

namespace skelgen {

namespace {

using Value = rapidjson::Value;

std::string text(const Value& v) { return v.IsString() ? std::string(v.GetString(), v.GetStringLength()) : ""; }

double numberOr(const Value& object, const char* key, double fallback) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : fallback;
}

}  // namespace

bool SkeletonSource::parse(const std::string& json, std::string& error) {
    _source.Parse(json.c_str(), json.size());
    if (_source.HasParseError() || !_source.IsObject()) {
        error = "skeleton.json is not a JSON object (offset " + std::to_string(_source.GetErrorOffset()) + ")";
        return false;
    }
    static const std::set<std::string> known = {"resolution", "shared", "bones",     "slots",
                                                "skins",      "events", "animations"};
    for (auto it = _source.MemberBegin(); it != _source.MemberEnd(); ++it)
        if (!known.count(it->name.GetString())) {
            error = std::string("unknown key \"") + it->name.GetString() + "\"";
            return false;
        }
    _resolution = static_cast<float>(numberOr(_source, "resolution", 2.0));
    if (!(_resolution > 0.f)) {
        error = "bad resolution";
        return false;
    }
    auto shared = _source.FindMember("shared");
    if (shared != _source.MemberEnd()) {
        if (!shared->value.IsArray()) {
            error = "\"shared\" is not an array";
            return false;
        }
        for (const Value& part : shared->value.GetArray()) _shared.push_back(text(part));
    }
    return true;
}

bool SkeletonSource::expand(const PartSheet& sheet, const std::string& name, std::string& out, std::string& error) {
    _out.SetObject();
    auto& a = _out.GetAllocator();
    Value skeleton(rapidjson::kObjectType);
    skeleton.AddMember("hash", Value(name.c_str(), a), a);
    _out.AddMember("skeleton", skeleton, a);
    for (const char* key : {"bones", "slots", "events"}) {
        auto it = _source.FindMember(key);
        if (it != _source.MemberEnd()) _out.AddMember(Value(key, a), Value(it->value, a), a);
    }
    Value skins(rapidjson::kArrayType);
    if (!expandSkins(sheet, skins, error)) return false;
    _out.AddMember("skins", skins, a);
    Value animations(rapidjson::kObjectType);
    auto source = _source.FindMember("animations");
    if (source != _source.MemberEnd()) {
        if (!source->value.IsObject()) {
            error = "\"animations\" is not an object";
            return false;
        }
        for (auto it = source->value.MemberBegin(); it != source->value.MemberEnd(); ++it)
            if (!expandAnimation(it->name.GetString(), it->value, animations, error)) return false;
    }
    _out.AddMember("animations", animations, a);

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.SetMaxDecimalPlaces(4);
    _out.Accept(writer);
    out.assign(buffer.GetString(), buffer.GetSize());
    return true;
}

// Source skins are {"skin": {"slot": {"attachment": {...} or "part"}}}; out comes the array form.
bool SkeletonSource::expandSkins(const PartSheet& sheet, Value& out, std::string& error) {
    auto& a = _out.GetAllocator();
    auto skins = _source.FindMember("skins");
    if (skins == _source.MemberEnd()) return true;
    if (!skins->value.IsObject()) {
        error = "\"skins\" is not an object";
        return false;
    }
    for (auto skin = skins->value.MemberBegin(); skin != skins->value.MemberEnd(); ++skin) {
        if (!skin->value.IsObject()) {
            error = std::string("skin ") + skin->name.GetString() + " is not an object";
            return false;
        }
        Value slots(rapidjson::kObjectType);
        for (auto slot = skin->value.MemberBegin(); slot != skin->value.MemberEnd(); ++slot) {
            if (!slot->value.IsObject()) {
                error = std::string("skin slot ") + slot->name.GetString() + " is not an object";
                return false;
            }
            Value attachments(rapidjson::kObjectType);
            for (auto att = slot->value.MemberBegin(); att != slot->value.MemberEnd(); ++att) {
                Value expanded(rapidjson::kObjectType);
                if (!expandAttachment(sheet, att->name.GetString(), att->value, expanded, error)) return false;
                attachments.AddMember(Value(att->name, a), expanded, a);
            }
            slots.AddMember(Value(slot->name, a), attachments, a);
        }
        Value entry(rapidjson::kObjectType);
        entry.AddMember("name", Value(skin->name, a), a);
        entry.AddMember("attachments", slots, a);
        out.PushBack(entry, a);
    }
    return true;
}

bool SkeletonSource::expandAttachment(const PartSheet& sheet, const std::string& key, const Value& in, Value& out,
                                      std::string& error) {
    auto& a = _out.GetAllocator();
    static const Value kEmpty(rapidjson::kObjectType);
    const Value& map = in.IsObject() ? in : kEmpty;
    if (!in.IsObject() && !in.IsString()) {
        error = "attachment " + key + " is neither a part name nor an object";
        return false;
    }
    std::string path = in.IsString() ? text(in) : map.HasMember("path") ? text(map["path"]) : std::string();
    if (path.empty()) path = key;
    const Part* part = sheet.find(path);
    if (!part) {
        error = "attachment " + key + ": no part picture " + path;
        return false;
    }
    double width = numberOr(map, "width", part->width), height = numberOr(map, "height", part->height);
    double sx = numberOr(map, "scaleX", 1), sy = numberOr(map, "scaleY", 1), rotation = numberOr(map, "rotation", 0);
    double x = numberOr(map, "x", 0), y = numberOr(map, "y", 0);
    auto pivot = map.FindMember("pivot");
    if (pivot != map.MemberEnd()) {
        // The pivot is a point of the picture (SVG units, y down) that lands on the bone's origin.
        if (!pivot->value.IsArray() || pivot->value.Size() != 2 || !pivot->value[0].IsNumber() ||
            !pivot->value[1].IsNumber()) {
            error = "attachment " + key + ": pivot is not [x, y]";
            return false;
        }
        double px = sx * (pivot->value[0].GetDouble() * width / part->width - width / 2);
        double py = sy * (height / 2 - pivot->value[1].GetDouble() * height / part->height);
        double r = rotation * 3.14159265358979 / 180.0;
        x -= px * std::cos(r) - py * std::sin(r);
        y -= px * std::sin(r) + py * std::cos(r);
    }
    out.AddMember("path", Value(path.c_str(), a), a);
    out.AddMember("x", x, a);
    out.AddMember("y", y, a);
    if (rotation != 0) out.AddMember("rotation", rotation, a);
    if (sx != 1) out.AddMember("scaleX", sx, a);
    if (sy != 1) out.AddMember("scaleY", sy, a);
    out.AddMember("width", width, a);
    out.AddMember("height", height, a);
    if (map.HasMember("color")) out.AddMember("color", Value(map["color"], a), a);
    return true;
}

bool SkeletonSource::expandAnimation(const std::string& name, const Value& in, Value& animations, std::string& error) {
    auto& a = _out.GetAllocator();
    if (!in.IsObject()) {
        error = "animation " + name + " is not an object";
        return false;
    }
    Value result(rapidjson::kObjectType);
    auto like = in.FindMember("like");
    if (like != in.MemberEnd()) {
        auto base = animations.FindMember(text(like->value).c_str());
        if (base == animations.MemberEnd()) {
            error = "animation " + name + " is like an animation not defined before it: " + text(like->value);
            return false;
        }
        result.CopyFrom(base->value, a);
    }
    for (const char* group : {"bones", "slots"}) {
        auto own = in.FindMember(group);
        if (own == in.MemberEnd()) continue;
        if (!own->value.IsObject()) {
            error = "animation " + name + ": \"" + group + "\" is not an object";
            return false;
        }
        if (!result.HasMember(group)) result.AddMember(Value(group, a), Value(rapidjson::kObjectType), a);
        Value& targets = result[group];
        for (auto target = own->value.MemberBegin(); target != own->value.MemberEnd(); ++target) {
            if (!target->value.IsObject()) {
                error = "animation " + name + ": timelines of " + target->name.GetString() + " are not an object";
                return false;
            }
            if (!targets.HasMember(target->name))
                targets.AddMember(Value(target->name, a), Value(rapidjson::kObjectType), a);
            Value& timelines = targets[target->name];
            for (auto tl = target->value.MemberBegin(); tl != target->value.MemberEnd(); ++tl) {
                Value keys(rapidjson::kArrayType);
                if (!expandKeys(tl->name.GetString(), tl->value, keys, error)) {
                    error = "animation " + name + ", " + target->name.GetString() + ": " + error;
                    return false;
                }
                if (timelines.HasMember(tl->name))
                    timelines[tl->name] = keys;
                else
                    timelines.AddMember(Value(tl->name, a), keys, a);
            }
        }
    }
    auto set = in.FindMember("set");
    if (set != in.MemberEnd()) {
        if (!set->value.IsObject()) {
            error = "animation " + name + ": \"set\" is not an object";
            return false;
        }
        if (!result.HasMember("slots")) result.AddMember("slots", Value(rapidjson::kObjectType), a);
        Value& slots = result["slots"];
        for (auto slot = set->value.MemberBegin(); slot != set->value.MemberEnd(); ++slot) {
            if (!slots.HasMember(slot->name)) slots.AddMember(Value(slot->name, a), Value(rapidjson::kObjectType), a);
            Value key(rapidjson::kObjectType);
            key.AddMember("time", 0, a);
            key.AddMember("name", Value(slot->value, a), a);
            Value keys(rapidjson::kArrayType);
            keys.PushBack(key, a);
            Value& timelines = slots[slot->name];
            if (timelines.HasMember("attachment"))
                timelines["attachment"] = keys;
            else
                timelines.AddMember("attachment", keys, a);
        }
    }
    auto events = in.FindMember("events");
    if (events != in.MemberEnd()) {
        Value keys(rapidjson::kArrayType);
        if (!expandKeys("events", events->value, keys, error)) {
            error = "animation " + name + ": " + error;
            return false;
        }
        if (result.HasMember("events"))
            result["events"] = keys;
        else
            result.AddMember("events", keys, a);
    }
    for (auto it = in.MemberBegin(); it != in.MemberEnd(); ++it) {
        std::string key = it->name.GetString();
        if (key != "like" && key != "bones" && key != "slots" && key != "set" && key != "events") {
            error = "animation " + name + ": unknown key \"" + key + "\"";
            return false;
        }
    }
    animations.AddMember(Value(name.c_str(), a), result, a);
    return true;
}

// [time, v...] keys become objects; curve letters: s stepped, e ease in-out, i ease in, o ease out,
// b overshoot out.
bool SkeletonSource::expandKeys(const std::string& type, const Value& in, Value& out, std::string& error) {
    auto& a = _out.GetAllocator();
    if (!in.IsArray()) {
        error = type + " is not an array";
        return false;
    }
    std::vector<const char*> fields;
    if (type == "rotate")
        fields = {"angle"};
    else if (type == "translate" || type == "scale" || type == "shear")
        fields = {"x", "y"};
    else if (type == "color")
        fields = {"color"};
    else if (type == "attachment")
        fields = {"name"};
    else if (type == "events")
        fields = {"name", "int"};
    else {
        error = "unknown timeline " + type;
        return false;
    }
    for (const Value& key : in.GetArray()) {
        if (key.IsObject()) {
            out.PushBack(Value(key, a), a);
            continue;
        }
        if (!key.IsArray() || key.Empty() || !key[0].IsNumber()) {
            error = type + " key is not [time, ...]";
            return false;
        }
        Value object(rapidjson::kObjectType);
        object.AddMember("time", key[0].GetDouble(), a);
        rapidjson::SizeType i = 1;
        for (const char* field : fields) {
            if (i >= key.Size()) break;
            if (type == "events" || type == "attachment" || type == "color" || key[i].IsNumber()) {
                object.AddMember(Value(field, a), Value(key[i], a), a);
                ++i;
            }
        }
        if (i < key.Size()) {
            if (type == "attachment" || type == "events") {
                error = type + " key has too many values";
                return false;
            }
            if (!expandCurve(key[i], object, error)) return false;
            if (i + 1 < key.Size()) {
                error = type + " key has too many values";
                return false;
            }
        }
        out.PushBack(object, a);
    }
    return true;
}

bool SkeletonSource::expandCurve(const Value& token, Value& key, std::string& error) {
    auto& a = _out.GetAllocator();
    auto bezier = [&](double c1, double c2, double c3, double c4) {
        Value curve(rapidjson::kArrayType);
        for (double c : {c1, c2, c3, c4}) curve.PushBack(c, a);
        key.AddMember("curve", curve, a);
    };
    std::string t = text(token);
    if (token.IsArray())
        key.AddMember("curve", Value(token, a), a);
    else if (t == "s")
        key.AddMember("curve", "stepped", a);
    else if (t == "e")
        bezier(0.42, 0, 0.58, 1);
    else if (t == "i")
        bezier(0.42, 0, 1, 1);
    else if (t == "o")
        bezier(0, 0, 0.58, 1);
    else if (t == "b")
        bezier(0.34, 1.56, 0.64, 1);
    else {
        error = "unknown curve " + t;
        return false;
    }
    return true;
}

}  // namespace skelgen
