/*
 * Fills a rectangle with one colour by sending a single untextured quad to the renderer. The
 * colour given at creation is split into the node's colour and opacity, so later changes and
 * parent tinting act on it as on other nodes.
 */
#include "eng/scene/LayerColor.h"

#include "eng/base/Director.h"
#include "eng/render/Renderer.h"
#include "scene/QuadMath.h"

namespace eng {

// Fully transparent, so draw() skips it until an opacity is set.
LayerColor* LayerColor::create() { return create({0, 0, 0, 0}); }

LayerColor* LayerColor::create(const Color4B& color) {
    Size size = Director::getInstance()->getVisibleSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    return created(layer, layer->initWithColor(color, width, height));
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Makes the position mean the lower left corner, while rotation and scaling still turn around
    // the middle.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize({width, height});
    return true;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    const Size& size = getContentSize();
    // An empty or invisible layer costs no quad.
    if (size.width <= 0 || size.height <= 0 || getDisplayedOpacity() == 0) return;
    Color4B c = quadmath::vertexColor(getDisplayedColor(), getDisplayedOpacity(), _blend);
    Vertex quad[4];
    const Vec2 corners[4] = {{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = transform.apply(corners[i]);
        quad[i].color = c;
    }
    renderer->addQuad(getGlobalZOrder(), nullptr, _blend, quad);
}

}  // namespace eng
