/*
 * Reads the skins part of a skeleton's JSON into _data: readSkins accepts both layouts, readSkin
 * walks the slots, and readAttachment picks a reader by type. Region and mesh readers share
 * readRegions, which finds the atlas frames; meshes, clipping and paths share readVertices. Linked
 * meshes are only queued in _linked, and linkMeshes gives them their shape, so it has to run after
 * readSkins. Slots and bones must already be in _data, because names and indices are checked
 * against them. Reading stops at the first failure, with the reason in _error.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "eng/skeleton/ClippingAttachment.h"
#include "eng/skeleton/PathAttachment.h"
#include "eng/skeleton/RegionAttachment.h"
#include "skeleton/SkeletonReader.h"

namespace eng {

// Both forms: {"skinName": {slot: {...}}} and [{"name": "skinName", "attachments": {slot: {...}}}].
bool SkeletonReader::readSkins(const Value& skins) {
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
        // Stands in for a missing "attachments" member, so such a skin is still registered, just
        // with nothing in it.
        static const Value kNone(rapidjson::kObjectType);
        if (!readSkin(name, attachments == skin.MemberEnd() ? kNone : attachments->value)) return false;
    }
    return true;
}

bool SkeletonReader::readSkin(const std::string& name, const Value& attachments) {
    if (!attachments.IsObject()) return fail("skin " + name + " is not an object");
    if (_data.findSkin(name)) return fail("duplicate skin " + name);
    // The skin is registered before its attachments are read, so after a false return _data may
    // hold a partly filled skin.
    _data.skins.push_back(std::make_unique<Skin>(name));
    Skin& skin = *_data.skins.back();
    // The list holds unique_ptrs, so adding more skins moves the pointers but not the Skin
    // objects, and this address stays valid.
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

// The name passed in is the key the skin stores the attachment under; a "name" member inside the
// map only changes the attachment's own name. A type that is not handled does not fail the load:
// it is skipped, and the rest of the skin is read.
bool SkeletonReader::readAttachment(Skin& skin, int slot, const std::string& name, const Value& map) {
    if (!map.IsObject()) return fail("attachment " + name + " is not an object");
    std::string type = string(map, "type", "region");
    if (!_error.empty()) return false;
    if (type == "region") return readRegion(skin, slot, name, map);
    // Older files name weighted meshes apart; the vertex list tells them apart either way.
    if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh")
        return readMesh(skin, slot, name, map, false);
    if (type == "linkedmesh" || type == "weightedlinkedmesh") return readMesh(skin, slot, name, map, true);
    if (type == "clipping") return readClipping(skin, slot, name, map);
    if (type == "path") return readPath(skin, slot, name, map);
    // Bounding boxes and points are never drawn.
    if (type != "boundingbox" && type != "point") notDrawn("attachments of type " + type);
    return true;
}

// On success frames has one entry per sequence frame, or a single one without a sequence, and
// setup is a valid index into it. A region the atlas lacks becomes a null entry and its name goes
// into _missingRegions, so callers must expect null.
bool SkeletonReader::readRegions(const Value& map, const std::string& path, std::vector<const AtlasRegion*>& frames,
                                 int& setup) {
    if (!_atlas) return fail("no atlas for region " + path);
    setup = 0;
    std::vector<std::string> names;
    if (const Value* sequence = object(map, "sequence")) {
        // Frame i is the path and start + i, zero-padded to `digits`.
        int count = integer(*sequence, "count", 0);
        int start = integer(*sequence, "start", 1);
        int digits = integer(*sequence, "digits", 0);
        setup = integer(*sequence, "setup", 0);
        if (!_error.empty()) return false;
        // With these limits start + i stays far inside int: at most 16777216 + 4095.
        if (count < 1 || count > 4096 || start < 0 || start > (1 << 24) || digits < 0 || digits > 16)
            return fail("bad sequence for " + path);
        // Every frame is looked up in the atlas: a short file could ask for millions that way.
        if (static_cast<size_t>(count) > _frameBudget)
            return fail("the sequences would hold more frames than the cap allows");
        // The budget is a member that every sequence draws from, so many small sequences are
        // capped together just like one large one.
        _frameBudget -= static_cast<size_t>(count);
        for (int i = 0; i < count; ++i) {
            // Path "run" with start 9, digits 2 and count 3 gives run09, run10 and run11. A number
            // longer than digits is kept whole.
            std::string number = std::to_string(start + i);
            names.push_back(path +
                            std::string(number.size() < static_cast<size_t>(digits) ? digits - number.size() : 0, '0') +
                            number);
        }
        // setup is a position in the list, not the number in the region name. One out of range
        // falls back to the first frame instead of failing.
        if (setup < 0 || setup >= count) setup = 0;
    } else {
        // A null sequence is fine when the member is simply absent; an entry in _error means
        // reading it went wrong.
        if (!_error.empty()) return false;
        names.push_back(path);
    }
    for (const std::string& regionName : names) {
        const AtlasRegion* region = _atlas->findRegion(regionName);
        if (!region) _missingRegions.insert(regionName);
        frames.push_back(region);
    }
    return true;
}

bool SkeletonReader::readRegion(Skin& skin, int slot, const std::string& name, const Value& map) {
    // The atlas path falls back from "path" to "name" to the key in the skin.
    std::string path = string(map, "path", string(map, "name", name));
    std::vector<const AtlasRegion*> frames;
    int setup = 0;
    if (!readRegions(map, path, frames, setup)) return false;
    const AtlasRegion* region = frames[setup];
    auto attachment = std::make_unique<RegionAttachment>(string(map, "name", name), path);
    attachment->x = number(map, "x", 0.f) * _scale;
    attachment->y = number(map, "y", 0.f) * _scale;
    attachment->scaleX = number(map, "scaleX", 1.f);
    attachment->scaleY = number(map, "scaleY", 1.f);
    attachment->rotation = number(map, "rotation", 0.f);
    // Without a size in the file the region's original size is used, or 0 when the region is
    // missing. Either way _scale applies: an original width of 64 at scale 0.5 gives 32. Rotation
    // and scaleX/scaleY are not lengths and stay as read.
    attachment->width = number(map, "width", region ? static_cast<float>(region->originalWidth) : 0.f) * _scale;
    attachment->height = number(map, "height", region ? static_cast<float>(region->originalHeight) : 0.f) * _scale;
    attachment->color = color(map, "color");
    if (!_error.empty()) return false;
    attachment->setRegions(std::move(frames), setup);
    skin.setAttachment(slot, name, std::move(attachment));
    return true;
}

bool SkeletonReader::readMesh(Skin& skin, int slot, const std::string& name, const Value& map, bool linked) {
    std::string path = string(map, "path", string(map, "name", name));
    std::vector<const AtlasRegion*> frames;
    int setup = 0;
    if (!readRegions(map, path, frames, setup)) return false;
    auto mesh = std::make_unique<MeshAttachment>(string(map, "name", name), path);
    mesh->color = color(map, "color");
    mesh->width = number(map, "width", 0.f) * _scale;
    mesh->height = number(map, "height", 0.f) * _scale;
    if (linked) {
        std::string parent = string(map, "parent");
        if (parent.empty()) return fail("linked mesh " + name + " names no parent");
        // "timelines" wins over "deform", and with neither present the mesh inherits its parent's
        // deform.
        bool inherit = boolean(map, "timelines", boolean(map, "deform", true));
        // The raw pointer stays good after the unique_ptr moves into the skin below, since the
        // mesh itself does not move. The slot is stored too, because the parent is looked up in
        // the same slot of the named skin.
        _linked.push_back({mesh.get(), string(map, "skin", "default"), parent, slot, inherit});
    } else if (!readMeshShape(*mesh, map)) {
        // The shape reader does not know the mesh's name, so it is put in front of the message
        // here.
        _error = "mesh " + name + ": " + _error;
        return false;
    }
    if (!_error.empty()) return false;
    // Linked meshes get their shape, and so their texture coordinates, once every skin is read.
    mesh->setRegions(std::move(frames), setup);
    skin.setAttachment(slot, name, std::move(mesh));
    return true;
}

// The uvs set the vertex count, two numbers each, and the vertex list and triangle indices are
// then checked against it. That is why they are read first.
bool SkeletonReader::readMeshShape(MeshAttachment& mesh, const Value& map) {
    const Value* uvs = array(map, "uvs");
    const Value* vertices = array(map, "vertices");
    const Value* triangles = array(map, "triangles");
    if (!uvs || !vertices || !triangles) return fail("needs uvs, vertices and triangles");
    if (!numbers(*uvs, 1.f, mesh.regionUVs)) return false;
    size_t count = mesh.regionUVs.size() / 2;
    if (mesh.regionUVs.size() % 2 != 0 || count < 3) return fail("uvs do not hold three vertices or more");
    if (count > std::numeric_limits<uint16_t>::max()) return fail("more vertices than 16-bit indices reach");
    if (!readVertices(mesh, *vertices, count)) return false;
    for (const Value& t : triangles->GetArray()) {
        if (!t.IsUint() || t.GetUint() >= count) return fail("triangle index out of range");
        mesh.triangles.push_back(static_cast<uint16_t>(t.GetUint()));
    }
    if (mesh.triangles.size() % 3 != 0) return fail("triangle list is not a multiple of three");
    mesh.hullLength = integer(map, "hull", 0);
    return _error.empty();
}

// A linked mesh may link to another linked mesh: parents are resolved first, and a loop of links fails.
bool SkeletonReader::readVertices(VertexAttachment& target, const Value& list, size_t count) {
    // Read unscaled, because a weighted list mixes positions with bone counts, indices and
    // weights; _scale is applied to x and y alone further down.
    std::vector<float> raw;
    if (!numbers(list, 1.f, raw)) return false;
    target.vertexCount = count;
    // The length alone tells the two layouts apart. A weighted vertex takes at least five numbers
    // (count, bone, x, y, weight), so a valid weighted list can never be count * 2 long.
    if (raw.size() == count * 2) {
        target.vertices.resize(raw.size());
        for (size_t i = 0; i < raw.size(); ++i) target.vertices[i] = raw[i] * _scale;
        return true;
    }
    // Per vertex: bone count, then bone index, x, y, weight for each bone.
    size_t at = 0;
    for (size_t v = 0; v < count; ++v) {
        if (at >= raw.size()) return fail("weighted vertices end early");
        // Range first: a float beyond int has no defined conversion.
        float n = raw[at++];
        // Each influence takes four numbers, so n may not exceed what is left. This keeps raw[at +
        // 3] inside the list for the whole inner loop.
        if (n < 1.f || n > static_cast<float>((raw.size() - at) / 4) || n != std::floor(n))
            return fail("bad weighted vertex");
        const int influences = static_cast<int>(n);
        // At scale 0.5 the vertex 2, 0, 10, 6, 0.75, 3, -4, 6, 0.25 adds 2, 0, 3 to bones and 5,
        // 3, 0.75, -2, 3, 0.25 to vertices. The two arrays have to be walked together, with the
        // counts in bones giving the stride.
        target.bones.push_back(influences);
        for (int k = 0; k < influences; ++k, at += 4) {
            float bone = raw[at];
            if (bone < 0.f || bone >= static_cast<float>(_data.bones.size()) ||
                bone != static_cast<float>(static_cast<int>(bone)))
                return fail("weighted vertex names a bone that does not exist");
            target.bones.push_back(static_cast<int>(bone));
            target.vertices.insert(target.vertices.end(), {raw[at + 1] * _scale, raw[at + 2] * _scale, raw[at + 3]});
        }
    }
    if (at != raw.size()) return fail("weighted vertices do not match the vertex count");
    return true;
}

bool SkeletonReader::readClipping(Skin& skin, int slot, const std::string& name, const Value& map) {
    auto clip = std::make_unique<ClippingAttachment>(string(map, "name", name));
    const Value* vertices = array(map, "vertices");
    if (!vertices) return fail("clipping " + name + " has no vertices");
    // The default fits unweighted lists only: 8 numbers make 4 vertices. A weighted list has to
    // give its own vertexCount.
    int count = integer(map, "vertexCount", static_cast<int>(vertices->Size() / 2));
    if (count < 3 || count > 128)
        return fail("clipping " + name + " needs 3 to 128 vertices");  // masks are cut up every frame
    if (!readVertices(*clip, *vertices, static_cast<size_t>(count))) {
        _error = "clipping " + name + ": " + _error;
        return false;
    }
    std::string end = string(map, "end");
    if (!end.empty()) {
        // The end slot is optional; without one endSlot keeps its initial value, but a name that
        // matches no slot is an error.
        clip->endSlot = _data.findSlotIndex(end);
        if (clip->endSlot < 0) return fail("clipping " + name + ": end slot not found: " + end);
    }
    if (!_error.empty()) return false;
    skin.setAttachment(slot, name, std::move(clip));
    return true;
}

bool SkeletonReader::readPath(Skin& skin, int slot, const std::string& name, const Value& map) {
    auto path = std::make_unique<PathAttachment>(string(map, "name", name));
    const Value* vertices = array(map, "vertices");
    if (!vertices) return fail("path " + name + " has no vertices");
    // As with clipping, the default assumes two numbers per vertex: 18 numbers make 9 vertices,
    // which is 3 points.
    int count = integer(map, "vertexCount", static_cast<int>(vertices->Size() / 2));
    // Three vertices a point (handle in, point, handle out); constraints walk them every frame.
    if (count < 3 || count % 3 != 0 || count > 3 * 1024) return fail("path " + name + " needs whole points, 1 to 1024");
    if (!readVertices(*path, *vertices, static_cast<size_t>(count))) {
        _error = "path " + name + ": " + _error;
        return false;
    }
    path->closed = boolean(map, "closed", false);
    path->constantSpeed = boolean(map, "constantSpeed", true);
    // Lengths are distances, so they are scaled like the vertices. The member is optional, and the
    // list stays empty without it.
    if (const Value* lengths = array(map, "lengths"))
        if (!numbers(*lengths, _scale, path->lengths)) return false;
    if (!_error.empty()) return false;
    skin.setAttachment(slot, name, std::move(path));
    return true;
}

// Works in passes. With A linked to B and B linked to a plain mesh, the first pass links B and
// holds A back, and the second links A, which then copies from a finished parent.
bool SkeletonReader::linkMeshes() {
    std::vector<LinkedMesh> pending = std::move(_linked);
    _linked.clear();
    while (!pending.empty()) {
        std::vector<LinkedMesh> waiting;
        for (const LinkedMesh& link : pending) {
            const Skin* skin = _data.findSkin(link.skin);
            const Attachment* parent = skin ? skin->getAttachment(link.slot, link.parent) : nullptr;
            if (!parent || parent->getType() != Attachment::Type::Mesh)
                return fail("linked mesh " + link.mesh->getName() + ": parent mesh not found: " + link.parent);
            // The test looks at the whole pass, including meshes linked moments ago, so a child of
            // one of those simply waits for the next pass.
            bool parentPending = std::any_of(pending.begin(), pending.end(),
                                             [&](const LinkedMesh& other) { return other.mesh == parent; });
            if (parentPending) {
                waiting.push_back(link);
                continue;
            }
            link.mesh->linkTo(*static_cast<const MeshAttachment*>(parent), link.inheritDeform);
            // Texture coordinates depend on the shape just taken from the parent, so they are
            // computed after linkTo.
            link.mesh->updateUVs();
        }
        // A pass that links nothing can never make progress, which happens when the remaining
        // meshes form a loop or hang off one. A mesh naming itself as parent ends here too.
        if (waiting.size() == pending.size()) return fail("linked meshes link to each other in a loop");
        pending = std::move(waiting);
    }
    return true;
}

}  // namespace eng
