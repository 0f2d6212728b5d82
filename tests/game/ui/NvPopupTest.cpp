/*
 * Drives popups through showing, hiding, stacking, touches and the back key on a test screen, and
 * checks both the order of their hooks and the state they leave behind. LogPopup writes each hook
 * and effect to the fixture's log, which touch probes share, so one list gives the order of
 * events. Some results hold as soon as show or hide returns, while onShow, onHide and the
 * detaching from the screen come in later frames. Tests therefore call step or stepSeconds between
 * an action and its delayed result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NvScreenFixture.h"
#include "eng/scene/LayerColor.h"

namespace {

using Log = std::vector<std::string>;

// A popup that logs its hooks.
class LogPopup : public NvPopup {
public:
    static LogPopup* create(Log* log, const std::string& name) {
        auto* popup = new LogPopup();
        popup->init();
        popup->autorelease();
        popup->moveToScreenCentre();
        // The hooks write through this pointer, which is null until now, so none of them may run
        // during init or moveToScreenCentre.
        popup->_log = log;
        popup->setName(name);
        // Each effect logs first and then runs the default one, so the usual animation and the
        // hooks that follow it still take place.
        popup->setTransitionEffect(
            [log, name](NvPopup* p) {
                log->push_back(name + ":showEffect");
                NvPopup::defaultShowEffect(p);
            },
            [log, name](NvPopup* p) {
                log->push_back(name + ":hideEffect");
                NvPopup::defaultHideEffect(p);
            });
        return popup;
    }
    void preShow() override { note("preShow"); }
    void onShow() override { note("onShow"); }
    void preHide() override { note("preHide"); }
    void onHide() override { note("onHide"); }
    void onScreenChanged() override { note("onScreenChanged"); }

private:
    void note(const char* what) { _log->push_back(getName() + ":" + what); }
    Log* _log = nullptr;
};

// Counts how often it is drawn.
class DrawCounter : public eng::Node {
public:
    static DrawCounter* create() {
        auto* node = new DrawCounter();
        node->init();
        node->autorelease();
        return node;
    }
    // Draws nothing and only counts; a node that is skipped by its parent leaves the count
    // unchanged.
    void draw(eng::Renderer*, const eng::AffineTransform&, uint32_t) override { ++draws; }
    int draws = 0;
};

class PopupTest : public NvScreenFixture {
protected:
    LogPopup* popup(const std::string& name) {
        // The popup is autoreleased, so a test that reads it after it has left its screen must
        // retain it.
        LogPopup* p = LogPopup::create(&log, name);
        p->setBound({-100, -50, 200, 100});  // world 220..420 x 430..530
        return p;
    }
    // Keeps the order of the screen's list, so a test can check that the list itself is sorted.
    std::vector<int> zs() const {
        std::vector<int> out;
        for (NvPopup* p : screen->getPopups()) out.push_back(p->getLocalZOrder());
        return out;
    }
    Log log;
};

TEST_F(PopupTest, ShowAndHideRunTheirSequences) {
    LogPopup* a = popup("a");
    // The screen lets go of the popup once it is hidden, and the test still reads it after that.
    a->retain();
    a->show();
    EXPECT_EQ(log, (Log{"a:preShow", "a:showEffect"}));
    EXPECT_TRUE(a->isShowing());
    EXPECT_TRUE(a->isInUse());
    EXPECT_EQ(a->getParent(), screen);
    // The scale-in starts at 0.7 and has reached 1 when 0.3 s have passed.
    EXPECT_FLOAT_EQ(a->getScale(), 0.7f);
    EXPECT_TRUE(director->isNextDeltaTimeZero());
    // onShow waits for the next frame; show itself runs only preShow and the effect.
    step();
    EXPECT_EQ(log.back(), "a:onShow");
    stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(a->getScale(), 1.f);

    log.clear();
    // The popup leaves the list and is disabled at once, but stays a child of the screen until the
    // hide effect ends, within 0.1 s.
    a->hide();
    EXPECT_EQ(log, (Log{"a:preHide", "a:hideEffect"}));
    EXPECT_FALSE(a->isShowing());
    EXPECT_TRUE(screen->getPopups().empty());
    EXPECT_FALSE(a->isEnable());
    EXPECT_EQ(a->getParent(), screen);  // leaving
    stepSeconds(0.1f);
    EXPECT_EQ(log.back(), "a:onHide");
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_FALSE(a->isInUse());
    a->release();
}

TEST_F(PopupTest, ShowingOnAnotherScreenTellsThePopup) {
    LogPopup* a = popup("a");
    a->retain();
    a->show();
    a->hide();
    stepSeconds(0.1f);
    a->show();  // same screen
    a->hide();
    stepSeconds(0.1f);
    // The first show does not count as a change either; the hook runs only when the new host
    // differs from the one before.
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:onScreenChanged"), 0);
    TestScreen* other = TestScreen::create();
    director->getRunningScene()->addChild(other);
    manager.setScreen(other);
    a->show();
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:onScreenChanged"), 1);
    EXPECT_EQ(a->getHostScreen(), other);
    EXPECT_EQ(a->getParent(), other);
    a->release();
}

TEST_F(PopupTest, ShowWhileShowingChangesNothing) {
    LogPopup* a = popup("a");
    a->show();
    step();
    log.clear();
    a->show();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(screen->getPopups().size(), 1u);
}

TEST_F(PopupTest, ShowWhileLeavingCancelsTheRemoval) {
    // Showing again before the hide effect ends must call off the pending removal. The wait of 0.2
    // s is longer than the 0.1 s in which a hidden popup is gone.
    LogPopup* a = popup("a");
    a->show();
    step();
    a->hide();
    a->show();
    stepSeconds(0.2f);
    EXPECT_EQ(a->getParent(), screen);
    EXPECT_TRUE(a->isShowing());
    EXPECT_EQ(std::count(log.begin(), log.end(), "a:onHide"), 0);
}

TEST_F(PopupTest, AutomaticZCountsInTwosAndFixedOrdersStandAside) {
    struct Case {
        std::vector<int> fixedOrders;
        std::vector<int> expected;  // in order of showing
    };
    // A fixed order of 0 asks for an automatic one, starting at 1026. Fixed popups do not move the
    // counter: after 1026, 1028 and a fixed 5000 the next automatic order is 1030, and a lone 5000
    // or 100 below still leaves 1026 for the next one. Steps of two keep a free place under each
    // popup for the cloud.
    for (const Case& c : {Case{{0, 0}, {1026, 1028}}, Case{{0, 0, 5000, 0}, {1026, 1028, 5000, 1030}},
                          Case{{5000, 0}, {5000, 1026}}, Case{{100, 0, 0}, {100, 1026, 1028}}}) {
        std::vector<NvPopup*> shown;
        for (size_t i = 0; i < c.fixedOrders.size(); ++i) {
            NvPopup* p = popup("p" + std::to_string(i));
            p->setFixedOrder(c.fixedOrders[i]);
            p->show();
            shown.push_back(p);
        }
        std::vector<int> got;
        for (NvPopup* p : shown) got.push_back(p->getLocalZOrder());
        EXPECT_EQ(got, c.expected);
        // The list runs bottom to top.
        std::vector<int> listed = zs();
        EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
        // Empties the screen and waits out the hide effects, so that the next case counts from
        // 1026 again.
        screen->hideAllPopup();
        stepSeconds(0.1f);
    }
}

TEST_F(PopupTest, SameSingleTaskIdReplacesTheOpenOne) {
    NvPopup* first = popup("first")->setSingleTaskID(7);
    NvPopup* other = popup("other")->setSingleTaskID(8);
    first->show();
    other->show();
    NvPopup* second = popup("second")->setSingleTaskID(7);
    // Only the open popup with the same ID, 7, is closed; the one with 8 stays, which leaves two
    // in the list with the new one on top.
    second->show();
    EXPECT_FALSE(first->isShowing());
    EXPECT_TRUE(other->isShowing());
    EXPECT_EQ(screen->getPopups().back(), second);
    EXPECT_EQ(screen->getPopups().size(), 2u);
    // By tag, the topmost open one.
    other->setTag(3);
    second->setTag(3);
    EXPECT_EQ(screen->getPopupByTag(3), second);
    // The first popup is already closed, so its tag finds nothing although the object may still
    // exist.
    first->setTag(4);
    EXPECT_EQ(screen->getPopupByTag(4), nullptr);
}

TEST_F(PopupTest, CloudSitsUnderTheTopmostDimmingPopup) {
    NvPopup* lower = popup("lower")->setCloudColor(0x102030);
    // An opacity of 0 means that this popup does not dim, so the cloud passes it by and goes one
    // below the lower popup, at 1025 when that one is at 1026.
    NvPopup* upper = popup("upper")->setCloudOpacity(0);
    lower->show();
    upper->show();
    eng::LayerColor* cloud = screen->getCloud();
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->getLocalZOrder(), lower->getLocalZOrder() - 1);
    EXPECT_TRUE(cloud->isVisible());
    EXPECT_EQ(cloud->getColor(), eng::Color3B(0x10, 0x20, 0x30));
    stepSeconds(0.3f);
    EXPECT_EQ(cloud->getOpacity(), 100);
    lower->hide();
    // Hidden without waiting for an effect, since no dimming popup is left in the list.
    EXPECT_FALSE(cloud->isVisible());  // the open popup does not dim
}

TEST_F(PopupTest, HideBelowStopsDrawingThePopupsUnderIt) {
    // Frames are drawn only through a backend.
    eng::NullRenderBackend backend;
    // The backend is a local object, so it must be taken off the director again before the test
    // returns.
    eng::Director::getInstance()->setRenderBackend(&backend);
    NvPopup* below = popup("below");
    DrawCounter* counter = DrawCounter::create();
    below->addChild(counter);
    below->show();
    NvPopup* above = popup("above")->setHideBelow(true);
    above->show();
    step();
    EXPECT_FALSE(below->getCanDraw());
    // The count need not be zero here, so later frames are compared with this value.
    int drawn = counter->draws;
    step(3);
    EXPECT_EQ(counter->draws, drawn);
    above->hide();
    // Drawing is allowed again as soon as hide is called, while the upper popup is still leaving;
    // three frames then add three draws.
    EXPECT_TRUE(below->getCanDraw());
    step(3);
    EXPECT_EQ(counter->draws, drawn + 3);
    eng::Director::getInstance()->setRenderBackend(nullptr);
}

TEST_F(PopupTest, OutsideTouchDismissesOnlyWhenItBeginsAndEndsOutside) {
    struct Case {
        const char* title;
        eng::Vec2 from, to;
        bool canDismiss;
        bool closes;
    };
    // The popup covers 220..420 by 430..530, so the first point is its centre and the second lies
    // above it. The case with {220, 430} begins exactly on its lower left corner.
    const eng::Vec2 inside{320, 480}, outside{320, 700};
    for (const Case& c :
         {Case{"out-out", outside, outside, true, true}, Case{"out-in", outside, inside, true, false},
          Case{"in-out", inside, outside, true, false}, Case{"out-out undismissable", outside, outside, false, false},
          Case{"bound edge counts as inside", {220, 430}, outside, true, false}}) {
        NvPopup* p = popup("p")->setCanDismiss(c.canDismiss);
        p->show();
        // At the starting scale of 0.7 the width would span only 250..390, and the corner case
        // would begin outside.
        stepSeconds(0.3f);  // the scale-in has ended
        touchBegin(0, c.from);
        touchMove(0, c.to);
        touchEnd(0, c.to);
        step();
        EXPECT_EQ(!p->isShowing(), c.closes) << c.title;
        screen->hideAllPopup();
        stepSeconds(0.1f);
    }
}

TEST_F(PopupTest, OpenPopupIsModal) {
    // The probe fills the whole screen, so the tap would reach it if the popup let it through.
    TouchProbe* beneath = TouchProbe::create("beneath", &log, {0, 0, 640, 960});
    screen->addChild(beneath);
    // Not dismissable, so the tap outside cannot close the popup and every touch must stop at it.
    popup("p")->setCanDismiss(false)->show();
    step();
    tap({320, 900});
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& s) { return s.rfind("beneath", 0) == 0; }));
}

TEST_F(PopupTest, BackKeyClosesOnlyTheTopPopupThenReachesTheScreen) {
    // A full press is a key down followed by a key up, and each one closes at most one popup.
    auto backKey = [&] {
        view->handleKeyEvent(eng::EventKeyboard::KeyCode::KEY_BACK, true);
        view->handleKeyEvent(eng::EventKeyboard::KeyCode::KEY_BACK, false);
    };
    NvPopup* bottom = popup("bottom");
    NvPopup* top = popup("top");
    bottom->show();
    top->show();
    backKey();
    EXPECT_FALSE(top->isShowing());
    EXPECT_TRUE(bottom->isShowing());
    EXPECT_EQ(screen->backCalls, 0);
    backKey();
    EXPECT_FALSE(bottom->isShowing());
    EXPECT_EQ(screen->backCalls, 0);
    backKey();
    EXPECT_EQ(screen->backCalls, 1);

    // A popup that refuses the back key still consumes it, so the screen is not told.
    NvPopup* stubborn = popup("stubborn")->setCanBack(false);
    stubborn->show();
    backKey();
    EXPECT_TRUE(stubborn->isShowing());
    EXPECT_EQ(screen->backCalls, 1);
    // alsoScreen goes on to the screen after the popup.
    EXPECT_TRUE(screen->backPressed(true));
    EXPECT_EQ(screen->backCalls, 2);
}

TEST_F(PopupTest, HideOutsideAScreenNeverRunsOnHideAndStaysAttached) {
    LogPopup* p = popup("p");
    p->show();
    NvTouchGroup* holder = NvTouchGroup::create();
    screen->addChild(holder);
    // Taken off the screen's list but still its child, the popup is then moved under a plain touch
    // group that knows nothing of popups.
    screen->removePopup(p);
    // Holds the popup between the two parents, as removeFromParent may drop the last reference.
    p->retain();
    p->removeFromParent();
    holder->addChild(p);
    p->release();
    log.clear();
    p->hide();
    stepSeconds(0.2f);
    EXPECT_EQ(log, (Log{"p:preHide", "p:hideEffect"}));
    EXPECT_EQ(p->getParent(), holder);
}

TEST_F(PopupTest, StoppingTheScreenHidesEveryPopupAndDropsClicks) {
    NvPopup* a = popup("a");
    NvPopup* b = popup("b");
    a->show();
    b->show();
    step();
    screen->onStop();
    EXPECT_FALSE(a->isShowing());
    EXPECT_FALSE(b->isShowing());
    int runs = 0;
    // A click requested after the stop is dropped rather than kept for later, so the counter stays
    // at 0.
    screen->requestClick([&] { ++runs; });
    stepSeconds(0.1f);
    EXPECT_EQ(runs, 0);
    // No listener while stopped: taps and keys reach nothing.
    TouchProbe* probe = TouchProbe::create("probe", &log, {0, 0, 640, 960});
    screen->addChild(probe);
    log.clear();
    tap({10, 10});
    EXPECT_TRUE(log.empty());
}

}  // namespace
