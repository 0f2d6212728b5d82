// What a slot can show: a region picture or a mesh, each textured from one atlas region (or from one frame of a
// sequence of numbered regions), a clipping polygon that masks the slots drawn after it, or a path that path
// constraints lay bones along (neither of those two is drawn). Immutable after loading;
// shared by every skeleton made from the same data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eng/base/Types.h"
#include "eng/skeleton/Atlas.h"

namespace eng {

class Attachment {
public:
    enum class Type : uint8_t { Region, Mesh, Clipping, Path };

    virtual ~Attachment() = default;
    Type getType() const { return _type; }
    const std::string& getName() const { return _name; }
    // The atlas region's name.
    const std::string& getPath() const { return _path; }
    // A sequence flips through numbered regions: how many frames (1 without a sequence), and the one shown while
    // no key picks another.
    int getFrameCount() const { return _regions.empty() ? 1 : static_cast<int>(_regions.size()); }
    int getSetupFrame() const { return _setupFrame; }
    // The frame's region (the setup frame's for one out of range); none for a clipping polygon and for a region
    // missing from the atlas.
    const AtlasRegion* getRegion(int frame = -1) const {
        if (frame < 0 || frame >= static_cast<int>(_regions.size())) frame = _setupFrame;
        return frame < static_cast<int>(_regions.size()) ? _regions[frame] : nullptr;
    }

    Color4F color;

protected:
    Attachment(Type type, std::string name, std::string path)
        : _type(type), _name(std::move(name)), _path(std::move(path)) {}

    // Frames in range of the regions, the setup one within them.
    int clampFrame(int frame) const { return frame < 0 || frame >= getFrameCount() ? _setupFrame : frame; }

    std::vector<const AtlasRegion*> _regions;  // one per frame
    int _setupFrame = 0;

private:
    Type _type;
    std::string _name, _path;
};

}  // namespace eng
