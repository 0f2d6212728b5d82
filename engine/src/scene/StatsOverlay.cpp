/*
 * Shows frame rate, draw calls and vertex count in a small panel on the running scene.
 * syncWithDirector adds or removes the overlay, found by its name, to match the director's
 * setting; entering the scene schedules the update and leaving stops it. The text is renewed on
 * each update, the frame rate at most twice a second.
 */
#include "eng/scene/StatsOverlay.h"

#include <cstdio>

#include "eng/base/Director.h"
#include "eng/scene/Scene.h"

namespace eng {

StatsOverlay* StatsOverlay::create() {
    auto* overlay = new StatsOverlay();
    if (!created(overlay, overlay->init())) return nullptr;
    overlay->_panel = LayerColor::create({0, 0, 0, 160}, 10, 10);
    overlay->addChild(overlay->_panel);
    overlay->_label = Label::createWithSystemFont("", "", 14);
    overlay->_label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    overlay->_label->setPosition(4, 2);
    overlay->addChild(overlay->_label);
    overlay->setGlobalZOrder(1e6f);
    overlay->_panel->setGlobalZOrder(1e6f);
    overlay->_label->setGlobalZOrder(1e6f);
    return overlay;
}

void StatsOverlay::syncWithDirector() {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!scene) return;
    Node* shown = scene->getChildByName(kName);
    if (director->isDisplayStats() && !shown) {
        StatsOverlay* overlay = create();
        overlay->setName(kName);
        scene->addChild(overlay, 1 << 30);
    } else if (!director->isDisplayStats() && shown) {
        shown->removeFromParent();
    }
}

void StatsOverlay::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void StatsOverlay::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void StatsOverlay::update(float dt) {
    _accumulated += dt;
    ++_frames;
    if (_accumulated >= 0.5f) {
        // An average over at least half a second, so the number does not flicker: 30 frames in 0.5
        // s give 60.
        _fps = _frames / _accumulated;
        _accumulated = 0.f;
        _frames = 0;
    }
    RenderBackend* backend = Director::getInstance()->getRenderBackend();
    char text[96];
    std::snprintf(text, sizeof text, "%.1f fps  %u draws  %u verts", static_cast<double>(_fps),
                  backend ? backend->getDrawCalls() : 0u, backend ? backend->getVerticesDrawn() : 0u);
    _label->setString(text);
    // Measured after the new text is set. The label sits at 4,2, so 8 and 4 extra leave the same
    // margin on both sides.
    const Size& size = _label->getContentSize();
    _panel->setContentSize({size.width + 8, size.height + 4});
}

}  // namespace eng
