/*
 * Draws a picture partly revealed, either as a bar growing from the left or as a sector swept
 * around a centre. The visible part is a triangle fan: setPercent, directly or through update,
 * leads to updatePercent, which finds the new end and either moves the last vertices or rebuilds
 * the fan. For sectors, setRange prepares the four corners and the start point that findEnd walks
 * along. draw transforms the stored local vertices into _world and submits them. _cornerCount
 * records the fan's shape and decides whether a rebuild is due.
 */
#include "widgets/NvProgress.h"

#include <algorithm>
#include <cmath>

#include "data/entry.h"
#include "eng/base/FileUtils.h"
#include "eng/render/Renderer.h"
#include "eng/scene/SpriteFrameCache.h"
#include "eng/scene/TextureCache.h"
#include "widgets/NvSprite.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;
constexpr float kDegrees = kPi / 180.f;
constexpr int kBackgroundZ = -1;
constexpr int kFlowZ = 1;
// Animation: 20 % of the gap per frame at speed 1, never more than 4 % of the bar; closer than this lands.
constexpr float kEase = 0.2f;
constexpr float kMaxStep = 0.04f;
constexpr float kLanding = 0.005f;
// A fan of n vertices covers n - 2 corners walked past the start, at most.
constexpr int kMaxSteps = NvProgress::kMaxVertices - 2;

}  // namespace

NvProgress* NvProgress::create(const std::string& image, const std::string& background, bool linear, float startDegrees,
                               float rangeDegrees, const eng::Vec2& centre) {
    auto* progress = new NvProgress();
    return eng::created(progress, progress->init(image, background, linear, startDegrees, rangeDegrees, centre));
}

bool NvProgress::init(const std::string& image, const std::string& background, bool linear, float startDegrees,
                      float rangeDegrees, const eng::Vec2& centre) {
    if (!eng::Node::init()) return false;
    setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    _blend = eng::BlendFunc::ALPHA_PREMULTIPLIED;
    eng::Rect rect;
    // A sprite frame of that name is preferred, then an image file. If neither is found there is
    // no texture, and draw does nothing.
    if (eng::SpriteFrame* frame = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(image)) {
        _texture = frame->getTexture();
        rect = frame->getRect();
        _rotated = frame->isRotated();
    } else if (!image.empty() && eng::FileUtils::getInstance()->isFileExist(image)) {
        _texture = eng::TextureCache::getInstance()->addImage(image);
        if (_texture) rect = eng::Rect(eng::Vec2::ZERO, _texture->getContentSize());
    }
    if (_texture) {
        // Frame rectangles are in points, so they are divided by the texture's size in points, as sprites do.
        const eng::Size points = _texture->getContentSize();
        float texW = points.width, texH = points.height;
        // A rotated frame lies on its side in the texture, so its height spans the u direction and
        // its width the v direction.
        float spanX = _rotated ? rect.size.height : rect.size.width;
        float spanY = _rotated ? rect.size.width : rect.size.height;
        _uLeft = rect.origin.x / texW;
        _uRight = (rect.origin.x + spanX) / texW;
        // Texture rows run down from the top; a picture turned clockwise runs its width down the texture.
        float top = rect.origin.y / texH, bottom = (rect.origin.y + spanY) / texH;
        _vBottom = _rotated ? top : bottom;
        _vTop = _rotated ? bottom : top;
    }
    _width = rect.size.width;
    _height = rect.size.height;
    setContentSize(eng::Size(_width, _height));
    if (!background.empty()) {
        NvSprite* back = NvSprite::create(background);
        back->setPosition(_width / 2, _height / 2);
        addChild(back, kBackgroundZ);
    }
    _percent = _target = 0;
    _speed = 1.f;
    _flow = nullptr;
    _linear = linear;
    // Needs _width and _height, from which the corners and the centre are worked out. A linear bar
    // uses none of the three arguments.
    if (!linear) setRange(startDegrees, rangeDegrees, centre);
    recolour();
    setPercent(0, false);
    return true;
}

// --- geometry ---------------------------------------------------------------------------------------------

