/*
 * Turns a picture name into a sprite frame and gives it to the nine-slice base class. Creation and
 * later image changes share one lookup, and both set the size after the frame, so the caller's
 * size wins over the picture's.
 */
#include "widgets/NvScale9Sprite.h"

#include "eng/base/FileUtils.h"
#include "eng/scene/SpriteFrameCache.h"
#include "eng/scene/TextureCache.h"

namespace {

// A frame of that name, else a frame of the whole file, else null.
eng::SpriteFrame* pictureNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) return frame;
    // Checked before loading, so a name that matches neither a frame nor a file never reaches the
    // texture cache.
    if (!eng::FileUtils::getInstance()->isFileExist(name)) return nullptr;
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(name);
    return texture ? eng::SpriteFrame::createWithTexture(texture, eng::Rect(eng::Vec2::ZERO, texture->getContentSize()))
                   : nullptr;
}

}  // namespace

NvScale9Sprite* NvScale9Sprite::create(const std::string& image, const eng::Size& size) {
    auto* sprite = new NvScale9Sprite();
    eng::SpriteFrame* frame = pictureNamed(image);
    if (!eng::created(sprite, frame ? sprite->initWithSpriteFrame(frame) : sprite->init())) return nullptr;
    sprite->setContentSize(size);
    return sprite;
}

NvScale9Sprite* NvScale9Sprite::setImage(const std::string& image) {
    // Read before the frame is swapped, since the new frame may bring its own size.
    eng::Size size = getContentSize();
    if (eng::SpriteFrame* frame = pictureNamed(image)) setSpriteFrame(frame);
    setContentSize(size);
    return this;
}
