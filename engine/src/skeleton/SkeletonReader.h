// Reads one parsed skeleton file into skeleton data: bones, slots, IK, skins with region and mesh attachments,
// events and animations, in the older (3.x and before) and newer (4.x) forms. The first failure is kept and every
// later read returns defaults; features it meets but cannot draw are gathered for one warning. Any thread.
#pragma once

#include <rapidjson/document.h>

#include <set>
#include <string>
#include <vector>

#include "eng/skeleton/MeshAttachment.h"
#include "eng/skeleton/SkeletonData.h"

namespace eng {

class SkeletonReader {
public:
    using Value = rapidjson::Value;
    SkeletonReader(SkeletonData& data, Atlas* atlas, float scale) : _data(data), _atlas(atlas), _scale(scale) {}

    bool read(const Value& root);
    const std::string& error() const { return _error; }
    // What the file uses that is not drawn, such as "clipping attachments".
    const std::set<std::string>& unsupported() const { return _unsupported; }

private:
    using Timelines = std::vector<std::unique_ptr<Timeline>>;
    struct LinkedMesh {
        MeshAttachment* mesh;
        std::string skin, parent;
        int slot;
        bool inheritDeform;
    };

    // Values.
    bool fail(const std::string& why) {
        if (_error.empty()) _error = why;
        return false;
    }
    void notDrawn(const std::string& feature) { _unsupported.insert(feature); }
    // Deform and draw-order keys each hold a whole copy of what they move; a short file could ask for gigabytes
    // that way, so what all its keys may hold is capped.
    bool spend(size_t values) {
        if (values > _keyBudget) return fail("the animation keys would hold more than the cap allows");
        _keyBudget -= values;
        return true;
    }
    float number(const Value& object, const char* key, float fallback);
    int integer(const Value& object, const char* key, int fallback);
    bool boolean(const Value& object, const char* key, bool fallback);
    std::string string(const Value& object, const char* key, const std::string& fallback = {});
    Color4F color(const Value& object, const char* key);
    const Value* array(const Value& object, const char* key);
    const Value* object(const Value& object, const char* key);
    bool numbers(const Value& list, float scale, std::vector<float>& out);
    // Curves from key `index` of `keys` to the next key, one per value; `from` and `to` are the values at both
    // keys (the newer form gives control points in seconds and value units).
    void curves(const Value& keys, rapidjson::SizeType index, int count, const float* from, const float* to,
                Curve* out);
    bool keyTime(const Value& key, float& last, float& time);

    // Setup pose (SkeletonReader.cpp).
    bool readBones(const Value& bones);
    bool readSlots(const Value& slots);
    bool readIk(const Value& constraints);
    bool readTransforms(const Value& constraints);
    bool readPaths(const Value& constraints);
    // Bones named by a constraint, at least one, and its target bone.
    bool constraintBones(const Value& map, const std::string& name, std::vector<int>& bones, int& target);
    bool constraintBones(const Value& map, const std::string& name, std::vector<int>& bones);
    void orderConstraints();
    bool readEvents(const Value& events);

    // Skins (SkeletonReader_skins.cpp).
    bool readSkins(const Value& skins);
    bool readSkin(const std::string& name, const Value& attachments);
    bool readAttachment(Skin& skin, int slot, const std::string& name, const Value& map);
    bool readRegion(Skin& skin, int slot, const std::string& name, const Value& map);
    bool readMesh(Skin& skin, int slot, const std::string& name, const Value& map, bool linked);
    bool readMeshShape(MeshAttachment& mesh, const Value& map);
    bool readClipping(Skin& skin, int slot, const std::string& name, const Value& map);
    bool readPath(Skin& skin, int slot, const std::string& name, const Value& map);
    // The regions an attachment shows: the one at its path, or the numbered frames of a sequence. A region missing
    // from the atlas is kept as none (drawn as nothing) and named in the warning.
    bool readRegions(const Value& map, const std::string& path, std::vector<const AtlasRegion*>& frames, int& setup);
    // Plain or weighted vertices (see VertexAttachment) of `count` vertices.
    bool readVertices(VertexAttachment& target, const Value& list, size_t count);
    bool linkMeshes();

    // Animations (SkeletonReader_animations.cpp).
    bool readAnimation(const std::string& name, const Value& map);
    bool readBoneTimelines(Timelines& timelines, const Value& bones, float& duration);
    bool readSlotTimelines(Timelines& timelines, const Value& slots, float& duration);
    bool readIkTimelines(Timelines& timelines, const Value& constraints, float& duration);
    bool readTransformTimelines(Timelines& timelines, const Value& constraints, float& duration);
    bool readPathTimelines(Timelines& timelines, const Value& constraints, float& duration);
    bool readDeformTimelines(Timelines& timelines, const Value& skins, bool nested, float& duration);
    bool readDeformKeys(Timelines& timelines, int slot, const MeshAttachment& mesh, const Value& keys, float& duration);
    bool readSequenceKeys(Timelines& timelines, int slot, const Attachment& attachment, const Value& keys,
                          float& duration);
    bool readDrawOrder(Timelines& timelines, const Value& keys, float& duration);
    bool readEventKeys(std::vector<SkeletonEvent>& events, const Value& keys, float& duration);

    SkeletonData& _data;
    Atlas* _atlas;
    float _scale;
    size_t _keyBudget = size_t{16} << 20;   // floats and ints over all deform and draw-order keys
    size_t _frameBudget = size_t{1} << 16;  // sequence frames over all attachments
    bool _newCurves = false;  // 4.x: bezier control points in seconds and value units, one curve per value
    std::string _error;
    std::set<std::string> _unsupported;
    std::vector<LinkedMesh> _linked;
    std::set<std::string> _missingRegions;
};

}  // namespace eng
