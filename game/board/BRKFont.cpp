/*
 * Builds a centre-anchored number label that takes its glyphs from the given frame cache.
 */
#include "board/BRKFont.h"

#include "widgets/NvLabelImage.h"

NvLabelImage* createBrkFont(const std::string& pattern, NvFrameCache* glyphs) {
    NvLabelImage* label = NvLabelImage::create(pattern, 0.f, 0.f);
    label->setFrameCache(glyphs);
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    return label;
}
