/*
 * Expands a compact skeleton description in JSON into the full form, deriving what the short form
 * leaves out. parse comes first and fills _source; expand then builds _out from it and writes that
 * as text. Skins pass through expandSkins and expandAttachment, which takes sizes from the
 * PartSheet and hands grids to expandMesh, while animations pass through expandAnimation,
 * expandKeys and expandCurve. Copies are made with the allocator of _out, and _source is left as
 * parsed. The first error stops the work, returning false with a message that names the place.
 */
#include "SkeletonSource.h"

#include <rapidjson/writer.h>

#include <cmath>
#include <set>

namespace skelgen {

namespace {

using Value = rapidjson::Value;

// Values that are not strings read as empty, so callers treat a wrong type like an empty name.
std::string text(const Value& v) { return v.IsString() ? std::string(v.GetString(), v.GetStringLength()) : ""; }

// A missing member and one of the wrong type both give the fallback, without an error.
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
    static const std::set<std::string> known = {"resolution", "shared", "bones",  "slots",      "ik",
                                                "transform",  "skins",  "events", "animations", "atlas"};
    // Unlisted top-level keys are refused, so a misspelt one is reported instead of being silently
    // ignored.
    for (auto it = _source.MemberBegin(); it != _source.MemberEnd(); ++it)
        if (!known.count(it->name.GetString())) {
            error = std::string("unknown key \"") + it->name.GetString() + "\"";
            return false;
        }
    // Without a usable number the resolution is 2. Zero and negative values get through here and
    // are refused below.
    _resolution = static_cast<float>(numberOr(_source, "resolution", 2.0));
    auto atlas = _source.FindMember("atlas");
    if (atlas != _source.MemberEnd()) {
        if (text(atlas->value) != "older" && text(atlas->value) != "newer") {
            error = "\"atlas\" is neither \"older\" nor \"newer\"";
            return false;
        }
        // When "atlas" is absent the member keeps the value it had.
        _olderAtlas = text(atlas->value) == "older";
    }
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
        // Entries are appended, and one that is not a string becomes an empty name.
        for (const Value& part : shared->value.GetArray()) _shared.push_back(text(part));
    }
    return true;
}

