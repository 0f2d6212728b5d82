// What a slot can show: a region picture or a mesh, each textured from one atlas region, or a clipping polygon
// that masks the slots drawn after it. Immutable after loading; shared by every skeleton made from the same data.
#pragma once

#include <cstdint>
#include <string>

#include "eng/base/Types.h"
#include "eng/skeleton/Atlas.h"

namespace eng {

class Attachment {
public:
    enum class Type : uint8_t { Region, Mesh, Clipping };

    virtual ~Attachment() = default;
    Type getType() const { return _type; }
    const std::string& getName() const { return _name; }
    // The atlas region's name.
    const std::string& getPath() const { return _path; }
    // None for a clipping polygon.
    const AtlasRegion* getRegion() const { return _region; }

    Color4F color;

protected:
    Attachment(Type type, std::string name, std::string path)
        : _type(type), _name(std::move(name)), _path(std::move(path)) {}

    const AtlasRegion* _region = nullptr;

private:
    Type _type;
    std::string _name, _path;
};

}  // namespace eng
