/*
 * Draws a picture cut into nine slices, so that it can be stretched while its corners keep their
 * size. A frame and its cap insets define the cuts; updateMesh turns them and the content size
 * into a 4 x 4 vertex grid in node coordinates. Changes of frame, insets or size rebuild that
 * grid, while colour, opacity and blend changes rewrite only the vertex colours. draw transforms a
 * copy of the grid and submits it with a shared index list.
 */
#include "eng/scene/Scale9Sprite.h"

#include <algorithm>
#include <cmath>

#include "eng/render/Renderer.h"
#include "eng/scene/SpriteFrameCache.h"
#include "eng/scene/TextureCache.h"
#include "scene/QuadMath.h"

namespace eng {

namespace {

// Nine quads over a 4 x 4 grid of vertices (row-major, bottom row first).
const uint16_t* gridIndices() {
    static uint16_t indices[54];
    static bool built = false;
    if (!built) {
        int n = 0;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                // The first cell gives 0, 1, 4 and 4, 1, 5; the last starts at 10 and ends at 15.
                // Nine cells of six indices fill the 54 entries.
                auto bl = static_cast<uint16_t>(row * 4 + col);
                uint16_t br = bl + 1, tl = bl + 4, tr = bl + 5;
                uint16_t quad[6] = {bl, br, tl, tl, br, tr};
                for (uint16_t i : quad) indices[n++] = i;
            }
        built = true;
    }
    return indices;
}

}  // namespace

Scale9Sprite* Scale9Sprite::create() {
    auto* s = new Scale9Sprite();
    return created(s, s->init());
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    return created(s, s->initWithFile(file, capInsets));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    return created(s, s->initWithSpriteFrame(frame, capInsets));
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    return created(s, s->initWithSpriteFrameName(name, capInsets));
}

bool Scale9Sprite::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& capInsets) {
    // A name that does not load as a picture file is tried as a sprite frame name. A loaded file
    // is used whole, as a frame covering the full texture.
    if (Texture2D* texture = TextureCache::getInstance()->addImage(file))
        return initWithSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize())),
                                   capInsets);
    return initWithSpriteFrameName(file, capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return false;
    init();
    setSpriteFrame(frame, capInsets);
    return true;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name), capInsets);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return;
    // Read before _frame is replaced. The first picture sets the node's size; a later one keeps
    // the size already chosen, unless that is still zero.
    bool hadPicture = _frame != nullptr;
    _frame = frame;
    _originalSize = frame->getRect().size;
    _requestedInsets = capInsets;
    // Needs _originalSize from the new frame, as the insets are clamped against it. The mesh is
    // built again below because the content size may change after this call.
    setCapInsets(capInsets);
    if (!hadPicture || getContentSize() == Size::ZERO) Node::setContentSize(_originalSize);
    updateMesh();
}

// The insets describe the stretchable centre, measured from the picture's top left. An empty
// centre selects thirds: a width of 100 gives borders of 33 and a centre of 34. Otherwise the
// rectangle is cut to the picture: origin 80 with width 50 becomes width 20.
void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    _requestedInsets = capInsets;
    float w = _originalSize.width, h = _originalSize.height;
    if (capInsets.size.width <= 0 || capInsets.size.height <= 0)
        // Whole points, so the slices meet on pixel edges and no seam shows between them.
        _insets = Rect(std::floor(w / 3.f), std::floor(h / 3.f), w - 2.f * std::floor(w / 3.f),
                       h - 2.f * std::floor(h / 3.f));
    else
        _insets = Rect(std::clamp(capInsets.origin.x, 0.f, w), std::clamp(capInsets.origin.y, 0.f, h),
                       std::min(capInsets.size.width, w - std::clamp(capInsets.origin.x, 0.f, w)),
                       std::min(capInsets.size.height, h - std::clamp(capInsets.origin.y, 0.f, h)));
    updateMesh();
}

void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    updateMesh();
}

void Scale9Sprite::setBlendFunc(const BlendFunc& blend) {
    _blend = blend;
    // The blend function decides whether vertex colours are multiplied by opacity, so they have to
    // be computed again.
    updateColor();
}

void Scale9Sprite::updateMesh() {
    if (!_frame) return;
    const Size& size = getContentSize();
    float ow = _originalSize.width, oh = _originalSize.height;
    if (ow <= 0 || oh <= 0) return;
    // Turns the centre rectangle into four border widths. A 90-wide picture with a centre from 30
    // to 60 has 30 on both sides; at node width 200 the columns fall at 0, 30, 170 and 200.
    float left = _insets.origin.x, right = ow - _insets.getMaxX();
    float top = _insets.origin.y, bottom = oh - _insets.getMaxY();
    // Borders wider than the node shrink together so that they still meet.
    float sx = left + right > size.width && left + right > 0 ? size.width / (left + right) : 1.f;
    // The horizontal case works the same way: two borders of 30 on a node 45 wide scale by 0.75,
    // putting both inner columns at 22.5 and leaving the centre no width.
    float sy = top + bottom > size.height && top + bottom > 0 ? size.height / (top + bottom) : 1.f;
    float xs[4] = {0.f, left * sx, size.width - right * sx, size.width};
    float ys[4] = {0.f, bottom * sy, size.height - top * sy, size.height};
    // Taken from the unscaled borders, so a shrunken border still shows its whole part of the
    // picture.
    float us[4] = {0.f, left / ow, (ow - right) / ow, 1.f};
    float vs[4] = {0.f, bottom / oh, (oh - top) / oh, 1.f};
    Texture2D* texture = _frame->getTexture();
    Size points = texture->getContentSize();
    float tw = points.width, th = points.height;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            Vertex& v = _mesh[row * 4 + col];
            v.position = {xs[col], ys[row]};
            v.texCoord = quadmath::texCoord(_frame->getRect(), _frame->isRotated(), tw, th, us[col], vs[row]);
        }
    updateColor();
}

void Scale9Sprite::updateColor() {
    Color4B c = quadmath::vertexColor(getDisplayedColor(), getDisplayedOpacity(), _blend);
    for (Vertex& v : _mesh) v.color = c;
}

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
    // The base class goes first, because updateColor reads the displayed colour that it stores.
    Node::updateDisplayedColor(parentColor);
    updateColor();
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void Scale9Sprite::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    if (!_frame || getContentSize().width <= 0 || getContentSize().height <= 0) return;
    for (int i = 0; i < 16; ++i) {
        // _mesh stays in node coordinates, so moving or rotating the node needs no rebuild; only
        // the copy receives world positions.
        _world[i] = _mesh[i];
        _world[i].position = transform.apply(_mesh[i].position);
    }
    renderer->addTriangles(getGlobalZOrder(), _frame->getTexture(), _blend, _world, 16, gridIndices(), 54, _gray);
}

}  // namespace eng