// Needs a successful parse and a sheet that already holds the parts the skins refer to. The text
// is written to out at the very end, so on failure the caller's string is untouched.
bool SkeletonSource::expand(const PartSheet& sheet, const std::string& name, std::string& out, std::string& error) {
    // Drops the members of an earlier expansion, which lets the same source be expanded again.
    _out.SetObject();
    auto& a = _out.GetAllocator();
    Value skeleton(rapidjson::kObjectType);
    skeleton.AddMember("hash", Value(name.c_str(), a), a);
    _out.AddMember("skeleton", skeleton, a);
    // These sections are already in their final form and are copied deeply. An absent one is left
    // out of the result rather than written empty.
    for (const char* key : {"bones", "slots", "ik", "transform", "events"}) {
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
        // Runs in source order, which "like" depends on: an animation can build only on one that
        // was expanded before it.
        for (auto it = source->value.MemberBegin(); it != source->value.MemberEnd(); ++it)
            if (!expandAnimation(it->name.GetString(), it->value, animations, error)) return false;
    }
    _out.AddMember("animations", animations, a);

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // Numbers keep at most four decimals and the rest is cut, not rounded: 0.12345 is written as
    // 0.1234.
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
                // AddMember moves its value and leaves expanded null, which is why a fresh object
                // is made on each pass of the loop.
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

// Accepts either a bare part name or an object with settings, and fills the gaps from the part's
// SVG size. Position, pivot and scale are worked out here for regions and meshes alike; just the
// last step differs by type.
bool SkeletonSource::expandAttachment(const PartSheet& sheet, const std::string& key, const Value& in, Value& out,
                                      std::string& error) {
    auto& a = _out.GetAllocator();
    // Stands in for the settings when the attachment is a bare string, so the lookups below find
    // nothing and fall back to their defaults.
    static const Value kEmpty(rapidjson::kObjectType);
    const Value& map = in.IsObject() ? in : kEmpty;
    if (!in.IsObject() && !in.IsString()) {
        error = "attachment " + key + " is neither a part name nor an object";
        return false;
    }
    // Clipping polygons have no picture: they are written as given.
    if (map.HasMember("type") && text(map["type"]) == "clipping") {
        out.CopyFrom(map, a);
        return true;
    }
    // The picture comes from the string itself, else from "path", else from the attachment's own
    // key. An empty string counts as not given.
    std::string path = in.IsString() ? text(in) : map.HasMember("path") ? text(map["path"]) : std::string();
    if (path.empty()) path = key;
    const Part* part = sheet.find(path);
    if (!part) {
        error = "attachment " + key + ": no part picture " + path;
        return false;
    }
    // The defaults are SVG units, not page pixels, so changing the sheet's resolution does not
    // change the drawn size.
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
        // Offset of the pivot from the picture's centre, scaled, with y turned upwards. For a 100
        // x 50 part with pivot [50, 50], the middle of the bottom edge, px is 0 and py is 25 - 50
        // = -25. Dividing by the part's size keeps the pivot on the same spot of the drawing when
        // width or height is overridden.
        double px = sx * (pivot->value[0].GetDouble() * width / part->width - width / 2);
        double py = sy * (height / 2 - pivot->value[1].GetDouble() * height / part->height);
        double r = rotation * 3.14159265358979 / 180.0;
        // The offset is turned by the attachment's rotation and subtracted, which moves the pivot
        // onto the origin. In the example above y rises by 25, so the picture stands on the bone.
        // A given "x" or "y" still shifts the result.
        x -= px * std::cos(r) - py * std::sin(r);
        y -= px * std::sin(r) + py * std::cos(r);
    }
    std::string type = map.HasMember("type") ? text(map["type"]) : "region";
    // The mesh output has no scale fields, so the scale is folded into width and height. The comma
    // expression adds "path" once expandMesh has succeeded and then yields true.
    if (type == "mesh")
        return expandMesh(key, map, x, y, rotation, width * sx, height * sy, out, error) &&
               (out.AddMember("path", Value(path.c_str(), a), a), true);
    if (type != "region") {
        error = "attachment " + key + ": unknown type " + type;
        return false;
    }
    out.AddMember("path", Value(path.c_str(), a), a);
    out.AddMember("x", x, a);
    out.AddMember("y", y, a);
    // Rotation and scale are written just when they differ from 0 and 1, which keeps the output
    // short.
    if (rotation != 0) out.AddMember("rotation", rotation, a);
    if (sx != 1) out.AddMember("scaleX", sx, a);
    if (sy != 1) out.AddMember("scaleY", sy, a);
    out.AddMember("width", width, a);
    out.AddMember("height", height, a);
    if (map.HasMember("color")) out.AddMember("color", Value(map["color"], a), a);
    return true;
}

