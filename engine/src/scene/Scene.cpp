/*
 * Sets up a scene node as large as the window, with a middle anchor that is ignored when
 * positioning.
 */
#include "eng/scene/Scene.h"

#include "eng/base/Director.h"

namespace eng {

Scene* Scene::create() {
    Scene* scene = new Scene();
    return created(scene, scene->init());
}

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace eng
