// Solid-colour sprite frames registered in the engine's frame cache under a name, dropped again by the
// holder's destructor. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "eng/scene/SpriteFrameCache.h"
#include "eng/scene/Texture2D.h"

class TestFrames {
public:
    // Frames are dropped by name, so whatever the cache holds under a name at that time goes, even
    // if another holder put it there.
    ~TestFrames() {
        for (const std::string& name : _names) eng::SpriteFrameCache::getInstance()->removeSpriteFrameByName(name);
    }
    eng::SpriteFrame* add(const std::string& name, int w, int h, eng::Color4B colour = {255, 255, 255, 255}) {
        // The cast comes first so that the whole product is worked out in size_t, not int. A 2 by
        // 3 frame takes 24 bytes, and the loop below fills them in 6 steps of 4.
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = colour.r;
            pixels[i + 1] = colour.g;
            pixels[i + 2] = colour.b;
            pixels[i + 3] = colour.a;
        }
        eng::Texture2D* texture = eng::Texture2D::createWithPixels(pixels.data(), w, h, true);
        eng::SpriteFrame* frame = eng::SpriteFrame::createWithTexture(texture, {0, 0, float(w), float(h)});
        eng::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
        _names.push_back(name);
        return frame;
    }

private:
    std::vector<std::string> _names;
};