NvProgress* NvProgress::setRange(float startDegrees, float rangeDegrees, const eng::Vec2& centre) {
    // findEnd counts at least one step, so a count of 0 is sure to differ and makes updatePercent
    // rebuild the fan for the new range.
    _cornerCount = 0;
    // Brought into [0, 360) so that the start edge search below finds the edge the start ray crosses.
    float start = std::fmod(startDegrees, 360.f);
    // For example, -90 becomes 270.
    if (start < 0) start += 360.f;
    _startAngle = start * kDegrees;
    _range = rangeDegrees * kDegrees;
    _centre = eng::Vec2(_width * centre.x, _height * centre.y);
    buildCorners();

    // The start edge ends at the first corner (top-right, top-left, bottom-left, bottom-right) at or past
    // the start angle.
    Corner* end = &_corners[0];
    for (Corner& corner : _corners) {
        if (corner.angle >= _startAngle) {
            end = &corner;
            break;
        }
    }
    eng::Vec2 point = intersect(_startAngle, *end->right, *end);
    _startCorner.x = point.x;
    _startCorner.y = point.y;
    _startCorner.angle = _startAngle;
    // The start point acts as an extra corner with links into the ring, but no real corner links
    // back to it, so a walk passes through it once.
    _startCorner.left = end;
    _startCorner.right = end->right;
    // Forced, because the percent has not changed while the geometry has; the change callback
    // therefore runs here too.
    updatePercent(_percent, true);
    return this;
}

void NvProgress::buildCorners() {
    // Counterclockwise from the top right, so left is the next corner counterclockwise and right
    // the next clockwise.
    const eng::Vec2 points[4] = {{_width, _height}, {0, _height}, {0, 0}, {_width, 0}};
    for (int i = 0; i < 4; ++i) {
        Corner& corner = _corners[i];
        corner.x = points[i].x;
        corner.y = points[i].y;
        corner.angle = std::atan2(corner.y - _centre.y, corner.x - _centre.x);
        // atan2 gives negative angles below the centre; adding a full turn brings them into the
        // same range as the start angle.
        if (corner.angle < 0) corner.angle += kTwoPi;
        corner.left = &_corners[(i + 1) % 4];
        corner.right = &_corners[(i + 3) % 4];
    }
}

// Finds where the ray from the centre meets the line through a and b, using cross products. t is
// not limited to the edge, so the caller must pick the edge the ray crosses. In a 100 by 100
// picture with the centre in the middle, angle 0 and the right edge give (100, 50).
eng::Vec2 NvProgress::intersect(float angle, const Corner& a, const Corner& b) const {
    float length = std::sqrt(_width * _width + _height * _height) + entry::scalef(10);
    eng::Vec2 dir(std::cos(angle) * length, std::sin(angle) * length);
    eng::Vec2 edge(b.x - a.x, b.y - a.y);
    float denom = dir.x * edge.y - dir.y * edge.x;
    // Ray and edge are parallel, or the edge has no length; b stands in, which avoids a division
    // by almost zero.
    if (std::fabs(denom) < 1e-6f) return eng::Vec2(b.x, b.y);
    float t = ((a.x - _centre.x) * edge.y - (a.y - _centre.y) * edge.x) / denom;
    return eng::Vec2(_centre.x + dir.x * t, _centre.y + dir.y * t);
}

// Walks from corner to corner, adding up angles until the sweep is covered; the end point lies on
// the last edge walked. In a centred square, start 90 and sweep 180 add 45, 90 and 90 degrees, so
// three steps end on the bottom edge.
void NvProgress::findEnd(float sweep) {
    Corner* from = &_startCorner;
    Corner* to = nullptr;
    float sum = 0;
    int steps = 0;
    while (true) {
        to = _range >= 0 ? from->left : from->right;
        float angle = to->angle - from->angle;
        // Keeps each step in the direction of the range: from 315 to 45 degrees the difference is
        // -270, which becomes 90.
        if (_range >= 0 && angle < 0) angle += kTwoPi;
        if (_range < 0 && angle > 0) angle -= kTwoPi;
        sum += angle;
        ++steps;
        bool reached = _range >= 0 ? sum >= sweep : sum <= sweep;
        // The cap ends the walk for a range beyond what the vertex array can hold.
        if (reached || steps >= kMaxSteps) break;
        from = to;
    }
    _endPoint = intersect(_startAngle + sweep, *from, *to);
    _cornerCount = steps;
}

