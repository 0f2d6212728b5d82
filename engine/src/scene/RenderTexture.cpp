/*
 * Draws nodes into an offscreen target and shows the result through an inner sprite. Drawing is
 * bracketed: begin or beginWithClear opens it, renderNode records commands in a private renderer,
 * and end replays them on the target and copies the pixels into the texture. With auto-draw on,
 * visit runs that cycle over the children before showing the sprite.
 */
#include "eng/scene/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "eng/base/Director.h"
#include "eng/base/FileUtils.h"
#include "eng/render/OffscreenRenderBackend.h"

namespace eng {

RenderTexture::RenderTexture() = default;
RenderTexture::~RenderTexture() = default;

RenderTexture* RenderTexture::create(int width, int height) {
    auto* rt = new RenderTexture();
    return created(rt, rt->initWithWidthAndHeight(width, height));
}

bool RenderTexture::initWithWidthAndHeight(int width, int height) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) return false;
    // The size is in points; the texture holds as many pixels as the content scale asks for.
    float scale = Director::getInstance()->getContentScaleFactor();
    // Written as a negation so that a NaN scale also falls back to 1.
    if (!(scale > 0.f)) scale = 1.f;
    int pixelsWide = std::max(1, static_cast<int>(std::lround(width * scale)));
    int pixelsHigh = std::max(1, static_cast<int>(std::lround(height * scale)));
    _target = std::make_unique<OffscreenRenderBackend>(pixelsWide, pixelsHigh);
    if (!_target->isValid()) return false;
    // Maps points with y up to pixel rows counted downwards. For a height of 100 at scale 2, y = 0
    // lands on 200 and y = 100 on 0.
    _target->setViewTransform({scale, 0.f, 0.f, -scale, 0.f, static_cast<float>(pixelsHigh)});
    std::vector<uint8_t> transparent(static_cast<size_t>(pixelsWide) * pixelsHigh * 4, 0);
    _texture = Texture2D::createWithPixels(transparent.data(), pixelsWide, pixelsHigh, true);
    _sprite = Sprite::createWithTexture(_texture.get());
    _sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize({static_cast<float>(width), static_cast<float>(height)});
    return true;
}

// Commands left from a drawing that was not ended are dropped. Without a pending clear, end draws
// over the existing pixels.
void RenderTexture::begin() {
    _renderer.clear();
    _drawing = true;
    _pendingClear = false;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    // Has to run first, because begin resets _pendingClear. The clear itself waits until end.
    begin();
    _pendingClear = true;
    _pendingClearColor = toColor4B(Color4F(r, g, b, a));
}

void RenderTexture::renderNode(Node* node) {
    if (!_drawing || !node) return;
    // The identity parent transform means that the node's own position counts from the texture's
    // origin, wherever its parent stands.
    node->visit(&_renderer, AffineTransform::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    // The visit left the node's world transform in texture space; put back the one of its real place.
    if (Node* parent = node->getParent()) {
        Renderer scratch;
        // This visit is made for its effect on the transform; the commands it records in scratch
        // are thrown away.
        node->visit(&scratch, parent->getNodeToWorldTransform(), Node::FLAGS_TRANSFORM_DIRTY);
        scratch.clear();
    }
}

void RenderTexture::end() {
    if (!_drawing) return;
    _drawing = false;
    if (_pendingClear)
        _target->beginFrame(_pendingClearColor);
    else
        _target->loadPixels(_texture->getPixels());  // draw over what it held
    _renderer.draw(*_target);
    _target->endFrame();
    // The temporary pixel buffer lives until the end of this statement, long enough for the
    // upload.
    _texture->updatePixels(_target->copyPixels().data());
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

bool RenderTexture::saveToFile(const std::string& fileName, Format format) {
    if (fileName.empty()) return false;
    std::string path = fileName[0] == '/' ? fileName : FileUtils::getInstance()->getWritablePath() + fileName;
    if (format == Format::JPEG) {
        // Keep the name the caller chose; the encoder picks JPEG from the extension.
        std::string lower = path;
        // The lowered copy serves the comparison alone, so "A.JPG" keeps its spelling while
        // "photo" becomes "photo.jpg". The length checks keep the offsets from wrapping on short
        // names.
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        if (lower.size() < 4 || (lower.compare(lower.size() - 4, 4, ".jpg") != 0 &&
                                 (lower.size() < 5 || lower.compare(lower.size() - 5, 5, ".jpeg") != 0)))
            path += ".jpg";
    }
    return _texture->saveToFile(path);
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA) {
    return saveToFile(fileName, isRGBA ? Format::PNG : Format::JPEG);
}

void RenderTexture::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) return;
    if (_autoDraw) {
        beginWithClear(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
        // Children are drawn into the texture rather than to the caller's renderer, so they appear
        // through the sprite.
        for (Node* child : getChildren())
            child->visit(&_renderer, AffineTransform::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        end();
    }
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    _sprite->visit(renderer, world, Node::FLAGS_TRANSFORM_DIRTY);
}

}  // namespace eng
