// Fuzzes the property-list reader and the sprite-sheet reader over it: every value of a parsed list converts
// without fault, and every frame a sheet adds lies inside its texture.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "eng/base/AutoreleasePool.h"
#include "eng/base/Director.h"
#include "eng/scene/SpriteFrameCache.h"
#include "eng/scene/Texture2D.h"
#include "scene/PropertyList.h"

namespace {

constexpr int kSide = 64;

// The results are dropped, since the point is that each conversion returns whatever the value's
// type. The walk recurses, so its depth is the nesting depth of the list.
void convertAll(const eng::PlistValue& value) {
    value.asDouble();
    value.asInt();
    value.asBool();
    value.asString();
    for (const auto& entry : value.dict()) convertAll(entry.second);
    for (const eng::PlistValue& item : value.array()) convertAll(item);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    eng::PlistValue root;
    if (!eng::PlistValue::parse(text, root)) return 0;
    convertAll(root);

    // Four bytes a pixel, 64 * 64 * 4 = 16384 in all. The texture is built once and shared by the
    // inputs, because only its size matters to the check.
    static const std::vector<uint8_t> pixels(kSide * kSide * 4, 0xff);
    static eng::RefPtr<eng::Texture2D> texture(eng::Texture2D::createWithPixels(pixels.data(), kSide, kSide, true));
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    if (cache->addSpriteFramesWithData(text, texture.get())) {
        // Names come from the parsed list, not from the cache; one the sheet reader did not turn
        // into a frame is skipped.
        for (const auto& entry : root["frames"].dict()) {
            eng::SpriteFrame* frame = cache->getSpriteFrameByName(entry.first);
            if (!frame) continue;
            float scale = eng::Director::getInstance()->getContentScaleFactor();
            eng::Rect rect = frame->getRect();
            // The rectangle is scaled up to pixels before it is held against kSide: at a scale of
            // 2, an x of 16 with a width of 8 covers pixels 32 to 48.
            rect = {rect.origin * scale, rect.size * scale};
            // A rotated frame lies on its side in the texture, so its sides swap: 10 by 20 takes
            // up 20 across and 10 down.
            float w = frame->isRotated() ? rect.size.height : rect.size.width;
            float h = frame->isRotated() ? rect.size.width : rect.size.height;
            // Written so that a NaN fails too.
            bool inside = rect.origin.x >= 0 && rect.origin.y >= 0 && rect.origin.x + w <= kSide + 0.01f &&
                          rect.origin.y + h <= kSide + 0.01f;
            if (!inside) std::abort();
        }
    }
    // The frame cache outlives the input; a frame left in it could answer for the same name in the
    // next sheet.
    cache->removeSpriteFrames();
    eng::AutoreleasePool::getInstance()->clear();
    return 0;
}
