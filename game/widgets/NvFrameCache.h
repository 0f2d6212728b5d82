// A memo from image name to sprite frame over the engine's sprite-frame cache that also remembers misses,
// so each name is asked once until reset. Shared by the board's tiles and the bitmap-number labels.
// Main thread only.
#pragma once

#include <string>
#include <unordered_map>

#include "eng/base/Ref.h"
#include "eng/scene/SpriteFrame.h"

class NvFrameCache : public eng::Ref {
public:
    static NvFrameCache* create();

    // The remembered frame, a remembered null included; otherwise the engine's answer, remembered.
    eng::SpriteFrame* getFrame(const std::string& image);
    void reset() { _frames.clear(); }

private:
    NvFrameCache() = default;
    // Held, so a frame the engine drops later does not dangle here.
    std::unordered_map<std::string, eng::RefPtr<eng::SpriteFrame>> _frames;
};
