// A whole headless run: an application starts, builds a small scene, and a few seconds of frames with
// actions, taps and a background pause go by.
#include <gtest/gtest.h>

#include "eng/actions/Actions.h"
#include "eng/base/Application.h"
#include "eng/base/Director.h"
#include "eng/base/EventDispatcher.h"
#include "eng/base/EventListenerTouchOneByOne.h"
#include "eng/base/GLView.h"
#include "eng/base/HeadlessDriver.h"
#include "eng/base/Touch.h"
#include "eng/scene/Scene.h"

using namespace eng;

namespace {

class TapApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        GLView* view = director->getOpenGLView();
        view->setDesignResolutionSize(640.f, 960.f, ResolutionPolicy::SHOW_ALL);
        director->setNextDeltaTimeZero(true);

        Scene* scene = Scene::create();
        button = Node::create();
        button->setContentSize(Size(100.f, 100.f));
        button->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        button->setPosition(320.f, 480.f);
        scene->addChild(button);
        walker = Node::create();
        walker->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.5f, Vec2(100.f, 0.f)), MoveBy::create(0.5f, Vec2(-100.f, 0.f)))));
        scene->addChild(walker);

        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch* touch, Event*) {
            Vec2 p = button->convertTouchToNodeSpace(touch);
            return Rect(0.f, 0.f, 100.f, 100.f).containsPoint(p);
        };
        listener->onTouchEnded = [this](Touch*, Event*) {
            button->stopAllActions();
            button->setScale(1.f);
            button->runAction(Sequence::create(EaseBackOut::create(ScaleTo::create(0.1f, 1.2f)),
                                               ScaleTo::create(0.1f, 1.f), CallFunc::create([this] { ++taps; })));
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        ++backgrounds;
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }

    Node* button = nullptr;
    Node* walker = nullptr;
    int taps = 0;
    int backgrounds = 0;
};

// A tap in window pixels on a 1080 x 1920 screen (the design is letterboxed: 1.6875 pixels per point,
// 150 pixels of bar above and below).
void tap(GLView* view, int id, float x, float y) {
    float px = x * 1.6875f, py = 150.f + (960.f - y) * 1.6875f;
    view->handleTouchesBegin(1, &id, &px, &py);
    view->handleTouchesEnd(1, &id, &px, &py);
}

}  // namespace

TEST(HeadlessRunTest, ActionsTouchesAndBackgroundOverAFewSeconds) {
    Director* director = Director::getInstance();
    director->reset();
    TapApp app;
    EXPECT_EQ(Application::getInstance(), &app);
    HeadlessDriver driver(app, Size(1080.f, 1920.f));
    ASSERT_TRUE(driver.launch());
    GLView* view = director->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getFrameSize(), Size(1080.f, 1920.f));

    // The first frame steps zero: 61 frames make one second.
    EXPECT_EQ(driver.runFrames(61, 1.f / 60.f), 61);
    tap(view, 1, 330.f, 470.f);  // on the button
    tap(view, 2, 100.f, 100.f);  // beside it
    EXPECT_EQ(driver.runFrames(6, 1.f / 60.f), 6);
    EXPECT_GT(app.button->getScale(), 1.f);
    EXPECT_EQ(driver.runFrames(54, 1.f / 60.f), 54);
    EXPECT_EQ(app.taps, 1);
    EXPECT_FLOAT_EQ(app.button->getScale(), 1.f);

    // Two seconds in, the walker is back where it started.
    EXPECT_NEAR(app.walker->getPositionX(), 0.f, 1e-2f);
    driver.runFrames(30, 1.f / 60.f);
    EXPECT_NEAR(app.walker->getPositionX(), 100.f, 1e-2f);

    driver.enterBackground();
    driver.runFrames(120, 1.f / 60.f);
    EXPECT_NEAR(app.walker->getPositionX(), 100.f, 1e-2f);
    driver.enterForeground();
    driver.runFrames(31, 1.f / 60.f);  // one zero step, then half a second
    EXPECT_NEAR(app.walker->getPositionX(), 0.f, 1e-2f);
    EXPECT_EQ(app.backgrounds, 1);

    director->end();
    EXPECT_EQ(driver.runFrames(100, 1.f / 60.f), 1);
    EXPECT_TRUE(director->isEnded());
    director->reset();
}