// --- percent ----------------------------------------------------------------------------------------------

NvProgress* NvProgress::setPercent(float value, bool animate) {
    // NaN lands on 0 as well.
    value = value >= 0 ? std::min(value, 1.f) : 0.f;
    unscheduleUpdate();
    _animating = false;
    _target = value;
    // When animating, the shown percent stays put until update moves it. Without animation it
    // jumps to the value, and the stopped callback is not called.
    if (animate) {
        _animating = true;
        scheduleUpdate();
    } else {
        updatePercent(value, false);
    }
    moveFlow();
    return this;
}

void NvProgress::updatePercent(float percent, bool forced) {
    if (percent == _percent && !forced) return;
    // Runs before _percent is stored, so the new value is in the argument while the object still
    // holds the old one.
    if (_onChanged) _onChanged(percent);
    _percent = percent;
    moveFlow();

    int previousCount = _cornerCount;
    float endX = _width * percent;
    if (_linear) {
        // A bar has the same four vertices at any percent, so a constant count lets later changes
        // move just its right side.
        _cornerCount = 1;
    } else {
        findEnd(_range * percent);
    }
    // With the same number of corners, the centre, start and passed corners stay valid and moving
    // the end is enough.
    if (_cornerCount != previousCount || _vertexCount == 0) {
        rebuildFan();
    } else if (_linear) {
        setVertex(2, eng::Vec2(endX, _height));
        setVertex(3, eng::Vec2(endX, 0));
    } else {
        setVertex(_vertexCount - 1, _endPoint);
    }
}

void NvProgress::rebuildFan() {
    _vertexCount = 0;
    auto add = [this](const eng::Vec2& p) {
        if (_vertexCount < kMaxVertices) setVertex(_vertexCount++, p);
    };
    if (_linear) {
        float endX = _width * _percent;
        add(eng::Vec2(0, 0));
        add(eng::Vec2(0, _height));
        add(eng::Vec2(endX, _height));
        add(eng::Vec2(endX, 0));
    } else {
        add(_centre);
        add(eng::Vec2(_startCorner.x, _startCorner.y));
        Corner* corner = &_startCorner;
        // The last corner counted lies at or beyond the end of the sweep, so it is left out and
        // the end point takes its place.
        for (int i = 0; i < _cornerCount - 1; ++i) {
            corner = _range >= 0 ? corner->left : corner->right;
            add(eng::Vec2(corner->x, corner->y));
        }
        add(_endPoint);
    }
    // Each triangle shares vertex 0: five vertices give (0,1,2), (0,2,3) and (0,3,4).
    for (int i = 0; i + 2 < _vertexCount; ++i) {
        _indices[3 * i] = 0;
        _indices[3 * i + 1] = static_cast<uint16_t>(i + 1);
        _indices[3 * i + 2] = static_cast<uint16_t>(i + 2);
    }
    recolour();
}

void NvProgress::setVertex(int index, const eng::Vec2& position) {
    eng::Vertex& vertex = _vertices[index];
    vertex.position = position;
    // A picture without width or height maps to 0 instead of dividing by zero.
    float fx = _width > 0 ? position.x / _width : 0.f;
    float fy = _height > 0 ? position.y / _height : 0.f;
    // In a rotated frame the picture's x runs along v and its y along u.
    if (_rotated) std::swap(fx, fy);
    vertex.texCoord = eng::Vec2(_uLeft + fx * (_uRight - _uLeft), _vBottom + fy * (_vTop - _vBottom));
}

