/*
 * Draws one rectangle of a texture as four coloured vertices. The init and set methods store a
 * texture, a rectangle in points, a rotation mark and a trim offset, then run updateQuad, which
 * rebuilds _quad in node space and ends in updateColor. Drawing only copies that finished quad
 * through the node's transform, so whatever changes the rectangle, the flips, the size or the
 * blend must refresh the quad itself, or the old picture stays on screen.
 */
#include "eng/scene/Sprite.h"

#include "eng/render/Renderer.h"
#include "eng/scene/SpriteFrameCache.h"
#include "eng/scene/TextureCache.h"
#include "scene/QuadMath.h"

namespace eng {

Sprite* Sprite::create() {
    auto* s = new Sprite();
    return created(s, s->init());
}
Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    return created(s, s->initWithFile(file));
}
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    auto* s = new Sprite();
    return created(s, s->initWithTexture(TextureCache::getInstance()->addImage(file), rect, false));
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = new Sprite();
    return created(s, s->initWithTexture(texture));
}
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* s = new Sprite();
    return created(s, s->initWithTexture(texture, rect, rotated));
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    return created(s, s->initWithSpriteFrame(frame));
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* s = new Sprite();
    return created(s, s->initWithSpriteFrameName(name));
}

bool Sprite::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _texture = nullptr;
    _frame = nullptr;
    setTextureRect(Rect::ZERO, false, Size::ZERO);
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    if (file.empty()) return false;
    if (Texture2D* texture = TextureCache::getInstance()->addImage(file)) return initWithTexture(texture);
    // No picture of that name loads, so the name is tried as a frame in the sprite frame cache.
    return initWithSpriteFrameName(file);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _texture = texture;
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !frame->getTexture()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

void Sprite::setTexture(Texture2D* texture) {
    bool hadTexture = _texture != nullptr;
    _texture = texture;
    _frame = nullptr;
    // A sprite that already showed part of a texture keeps that rectangle, rotation and offset on
    // the new one. The whole picture is taken only when there was no texture before or the
    // rectangle was empty. Swapping one sheet for another thus keeps a 32x32 cut-out at the same
    // place.
    if (!texture)
        setTextureRect(Rect::ZERO, false, Size::ZERO);
    else if (!hadTexture || _rect.size == Size::ZERO)
        setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
    else
        updateQuad();
}

void Sprite::setTexture(const std::string& file) { setTexture(TextureCache::getInstance()->addImage(file)); }

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rect = rect;
    _rectRotated = rotated;
    // A plain rectangle has no trim, so an offset left by an earlier frame must not shift it.
    _unflippedOffset = Vec2::ZERO;
    Node::setContentSize(untrimmedSize);
    updateQuad();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    _frame = frame;
    _texture = frame->getTexture();
    _rect = frame->getRect();
    _rectRotated = frame->isRotated();
    _unflippedOffset = frame->getOffset();
    // The node takes the untrimmed size, so frames trimmed differently but cut from equally large
    // pictures do not make it jump.
    Node::setContentSize(frame->getOriginalSize());
    updateQuad();
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (!_texture) return nullptr;
    // Built from the sprite's present state, so the result is not the frame object that was set;
    // compare with isFrameDisplayed rather than by pointer.
    return SpriteFrame::createWithTexture(_texture.get(), _rect, _rectRotated, _unflippedOffset, getContentSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Rotation, offset and untrimmed size are not compared.
    return frame && frame->getTexture() == _texture.get() && frame->getRect() == _rect;
}

void Sprite::setFlippedX(bool flipped) {
    if (_flippedX == flipped) return;
    _flippedX = flipped;
    updateQuad();
}

void Sprite::setFlippedY(bool flipped) {
    if (_flippedY == flipped) return;
    _flippedY = flipped;
    updateQuad();
}

void Sprite::setBlendFunc(const BlendFunc& blend) {
    _blend = blend;
    // The vertex colour is worked out from the blend as well, so it goes stale when the blend
    // changes.
    updateColor();
}

void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    // The picture is not stretched: it keeps its rectangle's size and is centred anew in the
    // content.
    updateQuad();
}

void Sprite::updateQuad() {
    const Size& content = getContentSize();
    Vec2 offset = _unflippedOffset;
    if (_flippedX) offset.x = -offset.x;
    if (_flippedY) offset.y = -offset.y;
    // Centres the trimmed rectangle in the content and shifts it by the offset. Content 100 wide,
    // a rectangle 60 wide and offset 5 give x0 = 5 + 20 = 25 and x1 = 85. Flipped, the offset is
    // -5 and the span 15 to 75, the mirror image about 50.
    float x0 = offset.x + (content.width - _rect.size.width) * 0.5f;
    float y0 = offset.y + (content.height - _rect.size.height) * 0.5f;
    float x1 = x0 + _rect.size.width, y1 = y0 + _rect.size.height;
    _quad[0].position = {x0, y0};
    _quad[1].position = {x1, y0};
    _quad[2].position = {x0, y1};
    _quad[3].position = {x1, y1};
    if (_texture) {
        Size points = _texture->getContentSize();
        float tw = points.width, th = points.height;
        // Flipping swaps the ends of the texture span, while the corner positions keep their
        // order.
        float u0 = _flippedX ? 1.f : 0.f, u1 = 1.f - u0;
        float v0 = _flippedY ? 1.f : 0.f, v1 = 1.f - v0;
        _quad[0].texCoord = quadmath::texCoord(_rect, _rectRotated, tw, th, u0, v0);
        _quad[1].texCoord = quadmath::texCoord(_rect, _rectRotated, tw, th, u1, v0);
        _quad[2].texCoord = quadmath::texCoord(_rect, _rectRotated, tw, th, u0, v1);
        _quad[3].texCoord = quadmath::texCoord(_rect, _rectRotated, tw, th, u1, v1);
    }
    updateColor();
}

void Sprite::updateColor() {
    Color4B c = quadmath::vertexColor(getDisplayedColor(), getDisplayedOpacity(), _blend);
    for (Vertex& v : _quad) v.color = c;
}

void Sprite::setColor(const Color3B& color) {
    if (color == getColor()) return;
    Node::setColor(color);
}

void Sprite::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    updateColor();
}

void Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    if (!_texture || _rect.size.width <= 0 || _rect.size.height <= 0) return;
    Vertex* out = renderer->addQuadVertices(getGlobalZOrder(), _texture.get(), _blend, _gray);
    for (int i = 0; i < 4; ++i) {
        // Brings texture coordinates and colour along; only the position is then replaced, and
        // _quad itself stays in node space for the next frame.
        out[i] = _quad[i];
        out[i].position = transform.apply(_quad[i].position);
    }
}

}  // namespace eng
