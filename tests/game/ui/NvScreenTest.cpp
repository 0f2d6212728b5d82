/*
 * Checks the screen base class: it passes queued events on frame by frame, filters and delays
 * clicks, scales its background, handles the back key, and leaves the manager when destroyed.
 * Clicks are not run where they are requested: a request is accepted or dropped by its distance
 * from the previous one, and an accepted one runs a short time later. The tests therefore count
 * frames exactly.
 */
#include <gtest/gtest.h>

#include "NvScreenFixture.h"
#include "eng/scene/SpriteFrameCache.h"
#include "eng/scene/Texture2D.h"
#include "widgets/NvButton.h"
#include "widgets/NvSprite.h"

namespace {

class ScreenTest : public NvScreenFixture {};

TEST_F(ScreenTest, StartedScreenListensAndStepsTheHub) {
    EXPECT_TRUE(screen->isEnable());
    EXPECT_TRUE(screen->isScheduled("NvScreen.step"));
    manager.pushEvent(-4, "first");
    manager.pushEvent(-8, "second");
    float before = entry::currentTime();
    step();
    // One queued event is delivered per frame, in the order pushed, so the second has to wait for
    // the next step.
    EXPECT_EQ(screen->events, (std::vector<int>{-4}));
    EXPECT_NEAR(entry::currentTime() - before, kDt, 1e-6);
    step();
    EXPECT_EQ(screen->events, (std::vector<int>{-4, -8}));
}

TEST_F(ScreenTest, ClicksWithinAQuarterSecondAreDroppedOthersRunShortlyAfter) {
    struct Case {
        float gap;
        bool accepted;
    };
    for (Case c : {Case{0.1f, false}, Case{0.24f, false}, Case{0.26f, true}, Case{0.3f, true}}) {
        // Moves the last click of the previous case out of the quarter-second window.
        stepSeconds(1.f);
        int runs = 0;
        screen->requestClick([&] { ++runs; });
        stepSeconds(0.05f);
        ASSERT_EQ(runs, 1);
        step(1, c.gap - 0.05f);  // one frame of the rest of the gap, so it is exact
        // Adding 10 rather than 1 tells the two clicks apart: 11 means each ran once, 1 means the
        // second was dropped. For a gap of 0.26 the frame before this lasts 0.21 s, after the 0.05
        // s already stepped.
        screen->requestClick([&] { runs += 10; });
        EXPECT_EQ(runs, 1) << "a click never runs at once";
        step();  // 0.017 s: still waiting for the 0.02 s
        EXPECT_EQ(runs, 1);
        step();
        EXPECT_EQ(runs, c.accepted ? 11 : 1) << "gap " << c.gap;
    }
}

TEST_F(ScreenTest, ButtonClickReachesTheScreenAsGlobalClickWithItsCode) {
    NvButton* button = NvButton::create(eng::Size(100, 60));
    button->setPosition(320, 480);
    button->setOnClick(screen, 42);
    screen->addChild(button);
    stepSeconds(0.5f);
    tap({320, 480});
    EXPECT_TRUE(screen->clicks.empty());
    // The button's click goes through the same delay, so it takes two frames of about 0.017 s to
    // pass 0.02 s.
    step(2);
    EXPECT_EQ(screen->clicks, (std::vector<int>{42}));
    tap({320, 480});  // 0.05 s later: dropped
    step(3);
    EXPECT_EQ(screen->clicks.size(), 1u);
}

TEST_F(ScreenTest, BackgroundCoversTheScreenAndIsReplacedInPlace) {
    std::vector<uint8_t> pixels(320 * 200 * 4, 255);
    eng::Texture2D* texture = eng::Texture2D::createWithPixels(pixels.data(), 320, 200, true);
    auto* cache = eng::SpriteFrameCache::getInstance();
    cache->addSpriteFrame(eng::SpriteFrame::createWithTexture(texture, {0, 0, 320, 200}), "test_bg_a.png");
    cache->addSpriteFrame(eng::SpriteFrame::createWithTexture(texture, {0, 0, 160, 100}), "test_bg_b.png");

    screen->setBackground("");
    EXPECT_EQ(screen->getBackground(), nullptr);
    screen->setBackground("test_bg_a.png");
    NvSprite* background = screen->getBackground();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getLocalZOrder(), NvScreen::kBackgroundZ);
    EXPECT_EQ(background->getPosition(), eng::Vec2(320, 480));
    // 640 / 320 is 2 and 960 / 200 is 4.8; the larger factor covers the screen in both directions,
    // and the picture runs past the sides.
    EXPECT_FLOAT_EQ(background->getScale(), 960.f / 200.f);  // height is the tighter side
    screen->setBackground("test_bg_b.png");
    // The same sprite is kept and only its picture changes, so pointers to the background stay
    // valid.
    EXPECT_EQ(screen->getBackground(), background);
    EXPECT_EQ(background->getContentSize(), eng::Size(160, 100));
    // The frame cache is shared by the whole process, so the test names must not stay for later
    // tests.
    cache->removeSpriteFrameByName("test_bg_a.png");
    cache->removeSpriteFrameByName("test_bg_b.png");
}

TEST_F(ScreenTest, BackKeyIgnoredWhileTouchIsDisabled) {
    screen->setEnable(false);
    // Only the release is sent, which is the half of the key event that triggers the back action.
    view->handleKeyEvent(eng::EventKeyboard::KeyCode::KEY_BACK, false);
    EXPECT_EQ(screen->backCalls, 0);
    screen->setEnable(true);
    view->handleKeyEvent(eng::EventKeyboard::KeyCode::KEY_BACK, false);
    EXPECT_EQ(screen->backCalls, 1);
}

TEST_F(ScreenTest, DestroyedScreenLeavesTheManager) {
    EXPECT_EQ(NvScreen::getCurrent(), screen);
    director->replaceScene(eng::Scene::create());
    // The scene is swapped on the next frame, and the old one takes the screen with it. The
    // manager must then hold null rather than a dangling pointer, and the fixture's screen may no
    // longer be used.
    step();
    EXPECT_EQ(manager.getScreen(), nullptr);
}

}  // namespace