// A grid of "grid": [columns, rows] cells over the picture, placed like a region. With "weights": [bone, bone]
// every vertex is bound to both bones, to the first wholly at the picture's left edge and to the second at its
// right edge.
bool SkeletonSource::expandMesh(const std::string& key, const Value& map, double x, double y, double rotation,
                                double width, double height, Value& out, std::string& error) {
    auto& a = _out.GetAllocator();
    auto grid = map.FindMember("grid");
    // The type tests come before the GetInt calls, which need an integer. A grid needs at least
    // one cell each way.
    if (grid == map.MemberEnd() || !grid->value.IsArray() || grid->value.Size() != 2 || !grid->value[0].IsInt() ||
        !grid->value[1].IsInt() || grid->value[0].GetInt() < 1 || grid->value[1].GetInt() < 1 ||
        grid->value[0].GetInt() * grid->value[1].GetInt() > 1024) {
        error = "mesh " + key + ": grid is not [columns, rows] of at most 1024 cells";
        return false;
    }
    const int columns = grid->value[0].GetInt(), rows = grid->value[1].GetInt();
    std::vector<std::string> weightBones;
    auto weights = map.FindMember("weights");
    if (weights != map.MemberEnd()) {
        if (!weights->value.IsArray() || weights->value.Size() != 2) {
            error = "mesh " + key + ": weights is not [bone, bone]";
            return false;
        }
        for (const Value& bone : weights->value.GetArray()) weightBones.push_back(text(bone));
    }
    // Transforms are stored as six numbers m, with world x = m[0] * x + m[1] * y + m[4] and world
    // y = m[2] * x + m[3] * y + m[5]. This one starts as the identity.
    double slotWorld[6] = {1, 0, 0, 1, 0, 0};
    double boneWorlds[2][6];
    if (!weightBones.empty()) {
        auto slotBone = map.FindMember("bone");
        // x, y and rotation are given relative to the slot's bone, so its world transform is
        // needed to rebind the points. The attachment has to name that bone itself in "bone".
        if (slotBone == map.MemberEnd() || !boneWorld(text(slotBone->value), slotWorld, error)) {
            error = "mesh " + key + ": a weighted mesh names its slot's \"bone\": " + error;
            return false;
        }
        for (int b = 0; b < 2; ++b)
            if (!boneWorld(weightBones[b], boneWorlds[b], error)) return false;
    }
    // Gives the bone's position in the "bones" array, which is how weighted vertices refer to
    // bones. boneWorld has already found both names by the time this is used, so it does not
    // return -1 for them.
    auto boneIndex = [&](const std::string& bone) {
        const Value& bones = _source["bones"];
        for (rapidjson::SizeType i = 0; i < bones.Size(); ++i)
            if (text(bones[i]["name"]) == bone) return static_cast<int>(i);
        return -1;
    };
    const double r = rotation * 3.14159265358979 / 180.0;
    Value uvs(rapidjson::kArrayType), vertices(rapidjson::kArrayType), triangles(rapidjson::kArrayType);
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            // v runs down the picture while y runs up, hence the reversed sign in py. With width
            // 100 and height 50 the first point, u = 0 and v = 0, lies at (-50, 25) before
            // rotation.
            double u = static_cast<double>(i) / columns, v = static_cast<double>(j) / rows;
            uvs.PushBack(u, a).PushBack(v, a);
            double px = (u - 0.5) * width, py = (0.5 - v) * height;
            double lx = x + px * std::cos(r) - py * std::sin(r), ly = y + px * std::sin(r) + py * std::cos(r);
            if (weightBones.empty()) {
                vertices.PushBack(lx, a).PushBack(ly, a);
                continue;
            }
            // Where the point lies in the setup pose. Both bones must reproduce this same place,
            // or the mesh would be distorted before anything moves.
            double wx = slotWorld[0] * lx + slotWorld[1] * ly + slotWorld[4];
            double wy = slotWorld[2] * lx + slotWorld[3] * ly + slotWorld[5];
            // A weighted vertex starts with its number of bones, followed by bone index, x, y and
            // weight for each. With two bones that makes nine numbers a point.
            vertices.PushBack(2, a);
            for (int b = 0; b < 2; ++b) {
                const double* m = boneWorlds[b];
                // Undoes the bone's transform: subtract its origin, then apply the inverse of the
                // 2 x 2 matrix, which is where the determinant comes in.
                double det = m[0] * m[3] - m[1] * m[2], dx = wx - m[4], dy = wy - m[5];
                // The weights always add up to 1. A point a quarter of the way across gets 0.75
                // from the first bone and 0.25 from the second.
                vertices.PushBack(boneIndex(weightBones[b]), a)
                    .PushBack((m[3] * dx - m[1] * dy) / det, a)
                    .PushBack((m[0] * dy - m[2] * dx) / det, a)
                    .PushBack(b == 0 ? 1 - u : u, a);
            }
        }
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            // Corners of the cell as point numbers; a row holds columns + 1 points. With 2 columns
            // the first cell has tl 0, tr 1, bl 3 and br 4, giving triangles 0, 3, 4 and 4, 1, 0.
            // Both run the same way round.
            int tl = j * (columns + 1) + i, tr = tl + 1, bl = tl + columns + 1, br = bl + 1;
            for (int index : {tl, bl, br, br, tr, tl}) triangles.PushBack(index, a);
        }
    out.AddMember("type", "mesh", a);
    out.AddMember("uvs", uvs, a);
    out.AddMember("vertices", vertices, a);
    out.AddMember("triangles", triangles, a);
    // The number of points on the outer edge of the grid: 2 x 2 cells have 9 points, 8 of them on
    // the edge.
    out.AddMember("hull", 2 * (columns + rows), a);
    out.AddMember("width", width, a);
    out.AddMember("height", height, a);
    if (map.HasMember("color")) out.AddMember("color", Value(map["color"], a), a);
    return true;
}

