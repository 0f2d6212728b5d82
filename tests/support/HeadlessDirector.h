// Test fixture: a fresh Director with the null renderer, a 640 x 960 view and a running empty scene;
// steps frames with a fixed dt and pushes touches in design points. Main thread only.
#pragma once

#include <gtest/gtest.h>

#include "eng/base/Director.h"
#include "eng/base/GLView.h"
#include "eng/scene/Scene.h"

class HeadlessDirector : public ::testing::Test {
protected:
    static constexpr float kDt = 1.f / 60.f;

    void SetUp() override {
        director = eng::Director::getInstance();
        director->reset();
        view = eng::GLView::createWithFrameSize(eng::Size(640.f, 960.f));
        director->setOpenGLView(view);
        scene = eng::Scene::create();
        director->runWithScene(scene);
        step();
    }

    void TearDown() override { director->reset(); }

    // Runs `frames` frames of `dt` each.
    void step(int frames = 1, float dt = kDt) {
        for (int i = 0; i < frames; ++i) director->mainLoop(dt);
    }

    // The view's frame equals the design, so design points map to window pixels with y flipped.
    void touch(void (eng::GLView::*phase)(int, const int[], const float[], const float[]), int id, eng::Vec2 p) {
        float x = p.x, y = view->getFrameSize().height - p.y;
        (view->*phase)(1, &id, &x, &y);
    }
    void touchBegin(int id, eng::Vec2 p) { touch(&eng::GLView::handleTouchesBegin, id, p); }
    void touchMove(int id, eng::Vec2 p) { touch(&eng::GLView::handleTouchesMove, id, p); }
    void touchEnd(int id, eng::Vec2 p) { touch(&eng::GLView::handleTouchesEnd, id, p); }
    void touchCancel(int id, eng::Vec2 p) { touch(&eng::GLView::handleTouchesCancel, id, p); }

    eng::Director* director = nullptr;
    eng::GLView* view = nullptr;
    eng::Scene* scene = nullptr;
};
