/*
 * Loads a picture through the shared texture cache and fits the sprite's rectangle to its full
 * size; a failed load changes nothing.
 */
#include "net/ImageSprite.h"

#include "eng/scene/TextureCache.h"

ImageSprite* ImageSprite::create() {
    ImageSprite* sprite = new ImageSprite();
    sprite->init();
    sprite->autorelease();
    return sprite;
}

void ImageSprite::setImage(const std::string& path) {
    eng::Texture2D* texture = eng::TextureCache::getInstance()->addImage(path);
    if (!texture) return;
    setTexture(texture);
    setTextureRect(eng::Rect(eng::Vec2(), texture->getContentSize()));
}