void NvProgress::update(float) {
    if (!_animating) return;
    float gap = _target - _percent;
    bool finished = std::fabs(gap) <= kLanding;
    if (finished) {
        // Cleared before updatePercent, so a change callback that starts a new animation is not
        // undone here.
        _animating = false;
        unscheduleUpdate();
        updatePercent(_target, false);
    } else {
        // At speed 1 a gap of 0.1 moves 0.02, while a gap of 0.8 would move 0.16 and is held to
        // 0.04. The step is per call, whatever time has passed.
        updatePercent(_percent + std::clamp(gap * kEase * _speed, -kMaxStep, kMaxStep), false);
    }
    // Last of all, so the callback finds the target reached and may start another animation.
    if (finished && _onStopped) _onStopped();
}

// --- flow marker ------------------------------------------------------------------------------------------

NvProgress* NvProgress::setFlow(eng::Node* flow, float radius) {
    if (_flow) _flow->removeFromParent();
    _flow = flow;
    _flowRadius = radius;
    if (flow) {
        addChild(flow, kFlowZ);
        moveFlow();
    }
    return this;
}

void NvProgress::moveFlow() {
    if (!_flow) return;
    if (_linear) {
        _flow->setPosition(_percent * _width, _height / 2);
        return;
    }
    // The same angle as the end of the fan: start 90, range -360 and percent 0.25 put the marker
    // at 0 degrees, to the right of the centre.
    float angle = _percent * _range + _startAngle;
    _flow->setPosition(_centre.x + std::cos(angle) * _flowRadius, _centre.y + std::sin(angle) * _flowRadius);
    _flow->setRotation(-angle / kDegrees - 90.f);
}

// --- drawing ----------------------------------------------------------------------------------------------

void NvProgress::draw(eng::Renderer* renderer, const eng::AffineTransform& transform, uint32_t) {
    if (!_texture || _vertexCount < 3 || _percent == 0) return;
    for (int i = 0; i < _vertexCount; ++i) {
        // Works on a copy, so the local vertices stay untransformed for the next draw.
        _world[i] = _vertices[i];
        _world[i].position = transform.apply(_vertices[i].position);
    }
    renderer->addTriangles(getGlobalZOrder(), _texture.get(), _blend, _world.data(), _vertexCount, _indices.data(),
                           3 * _vertexCount - 6);
}

void NvProgress::updateDisplayedColor(const eng::Color3B& parentColor) {
    // The base goes first, because recolour reads the displayed colour it works out.
    eng::Node::updateDisplayedColor(parentColor);
    recolour();
}

void NvProgress::updateDisplayedOpacity(uint8_t parentOpacity) {
    eng::Node::updateDisplayedOpacity(parentOpacity);
    recolour();
}

void NvProgress::recolour() {
    const eng::Color3B& c = getDisplayedColor();
    uint8_t a = getDisplayedOpacity();
    // Premultiplied blending wants the colour scaled by the opacity, as the engine's sprites do.
    bool premultiply = _blend.src == eng::BlendFactor::One;
    // With opacity 128 a channel of 200 becomes 100; for other source factors it stays 200 and the
    // opacity travels in alpha alone.
    auto channel = [&](uint8_t v) { return premultiply ? static_cast<uint8_t>(v * a / 255) : v; };
    eng::Color4B colour(channel(c.r), channel(c.g), channel(c.b), a);
    // Covers the whole array, beyond the vertices now in use, as setVertex itself writes no
    // colour.
    for (eng::Vertex& vertex : _vertices) vertex.color = colour;
}

// --- fields -----------------------------------------------------------------------------------------------

NvProgress* NvProgress::setOnChanged(ChangedCallback callback) {
    _onChanged = std::move(callback);
    return this;
}

NvProgress* NvProgress::setonStopped(Callback callback) {
    _onStopped = std::move(callback);
    return this;
}

NvProgress* NvProgress::setVelocity(float speed) {
    _speed = speed;
    return this;
}

NvProgress* NvProgress::setBlendFunction(const eng::BlendFunc& blend) {
    _blend = blend;
    // The source factor decides whether colours are premultiplied, so the stored vertex colours
    // must follow a new blend.
    recolour();
    return this;
}
