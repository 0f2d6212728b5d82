// The authored source of one skeleton (skeleton.json in its folder) and its expansion into the common JSON
// skeleton format. The source is that format with shorthands: keys as arrays ([time, values..., curve]),
// curve letters, attachments sized from their part pictures and placed by a pivot, grid meshes (plain or weighted
// across bones), animations built "like" another one with slots "set" to other attachments. Pure computation.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "PartSheet.h"

namespace skelgen {

class SkeletonSource {
public:
    bool parse(const std::string& text, std::string& error);
    // Pixels per unit for the part pictures (default 2).
    float resolution() const { return _resolution; }
    // Parts taken from the shared folder.
    const std::vector<std::string>& sharedParts() const { return _shared; }
    // The atlas is written in the older form, without page sizes.
    bool olderAtlas() const { return _olderAtlas; }
    // The skeleton JSON; attachment sizes and pivots resolved against the packed parts.
    bool expand(const PartSheet& sheet, const std::string& name, std::string& out, std::string& error);

private:
    using Value = rapidjson::Value;
    bool expandSkins(const PartSheet& sheet, Value& out, std::string& error);
    bool expandAttachment(const PartSheet& sheet, const std::string& key, const Value& in, Value& out,
                          std::string& error);
    bool expandMesh(const std::string& key, const Value& map, double x, double y, double rotation, double width,
                    double height, Value& out, std::string& error);
    // The setup-pose world transform of a bone: x' = m[0]x + m[1]y + m[4], y' = m[2]x + m[3]y + m[5].
    bool boneWorld(const std::string& name, double m[6], std::string& error) const;
    bool expandAnimation(const std::string& name, const Value& in, Value& animations, std::string& error);
    bool expandKeys(const std::string& type, const Value& in, Value& out, std::string& error);
    bool expandCurve(const Value& token, Value& key, std::string& error);

    rapidjson::Document _source;
    rapidjson::Document _out;
    float _resolution = 2.f;
    bool _olderAtlas = false;
    std::vector<std::string> _shared;
};

}  // namespace skelgen
