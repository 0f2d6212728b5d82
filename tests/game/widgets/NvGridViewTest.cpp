/*
 * Checks a scrolling grid that builds nodes just for the rows in view and gets them from an
 * adapter. Each test puts a grid on the screen through one helper, then scrolls it or changes its
 * settings and compares columns, offsets and nodes with figures worked out beforehand. A node's
 * name holds the index of the item it shows, which is how the tests tell nodes apart. Layout
 * settings get a step before the resulting layout is read, while the effect of setOffset is
 * checked at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "GridAdapters.h"
#include "NvScreenFixture.h"
#include "widgets/NvGridView.h"

namespace {

class GridViewTest : public NvScreenFixture {
protected:
    void SetUp() override {
        NvScreenFixture::SetUp();
        stepSeconds(0.5f);
    }
    // The step after addChild lays the grid out, so callers find columns and nodes ready on
    // return. The adapter stays the caller's and has to live as long as the grid is stepped.
    NvGridView* grid(NvGridAdapter* adapter, eng::Size size) {
        NvGridView* g = NvGridView::create(adapter, size);
        g->setPosition(320, 480);
        screen->addChild(g);
        step();
        return g;
    }
    // Every node in use shows a distinct item of a row in view, in its cell.
    void expectCellsMatchItems(NvGridView* g, TestItems& items) {
        std::set<std::string> seen;
        for (const auto& node : g->getContents()) {
            // With three columns, index 7 gives row 2 and column 1.
            int index = std::stoi(node->getName());
            int row = index / g->getColumns(), column = index % g->getColumns();
            EXPECT_EQ(node->getTag(), row);
            EXPECT_TRUE(g->isShowing(row)) << index;
            // Positions are cell centres, hence the half step: with a start of 10 and a step of
            // 100, column 1 is centred at 160.
            EXPECT_FLOAT_EQ(node->getPositionX(), g->getStartAcross() + (column + 0.5f) * g->getStepAcross()) << index;
            // Rows count down from the top while y grows upward, so the centre is subtracted from
            // the inner height. With rows of 100 and a gap of 10, row 2 is centred 270 below the
            // top.
            float centre = row * (items.height + g->getGapAlong()) + items.height / 2;
            EXPECT_FLOAT_EQ(node->getPositionY(), g->getInnerSize().height - centre) << index;
            EXPECT_TRUE(seen.insert(node->getName()).second) << "item " << index << " shown twice";
        }
    }
};

// One set-up and the layout expected from it: step is the distance between the centres of
// neighbouring columns, start the left edge of the first cell, and groups the number of rows.
struct MeasureCase {
    const char* what;
    float viewWidth, padding, gap, itemWidth;
    bool fill, centerItem;
    int items;
    int columns;
    float step, start;
    int groups;
};

TEST_F(GridViewTest, ColumnsStepAndStartWithAndWithoutFillSpace) {
    // In the first case three cells of 90 leave 50 of the 320, shared as four gaps of 12.5, so the
    // step is 102.5 and the start (320 - 307.5) / 2 = 6.25. Without fill the gap stays 10, and
    // three steps of 100 leave 10 on either side. Two centred items take 205, which puts the start
    // at 57.5. Side padding of 10 shifts 6.25 to 16.25.
    const MeasureCase cases[] = {
        {"fill space", 320, 0, 10, 90, true, false, 7, 3, 102.5f, 6.25f, 3},
        {"no fill space", 320, 0, 10, 90, false, false, 7, 3, 100, 10, 3},
        {"one column always spreads", 150, 0, 10, 90, false, false, 4, 1, 120, 15, 4},
        {"a single partial row centred", 320, 0, 10, 90, true, true, 2, 3, 102.5f, 57.5f, 1},
        {"side padding", 340, 10, 10, 90, true, false, 9, 3, 102.5f, 16.25f, 3},
        {"cell wider than the view", 100, 0, 10, 500, true, false, 3, 1, 90, 5, 3},
        {"no items", 320, 0, 10, 90, true, false, 0, 0, 0, 0, 0},
    };
    for (const MeasureCase& c : cases) {
        TestItems items(c.items, c.itemWidth, 100);
        NvGridView* g = grid(&items, {c.viewWidth, 400});
        g->setItemPad(c.gap, 5)
            ->setPadding(0, c.padding, 0, c.padding)
            ->setFillSpace(c.fill)
            ->setCenterItem(c.centerItem);
        step();
        EXPECT_EQ(g->getColumns(), c.columns) << c.what;
        EXPECT_EQ(g->getGroups(), c.groups) << c.what;
        // The step and start are not compared when there are no items, so the zeros in that table
        // row just fill the fields.
        if (c.items == 0) {
            EXPECT_EQ(g->getInnerSize().height, 0) << c.what;
            EXPECT_TRUE(g->getContents().empty());
        } else {
            EXPECT_FLOAT_EQ(g->getStepAcross(), c.step) << c.what;
            EXPECT_FLOAT_EQ(g->getStartAcross(), c.start) << c.what;
            EXPECT_EQ(g->getInnerSize().height, (c.groups - 1) * 5 + c.groups * 100) << c.what;
        }
        // The grid leaves the screen before its adapter goes out of scope, because the next pass
        // steps the screen again.
        g->removeFromParent();
    }
}

TEST_F(GridViewTest, ScrollingTwoHundredItemsReusesAFewNodes) {
    TestItems items(200, 90, 100);
    NvGridView* g = grid(&items, {320, 400});
    g->setItemPad(10, 10);
    step();
    // 200 items in threes make 66 full rows and a last one of two.
    ASSERT_EQ(g->getGroups(), 67);
    // Both bounds lie just outside the rows in view. Row 3 begins at 330, inside the window, and
    // row 4 at 440, below it.
    EXPECT_EQ(g->getItemFrom(), -1);
    EXPECT_EQ(g->getItemTo(), 4) << "rows 0-3 reach into a 400-point window";
    EXPECT_EQ(g->getContents().size(), 12u);
    // 37 does not divide the row pitch of 110, so the stops cut the rows at many different places.
    for (float offset = 0; offset <= g->getMaxOffset(); offset += 37) {
        g->setOffset(offset, false);
        expectCellsMatchItems(g, items);
    }
    g->setOffset(g->getMaxOffset(), false);
    expectCellsMatchItems(g, items);
    EXPECT_EQ(g->getItemTo(), 67) << "the last row is in view";
    // Five rows show when the window clips both ends: at offset 99 it still holds the last point
    // of row 0 and reaches 499, past the start of row 4 at 440.
    EXPECT_LE(items.created, 15) << "at most five rows of three are ever in view";
    EXPECT_EQ(static_cast<int>(g->getContents().size() + g->getPoolSize()), items.created) << "no node lost";
    // Pooled nodes stay children of the content node, so the child count matches the nodes made,
    // not the nodes shown.
    EXPECT_EQ(static_cast<int>(g->getContent()->getChildrenCount()), items.created);
    EXPECT_GT(items.shownKept, 0);

    const int before = items.created;
    g->setOffset(0, false);
    for (int i = 0; i < 6; ++i) {  // flings down the list by touch
        touchBegin(0, {320, 300});
        for (int y = 300; y <= 600; y += 60) {
            touchMove(0, {320, static_cast<float>(y)});
            step();
        }
        touchEnd(0, {320, 600});
        step(30);
    }
    step(300);
    EXPECT_GT(g->getCurrentOffset(), 2000);
    EXPECT_EQ(items.created, before) << "warmed up, scrolling makes no node";
    expectCellsMatchItems(g, items);

    g->setReuse(false);
    g->setState(NvScrollView::DestroyItems);
    step();
    EXPECT_EQ(g->getPoolSize(), 0u);
    EXPECT_EQ(g->getContent()->getChildrenCount(), g->getContents().size());
}

TEST_F(GridViewTest, NullViewsFromTheAdapterLeaveHoles) {
    TestItems items(60, 90, 100);
    // Items 0, 3, 6 and so on get no view. The final check keeps an empty grid from passing the
    // name loop unnoticed.
    items.holeEvery = 3;
    NvGridView* g = grid(&items, {320, 400});
    for (float offset = 0; offset <= g->getMaxOffset(); offset += 50) g->setOffset(offset, false);
    for (const auto& node : g->getContents()) EXPECT_NE(std::stoi(node->getName()) % 3, 0);
    EXPECT_FALSE(g->getContents().empty());
}

TEST_F(GridViewTest, PagedGridSnapsToPages) {
    TestItems items(30, 90, 100);  // 10 rows of 3, 2 rows a page: 5 pages of 400
    NvGridView* g = grid(&items, {300, 400});
    g->setSegment(2);
    step();
    ASSERT_TRUE(g->isSegment());
    EXPECT_EQ(g->getPageCount(), 5);
    EXPECT_EQ(g->getPageLength(), 400);
    // A page of 400 holds two rows of 100, and the remaining 200 is split into three equal gaps:
    // above, between and below.
    EXPECT_FLOAT_EQ(g->getGapAlong(), 200 / 3.f);
    EXPECT_EQ(g->getInnerSize().height, 2000);
    for (const auto& node : g->getContents()) {
        int row = node->getTag();
        // The integer division row / 2 gives the page. Row 3 is the second row of page 1, so its
        // centre is 400 + 133.3 + 100 + 50 = 683.3.
        float centre = (row / 2) * 400 + (row % 2 + 1) * 200 / 3.f + (row % 2) * 100 + 50;
        EXPECT_NEAR(node->getPositionY(), 2000 - centre, 1e-3f) << "row " << row;
    }

    // Released at 590 with no fling: 190 past page 1's centre, under half a page, so back to 400.
    g->setOffset(590, false);
    g->onDown();
    g->onUp(false);
    step(120);
    EXPECT_EQ(g->getCurrentOffset(), 400);
    EXPECT_EQ(g->getCurrentPage(), 1);

    // A fast drag moves one page from the page at the press, even lifted past the next page's middle.
    struct Fling {
        float travel;
        int page;
    };
    // The cases are chained, each starting on the page where the one before came to rest: 1 to 2,
    // 2 to 3, then back to 2.
    for (Fling f : {Fling{150, 2}, Fling{500, 3}, Fling{-150, 2}}) {
        const int from = g->getCurrentPage();
        touchBegin(0, {320, 480});
        step();
        for (int i = 1; i <= 5; ++i) {
            touchMove(0, {320, 480 + f.travel * i / 5});
            step();
        }
        touchEnd(0, {320, 480 + f.travel});
        step(120);
        EXPECT_EQ(g->getCurrentPage(), f.page) << "from page " << from << " with travel " << f.travel;
        EXPECT_EQ(g->getCurrentOffset(), f.page * 400);
    }

    g->scrollToPage(99, false);
    EXPECT_EQ(g->getCurrentOffset(), 1600) << "clamped to the last page";
    // Read as a row, 4 would be on page 2 at offset 800; read as an item it is in row 1.
    g->scrollToGroup(4, false);
    EXPECT_EQ(g->getCurrentOffset(), 0) << "paged: item 4 is on page 0";
}

TEST_F(GridViewTest, ScrollToGroupCentresTheRow) {
    TestItems items(30, 90, 100);
    NvGridView* g = grid(&items, {320, 400});
    g->setItemPad(10, 10);
    g->scrollToGroup(5, false);
    // No step runs after setItemPad, so scrollToGroup has to reckon with the new gap itself. Row 5
    // starts at 550, its middle is 50 further, and half the window comes off, which gives 400.
    EXPECT_FLOAT_EQ(g->getCurrentOffset(), 5 * 110 + 50 - 200);
    // The same sum for row 0 gives -150, below the smallest offset.
    g->scrollToGroup(0, true);
    step(200);
    EXPECT_EQ(g->getCurrentOffset(), 0) << "clamped at the start";
}

TEST_F(GridViewTest, UpdateItemAtOffersTheNodeAgain) {
    TestItems items(30, 90, 100);
    NvGridView* g = grid(&items, {320, 400});
    eng::Node* node = nullptr;
    for (const auto& n : g->getContents())
        if (n->getName() == "4") node = n.get();
    ASSERT_NE(node, nullptr);
    // A spoiled name shows whether the adapter was asked again, since the node itself must stay
    // the same object.
    node->setName("stale");
    g->updateItemAt(4);
    EXPECT_EQ(node->getName(), "4") << "the adapter filled in the same node";
    g->updateItemAt(29);  // not in view: nothing
    g->updateItemAt(-1);
}

}  // namespace
