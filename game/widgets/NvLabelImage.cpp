/*
 * Turns a string into a row of sprites, one per character, and keeps the row in step with later
 * strings. setString matches characters with the sprites already there, builds the rest through
 * makeImage, then lays out and scales the row. _characters mirrors the string in order, while
 * _pool holds the former entries just for the length of a call. A sprite's z order equals its
 * position in the string, which lets the inherited row layout place it correctly.
 */
#include "widgets/NvLabelImage.h"

#include "widgets/NvFrameCache.h"
#include "widgets/NvSprite.h"

NvLabelImage::NvLabelImage(const std::string& pattern, float spacing, float spaceAdvance)
    : _spacing(spacing), _spaceAdvance(spaceAdvance), _pattern(pattern) {
    setSize(eng::Size(SizeParam::kWrap, SizeParam::kWrap));
    setOrientation(OrientationParam::kHorizontal);
    setContentAlign(eng::Vec2(0.5f, 0.f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

NvLabelImage* NvLabelImage::create(const std::string& pattern, float spacing, float spaceAdvance) {
    auto* label = new NvLabelImage(pattern, spacing, spaceAdvance);
    return eng::created(label, label->init());
}

NvLabelImage* NvLabelImage::setFrameCache(NvFrameCache* cache) {
    _frameCache = cache;
    return this;
}

NvLabelImage* NvLabelImage::setPattern(const std::string& pattern) {
    if (pattern == _pattern) return this;
    _pattern = pattern;
    for (const Character& character : _characters) removeChild(character.image, true);
    _characters.clear();
    // With the string emptied, setting the same text again counts as a change for setString, which
    // then builds it from the new pattern.
    _string.clear();
    requestLayout();
    layout();
    return this;
}

NvLabelImage* NvLabelImage::setMaxWidth(float width) {
    _maxWidth = width;
    fitWidth();
    return this;
}

void NvLabelImage::fitWidth() {
    if (_maxWidth <= 0.f) return;
    const float width = getContentSize().width;
    // A row 160 wide with a limit of 100 gets scale 0.625; one that fits goes back to 1, undoing
    // an earlier shrink.
    setScale(width > _maxWidth ? _maxWidth / width : 1.f);
}

std::vector<NvSprite*> NvLabelImage::getSprites(char c) const {
    std::vector<NvSprite*> images;
    for (const Character& character : _characters)
        if (character.c == c) images.push_back(character.image);
    return images;
}

// With "brk_%c.png" and '7' the result is "brk_7.png". A % before any other character, or at the
// very end, is copied as it stands.
std::string NvLabelImage::imageName(char c) const {
    std::string name;
    name.reserve(_pattern.size());
    for (size_t i = 0; i < _pattern.size(); ++i) {
        if (_pattern[i] == '%' && i + 1 < _pattern.size()) {
            char conversion = _pattern[i + 1];
            if (conversion == 'c' || conversion == '%') {
                name += conversion == 'c' ? c : '%';
                ++i;
                continue;
            }
        }
        name += _pattern[i];
    }
    return name;
}

NvSprite* NvLabelImage::makeImage(char c, int z) {
    NvSprite* sprite = nullptr;
    if (c == ' ') {
        sprite = NvSprite::create("");
    } else {
        std::string name = imageName(c);
        eng::SpriteFrame* frame = _frameCache ? _frameCache->getFrame(name) : nullptr;
        sprite = frame ? NvSprite::createWithFrame(frame) : NvSprite::create(name);
    }
    addChild(sprite, z);
    return sprite;
}

void NvLabelImage::setString(const std::string& text) {
    if (text == _string) return;
    _string = text;
    _pool.swap(_characters);
    _characters.clear();

    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        NvSprite* image = nullptr;
        // The last one of the pool's list for c; a taken entry is left empty.
        for (size_t k = _pool.size(); k-- > 0 && !image;)
            if (_pool[k].image && _pool[k].c == c) {
                image = _pool[k].image;
                // Emptying the entry keeps a repeated character from taking the same sprite twice:
                // going from "1" to "11" reuses one and builds one.
                _pool[k].image = nullptr;
            }
        if (!image) image = makeImage(c, static_cast<int>(i));
        // A character that keeps its place keeps its order: no reorder, no re-sort.
        if (image->getLocalZOrder() != static_cast<int>(i)) reorderChild(image, static_cast<int>(i));
        _characters.push_back({c, image});

        bool last = i + 1 == text.size();
        if (last) {
            // A reused sprite may still carry the gap from a place further left, so the last one
            // is reset to 0.
            if (image->hasParam(Param::kMargin)) image->setMarginRight(0);
        } else if (c == ' ') {
            image->setMarginRight(_spaceAdvance);
        } else if (_spacing != 0) {
            image->setMarginRight(_spacing);
        }
    }

    for (const Character& left : _pool)
        if (left.image) removeChild(left.image, true);
    _pool.clear();
    sortAllChildren();
    requestLayout();
    layout();
    // Comes after layout, since it compares the limit with the content size that layout has just
    // set.
    fitWidth();
}