// Computes a bone's setup transform by first asking for its parent's, so the recursion climbs to a
// bone without a parent, where the identity is used. m is written just before success; on failure
// it keeps its old contents. If two bones share a name, the first is used.
bool SkeletonSource::boneWorld(const std::string& name, double m[6], std::string& error) const {
    auto bones = _source.FindMember("bones");
    if (bones == _source.MemberEnd() || !bones->value.IsArray()) {
        error = "no bones";
        return false;
    }
    for (const Value& bone : bones->value.GetArray()) {
        if (!bone.IsObject() || text(bone["name"]) != name) continue;
        double parent[6] = {1, 0, 0, 1, 0, 0};
        auto parentName = bone.FindMember("parent");
        if (parentName != bone.MemberEnd() && !boneWorld(text(parentName->value), parent, error)) return false;
        const double k = 3.14159265358979 / 180.0, rotation = numberOr(bone, "rotation", 0);
        // Directions of the bone's x and y axes, which differ by 90 degrees unless sheared. With
        // rotation 90 and scale 1 they are 90 and 180 degrees, so the local point (1, 0) goes to
        // (0, 1).
        double rx = (rotation + numberOr(bone, "shearX", 0)) * k,
               ry = (rotation + 90 + numberOr(bone, "shearY", 0)) * k;
        double sx = numberOr(bone, "scaleX", 1), sy = numberOr(bone, "scaleY", 1);
        double la = std::cos(rx) * sx, lb = std::cos(ry) * sy, lc = std::sin(rx) * sx, ld = std::sin(ry) * sy;
        double x = numberOr(bone, "x", 0), y = numberOr(bone, "y", 0);
        // Parent matrix times local matrix, in that order, so the parent's rotation and scale act
        // on the already transformed bone.
        m[0] = parent[0] * la + parent[1] * lc;
        m[1] = parent[0] * lb + parent[1] * ld;
        m[2] = parent[2] * la + parent[3] * lc;
        m[3] = parent[2] * lb + parent[3] * ld;
        // A bone's x and y are given in its parent's space, so the parent's matrix carries them
        // over, not the bone's own.
        m[4] = parent[0] * x + parent[1] * y + parent[4];
        m[5] = parent[2] * x + parent[3] * y + parent[5];
        return true;
    }
    error = "bone not found: " + name;
    return false;
}

