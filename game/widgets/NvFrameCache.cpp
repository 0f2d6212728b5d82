/*
 * Answers from its own map when the name is present, and otherwise stores whatever the engine's
 * cache returns before handing it back.
 */
#include "widgets/NvFrameCache.h"

#include "eng/scene/SpriteFrameCache.h"

NvFrameCache* NvFrameCache::create() { return eng::autoreleased(new NvFrameCache()); }

eng::SpriteFrame* NvFrameCache::getFrame(const std::string& image) {
    auto it = _frames.find(image);
    if (it != _frames.end()) return it->second.get();
    eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(image);
    _frames.emplace(image, frame);
    return frame;
}
