/*
 * Drives scroll views on a running test screen with simulated touches and checks how far they
 * scroll, which widget keeps the press and what gets drawn. The fixture's helpers put a view at a
 * fixed spot and buttons into its content, so the tests can work with exact screen points.
 * Dragging up raises the offset of a vertical view, dragging left that of a horizontal one, point
 * for point within the range. After touchBegin, touchMove or touchEnd the tests run step() before
 * a check reads the effect. The last tests attach a scroll bar, which becomes the view's listener
 * and both follows the offset and sets it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "NvScreenFixture.h"
#include "TestFrames.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/scene/LayerColor.h"
#include "widgets/NvButton.h"
#include "widgets/NvScale9Sprite.h"
#include "widgets/NvScrollBar.h"
#include "widgets/NvScrollView.h"

namespace {

class ScrollViewTest : public NvScreenFixture {
protected:
    void SetUp() override {
        NvScreenFixture::SetUp();
        stepSeconds(0.5f);
    }
    // A view centred on (320, 480), so its box in the screen is (cx - w/2, 480 - h/2, w, h).
    NvScrollView* view(eng::Size size, float length, bool vertical, eng::Node* parent = nullptr) {
        NvScrollView* v = NvScrollView::create(size, length, vertical);
        v->setPosition(320, 480);
        (parent ? parent : screen)->addChild(v);
        return v;
    }
    // The position is in the content's own space, so the button scrolls along with the view. The
    // handler keeps the clicks pointer, so the counter has to live as long as a press can still
    // reach the button.
    NvButton* button(NvScrollView* v, eng::Vec2 at, int* clicks, float height = 40) {
        NvButton* b = NvButton::create(eng::Size(100, height));
        b->setFastMode(true);
        b->setOnClick([clicks] { ++*clicks; });
        b->setPosition(at);
        v->getContent()->addChild(b);
        return b;
    }
};

// The cases fill these fields by position, so their order matters. length is the content's extent
// along the scroll axis.
struct RangeCase {
    bool vertical;
    eng::Size size;
    float length;
    // max is length minus the view's extent on the axis and stops at 0: 300 - 100 = 200, while 60
    // in a view of 100 gives 0. bounce is a third of the height in the vertical cases, 100 / 3,
    // and a quarter of the width in the horizontal one, 100 / 4 = 25.
    float max, bounce;
};

TEST_F(ScrollViewTest, RangeAndBounceFollowTheAxis) {
    const RangeCase cases[] = {
        {true, {200, 100}, 300, 200, 100 / 3.f},
        {false, {100, 200}, 300, 200, 25},
        {true, {200, 100}, 60, 0, 100 / 3.f},
    };
    for (const RangeCase& c : cases) {
        NvScrollView* v = view(c.size, c.length, c.vertical);
        EXPECT_EQ(v->getMaxOffset(), c.max);
        EXPECT_NEAR(v->getBounce(), c.bounce, 1e-4f);
        // Along the axis the inner size is the given length and is not stretched to the view: the
        // third case stays 60 high in a view 100 high.
        EXPECT_EQ(v->getInnerSize(),
                  c.vertical ? eng::Size(c.size.width, c.length) : eng::Size(c.length, c.size.height));
    }
    NvScrollView* v = view({200, 100}, 300, true);
    v->setOffset(50, false);
    EXPECT_EQ(v->getContent()->getPosition(), eng::Vec2(0, 150))
        << "the content's top-left corner, raised by the offset";
    NvScrollView* h = view({100, 200}, 300, false);
    // Sideways the offset is taken from x instead, and y stays at the view's top, 200.
    h->setOffset(50, false);
    EXPECT_EQ(h->getContent()->getPosition(), eng::Vec2(-50, 200));

    v->getContent()->setContentSize({200, 500});
    // The size was changed on the content node and not through the view, so the view has to be
    // told to measure again: 500 - 100 = 400.
    v->setState(NvScrollView::Measure);
    step();
    EXPECT_EQ(v->getMaxOffset(), 400) << "a state change re-reads the content length on the next frame";
}

TEST_F(ScrollViewTest, AButtonInsideIsCancelledOnceTheDragPassesTheThreshold) {
    NvScrollView* v = view({200, 100}, 300, true);
    int clicks = 0;
    // Centred on (320, 480) on screen while the offset is 0, and tall enough that the finger stays on it.
    button(v, {100, 250}, &clicks, 200);

    touchBegin(0, {320, 480});
    step();
    touchMove(0, {320, 490});
    step();
    EXPECT_FLOAT_EQ(v->getCurrentOffset(), 10) << "the view follows the finger from the first move";
    // 65 points of travel are past the threshold; the 40 used at the end of the test are within
    // it. By now the button has risen to 445 to 645, so the finger is still on it and only the
    // drag can have cost the click.
    touchMove(0, {320, 545});
    step();
    EXPECT_FLOAT_EQ(v->getCurrentOffset(), 65);
    touchEnd(0, {320, 545});
    step(120);
    EXPECT_EQ(clicks, 0) << "past the drag threshold the press was cancelled";

    // Brings the button back under (320, 480) for the taps that follow.
    v->setOffset(0, false);
    tap({320, 480});
    EXPECT_EQ(clicks, 1) << "a tap without travel still clicks";
    touchBegin(0, {320, 480});
    step();
    touchMove(0, {320, 520});
    step();
    touchEnd(0, {320, 520});
    step();
    EXPECT_EQ(clicks, 2) << "travel within the threshold keeps the press";
}

TEST_F(ScrollViewTest, PreferContentLeavesTheTouchToTheChild) {
    NvScrollView* v = view({200, 100}, 300, true);
    v->setPreferContent(true);
    int clicks = 0;
    button(v, {100, 250}, &clicks, 200);
    touchBegin(0, {320, 480});
    step();
    // 80 points are more than the 65 that cancelled the press in the test above. As the offset
    // stays 0, the button still covers y 380 to 580, so the release at 560 lands on it and clicks.
    touchMove(0, {320, 560});
    step();
    EXPECT_EQ(v->getCurrentOffset(), 0) << "the child keeps the gesture";
    touchEnd(0, {320, 560});
    step();
    EXPECT_EQ(clicks, 1);
    // The button is 100 wide around x 320 and so begins at 270, while the view begins at 220.
    touchBegin(0, {230, 480});  // beside the button: the view scrolls as usual
    step();
    touchMove(0, {230, 520});
    step();
    EXPECT_FLOAT_EQ(v->getCurrentOffset(), 40);
    touchEnd(0, {230, 520});
}

TEST_F(ScrollViewTest, NestedViewsOfTheOtherOrientationShareTheGesture) {
    NvScrollView* outer = view({300, 300}, 900, true);  // box x 170-470, y 330-630
    NvScrollView* inner = NvScrollView::create({300, 100}, 900, false);
    // The outer content's top, y 900, sits at 630 on screen, so y 850 is 50 below it. The inner
    // view fills y 530 to 630, flush with the outer view's upper edge.
    inner->setPosition(150, 850);  // at (320, 580) on screen
    outer->getContent()->addChild(inner);
    step();

    // Mostly sideways: the inner view keeps it, the outer one never moves.
    touchBegin(0, {320, 580});
    step();
    // The outer view is checked after each move, so even a brief scroll would show. From 320 to
    // 200 the finger goes 120 left and only 5 up, hence the inner offset of 120.
    for (eng::Vec2 p : {eng::Vec2(300, 582), eng::Vec2(260, 584), eng::Vec2(200, 585)}) {
        touchMove(0, p);
        step();
        EXPECT_EQ(outer->getCurrentOffset(), 0);
    }
    EXPECT_FLOAT_EQ(inner->getCurrentOffset(), 120);
    touchEnd(0, {200, 585});
    step(200);
    EXPECT_EQ(outer->getCurrentOffset(), 0);
    // The last check expects the inner view to end at 0, so the second gesture has to start from
    // there.
    inner->setOffset(0, false);

    // Mostly up: the inner touch is cancelled and the outer view scrolls.
    touchBegin(0, {320, 580});
    step();
    touchMove(0, {322, 600});
    step();
    EXPECT_EQ(outer->getCurrentOffset(), 0) << "nothing decided within the threshold";
    // 60 points up here and 120 at the next move settle the gesture for the outer view. Its offset
    // counts from where the finger went down, not from where it took over: 700 - 580 = 120.
    touchMove(0, {324, 640});
    step();
    touchMove(0, {325, 700});
    step();
    EXPECT_FLOAT_EQ(outer->getCurrentOffset(), 120);
    touchEnd(0, {325, 700});
    step(200);
    EXPECT_EQ(inner->getCurrentOffset(), 0) << "the cancelled inner view springs back";
    EXPECT_GT(outer->getCurrentOffset(), 120) << "the outer view coasts on";
}

TEST_F(ScrollViewTest, ATouchElsewhereLeavesACoastingViewAlone) {
    // 3000 points of content leave 2900 to scroll, so the view is still far from its end when the
    // tap comes.
    NvScrollView* v = view({200, 100}, 3000, true);
    touchBegin(0, {320, 460});
    step();
    touchMove(0, {320, 500});
    step();
    touchEnd(0, {320, 500});
    step(5);
    const float coasting = v->getCurrentOffset();
    // On a view that had already stopped, the comparison after the tap would mean nothing, so the
    // test ends here in that case.
    ASSERT_FALSE(v->isStopped());
    // The point is above the view's upper edge at 530. No step() stands between the tap and the
    // check: tap() runs frames itself, and the view has to keep moving in them.
    tap({320, 800});
    EXPECT_GT(v->getCurrentOffset(), coasting);
    EXPECT_FALSE(v->isDrag());
    step(200);
    EXPECT_TRUE(v->isStopped());
}

TEST_F(ScrollViewTest, ClippedContentOutsideTheViewTakesNoTouch) {
    // Both rounds use the same layout, so clipping is the only difference. The content reaches 200
    // points below the view's lower edge, down to y 230, which puts the button's y 50 at 280.
    for (bool clipable : {false, true}) {
        NvScrollView* v = view({200, 100}, 300, true);
        v->setClipable(clipable);
        int clicks = 0;
        button(v, {100, 50}, &clicks);  // drawn at (320, 280), below the view
        tap({320, 280});
        EXPECT_EQ(clicks, clipable ? 0 : 1) << "clipable " << clipable;
        // The next round places its view on the same spot, so this one has to go first.
        v->removeFromParent();
        stepSeconds(0.3f);
    }
}

TEST_F(ScrollViewTest, ClippingDrawsOnlyInsideTheView) {
    eng::OffscreenRenderBackend backend(640, 960);
    // The backend is a local variable, so it is detached again at the end of the test. The checks
    // in between are EXPECTs, and one that fails does not skip that.
    director->setRenderBackend(&backend);
    NvScrollView* v = view({200, 100}, 300, true);
    // The layer fills the whole content, y 230 to 530 on screen, so the point at y 400 is content
    // below the view's lower edge at 430.
    v->getContent()->addChild(eng::LayerColor::create({255, 0, 0, 255}, 200, 300));
    // Pixel rows count from the top and screen y from the bottom: y 400 is row 559.
    auto red = [&](int x, int y) { return backend.getPixel(x, 960 - 1 - y).r > 200; };
    step();
    EXPECT_TRUE(red(320, 400)) << "without clipping the content shows below the view";
    v->setClipable(true);
    step();
    EXPECT_TRUE(red(320, 480));
    EXPECT_FALSE(red(320, 400));
    EXPECT_FALSE(red(320, 560));
    director->setRenderBackend(nullptr);
}

TEST_F(ScrollViewTest, ScrollBarFollowsTheViewAndDrivesIt) {
    TestFrames frames;
    frames.add("test_thumb.png", 10, 8);
    NvScrollView* v = view({200, 100}, 80, true);  // fits
    NvScale9Sprite* thumb = NvScale9Sprite::create("test_thumb.png", {10, 8});
    // The track is 90 long in the bar's own space. Turned and centred on y 480 it runs from 525
    // down to 435, so the track x of a touch is 525 minus its screen y. Its centre at x 425 is
    // just outside the view, which ends at 420.
    NvScrollBar* bar = NvScrollBar::create("", {90, 8}, thumb, 0);
    bar->setRotation(90);  // runs down the view's right edge, top first
    bar->setPosition(425, 480);
    screen->addChild(bar);
    v->setScrollBar(bar);
    EXPECT_FALSE(bar->isEnable());
    EXPECT_FALSE(bar->isVisible());

    v->setInnerSize(300);
    EXPECT_TRUE(bar->isEnable()) << "content that no longer fits makes the bar touchable";
    // 90 * 100 / 300 = 30. The thumb's centre then runs from half its width, 15, to 90 - 15 = 75,
    // a travel of 60.
    EXPECT_FLOAT_EQ(thumb->getContentSize().width, 30) << "100 of 300 points in view";
    EXPECT_FLOAT_EQ(bar->getThumbMinX(), 15);
    EXPECT_FLOAT_EQ(bar->getThumbMaxX(), 75);
    touchBegin(0, {320, 480});
    step();
    EXPECT_TRUE(bar->isVisible()) << "shows on the next press";
    touchMove(0, {320, 580});
    step();
    EXPECT_FLOAT_EQ(thumb->getPositionX(), 15 + 60 * 0.5f) << "offset 100 of 200";
    touchEnd(0, {320, 580});
    step(200);
    EXPECT_FALSE(bar->isVisible()) << "fades out after the gesture";

    // A hidden bar takes no touch; one that cannot fade stays up once shown.
    bar->setCanFade(false);
    tap({320, 480});
    ASSERT_TRUE(bar->isVisible());
    v->setOffset(0, false);
    touchBegin(0, {425, 480});  // the bar's middle: the thumb jumps there
    step();
    EXPECT_NEAR(v->getCurrentOffset(), 100, 1e-3f);
    // Track x is 525 - 455 = 70, which is 55 of the 60 points of travel, so the offset is 55 / 60
    // * 200, about 183.3.
    touchMove(0, {425, 455});
    step();
    EXPECT_NEAR(thumb->getPositionX(), 70, 1e-3f);
    EXPECT_NEAR(v->getCurrentOffset(), (70 - 15) / 60.f * 200, 1e-3f);
    // This would be track x 225, far beyond 75, so the thumb's limit decides the offset and not
    // the finger.
    touchMove(0, {425, 300});
    step();
    EXPECT_FLOAT_EQ(v->getCurrentOffset(), 200) << "the thumb stops at its end";
    touchEnd(0, {425, 300});
    // After 100 frames the offset must still be at the end, with no spring or coasting having
    // moved it.
    step(100);
    EXPECT_FALSE(bar->isDragging());
    EXPECT_EQ(v->getCurrentOffset(), 200);
}

TEST_F(ScrollViewTest, AListenerSetBeforeTheBarHearsThroughIt) {
    struct Counts : NvScrollListener {
        void onScrollChanged(bool) override { ++scrolls; }
        void onPress() override { ++presses; }
        void onRelease(bool) override { ++releases; }
        int scrolls = 0, presses = 0, releases = 0;
    } counts;
    NvScrollView* v = view({200, 100}, 300, true);
    v->setListener(&counts);
    NvScrollBar* bar = NvScrollBar::create("", {90, 8}, nullptr, 0);
    screen->addChild(bar);
    // Makes the bar the view's listener and hands the earlier one on to it, so a call goes from
    // the view to the bar and then to counts.
    v->setScrollBar(bar);
    EXPECT_EQ(v->getListener(), bar);
    EXPECT_EQ(bar->getListener(), &counts);
    touchBegin(0, {320, 480});
    step();
    touchMove(0, {320, 500});
    step();
    touchEnd(0, {320, 500});
    step(60);
    // One gesture is one press and one release, however many scroll calls it causes in between.
    EXPECT_EQ(counts.presses, 1);
    EXPECT_EQ(counts.releases, 1);
    EXPECT_GT(counts.scrolls, 1);

    v->detectClip(true);
    EXPECT_TRUE(v->getClipable());
    // 101 points in a view of 100 are only 1 too many, so detectClip() switches off the clipping
    // it turned on before, and getCanOut() is false as well.
    v->setInnerSize(101);
    v->detectClip(true);
    EXPECT_FALSE(v->getClipable()) << "a content within 2 points of the view needs no clipping";
    EXPECT_FALSE(v->getCanOut());
}

}  // namespace