// Layers the result in a fixed order: a copy of the "like" animation, then the bone and slot
// timelines, then "set", then events and the groups written in full. Later layers replace earlier
// ones. The animation is added to animations as the last step, so a failure leaves no half-built
// entry there.
bool SkeletonSource::expandAnimation(const std::string& name, const Value& in, Value& animations, std::string& error) {
    auto& a = _out.GetAllocator();
    if (!in.IsObject()) {
        error = "animation " + name + " is not an object";
        return false;
    }
    Value result(rapidjson::kObjectType);
    auto like = in.FindMember("like");
    if (like != in.MemberEnd()) {
        // Looks among the finished animations, not in the source, so the copy is already in full
        // form and contains whatever its own base supplied.
        auto base = animations.FindMember(text(like->value).c_str());
        if (base == animations.MemberEnd()) {
            error = "animation " + name + " is like an animation not defined before it: " + text(like->value);
            return false;
        }
        // A deep copy, so the changes below do not reach the base animation.
        result.CopyFrom(base->value, a);
    }
    for (const char* group : {"bones", "slots"}) {
        auto own = in.FindMember(group);
        if (own == in.MemberEnd()) continue;
        if (!own->value.IsObject()) {
            error = "animation " + name + ": \"" + group + "\" is not an object";
            return false;
        }
        // Creates the group when nothing was inherited; otherwise the own timelines are merged
        // into the inherited ones.
        if (!result.HasMember(group)) result.AddMember(Value(group, a), Value(rapidjson::kObjectType), a);
        Value& targets = result[group];
        for (auto target = own->value.MemberBegin(); target != own->value.MemberEnd(); ++target) {
            if (!target->value.IsObject()) {
                error = "animation " + name + ": timelines of " + target->name.GetString() + " are not an object";
                return false;
            }
            if (!targets.HasMember(target->name))
                targets.AddMember(Value(target->name, a), Value(rapidjson::kObjectType), a);
            // Looked up after the AddMember above, since adding a member can move the others in
            // memory.
            Value& timelines = targets[target->name];
            for (auto tl = target->value.MemberBegin(); tl != target->value.MemberEnd(); ++tl) {
                Value keys(rapidjson::kArrayType);
                if (!expandKeys(tl->name.GetString(), tl->value, keys, error)) {
                    error = "animation " + name + ", " + target->name.GetString() + ": " + error;
                    return false;
                }
                // A timeline of the same name is replaced as a whole; its keys are not merged. If
                // the base has "rotate" and "scale" for a bone and this animation gives "rotate",
                // the inherited "scale" remains.
                if (timelines.HasMember(tl->name))
                    timelines[tl->name] = keys;
                else
                    timelines.AddMember(Value(tl->name, a), keys, a);
            }
        }
    }
    // Short form for showing one attachment throughout: {"mouth": "open"} becomes an attachment
    // timeline for slot mouth with a single key at time 0. Coming after "slots", it replaces an
    // attachment timeline given or inherited there.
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
        // Own events replace the inherited list completely.
        if (result.HasMember("events"))
            result["events"] = keys;
        else
            result.AddMember("events", keys, a);
    }
    // IK, transform, deform and draw-order timelines are written in the full form.
    for (const char* group : {"ik", "transform", "deform", "drawOrder"}) {
        auto own = in.FindMember(group);
        if (own == in.MemberEnd()) continue;
        // These groups are also taken over whole, without merging into what "like" supplied.
        if (result.HasMember(group))
            result[group].CopyFrom(own->value, a);
        else
            result.AddMember(Value(group, a), Value(own->value, a), a);
    }
    // Catches misspelt keys, which the lookups above would simply not have found.
    for (auto it = in.MemberBegin(); it != in.MemberEnd(); ++it) {
        std::string key = it->name.GetString();
        if (key != "like" && key != "bones" && key != "slots" && key != "set" && key != "events" && key != "ik" &&
            key != "transform" && key != "deform" && key != "drawOrder") {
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
    // The order of the names here is the order in which values are expected after the time.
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
        // A key already written as an object is copied without checks, which leaves room for
        // members the short form cannot express.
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
            // Values may be left out at the end: [0.5] yields just the time, and the missing
            // members are not written.
            if (i >= key.Size()) break;
            // Numeric fields skip anything that is not a number and leave it for the curve. So [0,
            // 5, "s"] for "translate" sets x to 5, omits y and is stepped. Names and colours
            // accept whatever stands there, so a colour's curve has to follow its value.
            if (type == "events" || type == "attachment" || type == "color" || key[i].IsNumber()) {
                object.AddMember(Value(field, a), Value(key[i], a), a);
                ++i;
            }
        }
        // One entry may remain, and it is the curve. Attachments and events do not blend between
        // keys, so for them a leftover is an error.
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

// An array is copied as the curve without checking its length. A letter turns into "stepped" or
// into four numbers, the x and y of the two control points of a cubic Bezier curve from (0, 0) to
// (1, 1). In the last of them the second number is 1.56, above 1, which makes the value run past
// its target before settling.
bool SkeletonSource::expandCurve(const Value& token, Value& key, std::string& error) {
    auto& a = _out.GetAllocator();
    auto bezier = [&](double c1, double c2, double c3, double c4) {
        Value curve(rapidjson::kArrayType);
        for (double c : {c1, c2, c3, c4}) curve.PushBack(c, a);
        key.AddMember("curve", curve, a);
    };
    // A token that is neither string nor array reads as empty, matches no letter and ends in the
    // error below.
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
