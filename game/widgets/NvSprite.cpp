#include "widgets/NvSprite.h"

#include <algorithm>

#include "eng/base/FileUtils.h"
#include "eng/scene/SpriteFrameCache.h"
#include "eng/scene/TextureCache.h"

namespace {

eng::SpriteFrame* frameNamed(const std::string& name) {
    return name.empty() ? nullptr : eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

eng::Texture2D* textureNamed(const std::string& name) {
    // The existence check comes first, so a missing file gives null without the texture cache
    // being asked to load it.
    if (name.empty() || !eng::FileUtils::getInstance()->isFileExist(name)) return nullptr;
    return eng::TextureCache::getInstance()->addImage(name);
}

}  // namespace

NvSprite* NvSprite::create(const std::string& image) {
    auto* sprite = new NvSprite();
    return eng::created(sprite, sprite->init(image));
}

NvSprite* NvSprite::createWithFrame(eng::SpriteFrame* frame) {
    auto* sprite = new NvSprite();
    return eng::created(sprite, sprite->init(frame));
}

bool NvSprite::init(const std::string& image) {
    if (eng::SpriteFrame* frame = frameNamed(image)) return initWithSpriteFrame(frame);
    if (eng::Texture2D* texture = textureNamed(image)) return initWithTexture(texture);
    return eng::Sprite::init();
}

bool NvSprite::init(eng::SpriteFrame* frame) { return frame ? initWithSpriteFrame(frame) : eng::Sprite::init(); }

NvSprite* NvSprite::setImage(const std::string& image) {
    if (eng::SpriteFrame* frame = frameNamed(image)) {
        setSpriteFrame(frame);
    } else if (eng::Texture2D* texture = textureNamed(image)) {
        setTexture(texture);
        // The rectangle is set to the whole new texture, so that applyFit measures this picture
        // and not the one before it.
        setTextureRect(eng::Rect(eng::Vec2::ZERO, texture->getContentSize()));
    } else {
        setTexture(static_cast<eng::Texture2D*>(nullptr));
        setTextureRect(eng::Rect::ZERO);
    }
    applyFit();
    return this;
}

NvSprite* NvSprite::setFit(int fitType, const eng::Size& fitSize) {
    _fitType = fitType;
    _fitSize = fitSize;
    applyFit();
    return this;
}

NvSprite* NvSprite::setResourceID(long long id) {
    ImageSprite::setResourceID(id);
    return this;
}

void NvSprite::applyFit() {
    // Going back to FitNone leaves the last scale in place.
    if (_fitType == FitNone) return;
    const eng::Size& size = getContentSize();
    // An empty sprite would mean a division by zero below; its scale stays as it was.
    if (size.width * size.height == 0) return;
    float byWidth = _fitSize.width / size.width;
    float byHeight = _fitSize.height / size.height;
    float scale = 1.f;
    switch (_fitType) {
        case FitWidth:
            scale = byWidth;
            break;
        case FitHeight:
            scale = byHeight;
            break;
        case FitInside:
            // The smaller ratio keeps the whole picture in the box: 200 x 100 into 100 x 100 gives
            // min(0.5, 1) = 0.5. FitCover takes 1 there, and the width overflows.
            scale = std::min(byWidth, byHeight);
            break;
        case FitCover:
            scale = std::max(byWidth, byHeight);
            break;
        default:
            break;
    }
    setScale(scale);
}
