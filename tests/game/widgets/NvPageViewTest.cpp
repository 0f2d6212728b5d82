/*
 * Checks a paged scroll view together with the dot and tab indicators attached to it. An adapter
 * supplies the pages, the view builds those in its window, and scrolling is reported to an
 * indicator as page count, scroll and page changes. Tabs work in both directions: a tap moves the
 * pages, moving the pages shifts the focus, and the reports are passed on to a further indicator.
 * Sizes and positions settle as frames are stepped, so the checks follow a step() or a longer
 * wait.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GridAdapters.h"
#include "NvScreenFixture.h"
#include "TestFrames.h"
#include "widgets/NvButton.h"
#include "widgets/NvCircleIndicator.h"
#include "widgets/NvIndicator.h"
#include "widgets/NvPageView.h"
#include "widgets/NvSprite.h"

namespace {

// A tab that remembers what focus told it.
class Tab : public NvButton, public NvIndicatorImpl {
public:
    // The autorelease gives up the creator's reference, so a tab lives on only through the strip
    // that it is added to.
    static Tab* create(eng::Size size) {
        auto* tab = new Tab();
        tab->init();
        tab->autorelease();
        tab->setContentSize(size);
        return tab;
    }
    void onFocus(bool isFocused, int distance) override {
        focused = isFocused;
        lastDistance = distance;
    }
    bool focused = false;
    int lastDistance = 0;
};

class Reports : public NvPageIndicator {
public:
    void onPageChanged(int page) override { pages.push_back(page); }
    void onPageScrollChanged(int, float) override { ++scrolls; }
    void onPageCountChanged(int count) override { counts.push_back(count); }
    std::vector<int> pages, counts;
    int scrolls = 0;
};

class PageViewTest : public NvScreenFixture {
protected:
    void SetUp() override {
        NvScreenFixture::SetUp();
        stepSeconds(0.5f);
        frames.add("test_dot.png", 10, 10);
    }
    NvPageView* pages(NvPageAdapter* adapter, eng::Size size = {100, 100}) {
        NvPageView* view = NvPageView::create(adapter, size);
        view->setPosition(320, 480);
        screen->addChild(view);
        // One frame lets the view measure itself and build its first page before a case looks at
        // it.
        step();
        return view;
    }
    TestFrames frames;
};

TEST_F(PageViewTest, NoPagesIgnoresScrollToPage) {
    TestPages adapter(0);
    NvPageView* view = pages(&adapter);
    Reports reports;
    view->setIndicator(&reports);
    view->scrollToPage(3, true);
    step(10);
    EXPECT_EQ(view->getCurrentOffset(), 0);
    // With no pages there is no valid index to clamp to, so the request has to be dropped without
    // a report, not turned into page 0.
    EXPECT_TRUE(reports.pages.empty());
    EXPECT_TRUE(view->getContents().empty());
}

TEST_F(PageViewTest, PagesAreBuiltInViewPooledAndSnapped) {
    TestPages adapter(20);
    NvPageView* view = pages(&adapter);
    ASSERT_EQ(view->getPageCount(), 20);
    ASSERT_EQ(view->getContents().size(), 1u);
    EXPECT_EQ(view->getItemAt(0)->getPosition(), eng::Vec2(50, 50));
    // Steps of 30 are smaller than a page of 100, so the scroll passes through each page in turn,
    // as a slow drag would. With a maximum of 1900 the last offset is 1890, where pages 18 and 19
    // are in the window and page 0 has long left it.
    for (float offset = 0; offset <= view->getMaxOffset(); offset += 30) view->setOffset(offset, false);
    EXPECT_EQ(view->getItemAt(19)->getPosition(), eng::Vec2(1950, 50));
    EXPECT_EQ(view->getItemAt(0), nullptr);
    // A window of 100 overlaps two pages at most, and a page that leaves is handed back for the
    // next one. Without that reuse, 20 pages would have been created.
    EXPECT_LE(adapter.created, 2) << "two pages at most share the window";

    view->setOffset(0, false);
    touchBegin(0, {320, 480});
    step();
    // The finger moves 60 to the left in three frames, which gives the release a speed. The second
    // of frames that follows lets the view come to rest exactly on page 1 at offset 100.
    for (float x : {300.f, 280.f, 260.f}) {
        touchMove(0, {x, 480});
        step();
    }
    touchEnd(0, {260, 480});
    step(60);
    EXPECT_EQ(view->getCurrentIndex(), 1) << "a fling turns one page";
    EXPECT_EQ(view->getCurrentOffset(), 100);

    view->scrollToPage(-4, false);
    EXPECT_EQ(view->getCurrentOffset(), 0) << "clamped to the first page";
    touchBegin(0, {320, 480});
    step();
    // Dragging to the right on the first page asks for a negative offset, which is held at 0 while
    // the finger is still down.
    touchMove(0, {400, 480});
    step();
    EXPECT_EQ(view->getCurrentOffset(), 0) << "never pulled past its ends";
    touchEnd(0, {400, 480});
    step(60);

    adapter.reusable = false;
    // The count is taken just before the jump, so pages made earlier in the case do not matter.
    const int before = adapter.created;
    view->scrollToPage(5, false);
    EXPECT_EQ(adapter.created, before + 1) << "refused reuse makes a new page";
    adapter.holeAt = 7;
    view->scrollToPage(7, false);
    EXPECT_EQ(view->getItemAt(7), nullptr) << "a null page leaves the view empty there";
}

TEST_F(PageViewTest, CircleDotsAndTheSelectedDotFollowTheScroll) {
    TestPages adapter(4);
    NvPageView* view = pages(&adapter);
    NvCircleIndicator* dots = NvCircleIndicator::create("test_dot.png", "test_dot.png");
    screen->addChild(dots);
    EXPECT_FLOAT_EQ(dots->getSpace(), 15) << "one and a half dots";
    view->setIndicator(dots);
    // The view was first measured in pages(), before the dots were attached. Sending it back to
    // the measuring state lets the next frame deal with the new indicator before the dots are
    // counted.
    view->setState(NvScrollView::Measure);
    step();
    ASSERT_EQ(dots->getDots().size(), 4u);
    // Four dots spaced 15 apart and centred on 0 lie at (i - 1.5) x 15.
    const float expected[] = {-22.5f, -7.5f, 7.5f, 22.5f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(dots->getDots()[i]->getPositionX(), expected[i]);
    EXPECT_FLOAT_EQ(dots->getSelectedDot()->getPositionX(), -22.5f);

    struct Case {
        float offset, rounded, x;
    };
    // Offset 150 is page 1.5. Unrounded, the selected dot lies at -22.5 + 1.5 x 15 = 0, between
    // two dots. Rounded, it sits on a dot: exactly halfway still counts as page 1 at -7.5, and 155
    // already as page 2 at 7.5.
    for (Case c : {Case{150, 0, 0}, Case{150, 1, -7.5f}, Case{155, 1, 7.5f}, Case{300, 0, 22.5f}}) {
        dots->setRounded(c.rounded);
        view->setOffset(c.offset, false);
        EXPECT_FLOAT_EQ(dots->getSelectedDot()->getPositionX(), c.x)
            << "offset " << c.offset << " rounded " << c.rounded;
    }
    EXPECT_EQ(view->getCurrentIndex(), 3);
    // A negative count is treated as no pages and clears the existing dots.
    dots->onPageCountChanged(-5);
    EXPECT_TRUE(dots->getDots().empty());
}

TEST_F(PageViewTest, TabsShareTheWidthAndDriveThePageView) {
    TestPages adapter(3);
    NvPageView* view = pages(&adapter);
    NvIndicator* tabs = NvIndicator::create({300, 50}, nullptr);
    tabs->setPosition(320, 700);
    screen->addChild(tabs);
    std::vector<Tab*> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(Tab::create({40, 40}));
        // An index of -1 appends, so the tab order matches the order of the list.
        tabs->addItem(items.back(), -1);
    }
    tabs->setPadding(10, 5, 10)->setAutoFill(true);
    tabs->setNvPageView(view);
    Reports reports;
    tabs->setIndicator(&reports);
    step();
    // The width of 300 less 10 at each end and two gaps of 5 leaves 270, so a tab gets 90 in place
    // of its own 40. The centres are 10 + 45 = 55, then 95 further each time.
    const float centres[] = {55, 150, 245};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i]->getContentSize(), eng::Size(90, 50));
        EXPECT_FLOAT_EQ(tabs->getPositionOf(i).x, centres[i]);
        EXPECT_FLOAT_EQ(tabs->getPositionOf(i).y, 25);
    }

    // The strip is 300 wide and centred on 320, so its left edge is at 170 on the screen.
    tap({170 + 245, 700});  // the third tab
    stepSeconds(0.5f);
    EXPECT_EQ(tabs->getFocusedIndex(), 2);
    EXPECT_TRUE(items[2]->focused);
    EXPECT_FALSE(items[0]->focused);
    // The distance counts tabs from the focused one: tab 0 is two away from tab 2.
    EXPECT_EQ(items[0]->lastDistance, 2);
    EXPECT_EQ(view->getCurrentOffset(), 200) << "the page view glided to the tab's page";
    EXPECT_EQ(view->getCurrentIndex(), 2);

    view->scrollToPage(1, true);
    step(60);
    EXPECT_EQ(tabs->getFocusedIndex(), 1) << "the tabs follow the pages";
    EXPECT_EQ(reports.pages.back(), 1) << "and pass the reports on";
    EXPECT_GT(reports.scrolls, 0);

    tabs->setFocusIndex(7, true);
    EXPECT_EQ(tabs->getFocusedIndex(), 1) << "out of range is ignored";
    // The focused tab is 1, yet removing tab 0 clears the focus at once instead of shifting it to
    // the new index. The item count is read only after a frame.
    tabs->removeItem(0);
    EXPECT_EQ(tabs->getFocusedIndex(), -1);
    step();
    EXPECT_EQ(tabs->getItemCount(), 2);
    tabs->clearItem();
    step();
    EXPECT_EQ(tabs->getItemCount(), 0);
}

TEST_F(PageViewTest, WideTabsScrollToKeepTheFocusCentred) {
    NvIndicator* tabs = NvIndicator::create({300, 50}, nullptr);
    tabs->setPosition(320, 700);
    screen->addChild(tabs);
    for (int i = 0; i < 6; ++i) tabs->addItem(Tab::create({40, 40}), -1);
    tabs->setItemWidth(100)->setPadding(0, 0, 0);
    step();
    EXPECT_EQ(tabs->getContentLength(), 600);
    EXPECT_EQ(tabs->getMaxOffset(), 300);
    // Tab 3 has its centre at 350, and putting that in the middle of the 300 wide strip needs an
    // offset of 200. Tab 5 at 550 would need 400, which is more than the maximum of 600 - 300.
    tabs->setFocusIndex(3, false);
    step(120);
    EXPECT_EQ(tabs->getCurrentOffset(), 350 - 150);
    tabs->setFocusIndex(5, false);
    step(120);
    EXPECT_EQ(tabs->getCurrentOffset(), 300) << "clamped at the end";
}

}  // namespace
