/*
 * Drives the widget gallery without a window: each test gets a freshly created scene drawn into a
 * 640 by 960 memory buffer, sends it synthetic touches and reads back widget state or pixels. The
 * fixture builds the scene through the director and takes the screen from its own manager.
 * Gestures and animations move on through step(), so each test runs enough frames after a gesture
 * for the motion to finish before checking where it came to rest. Screenshots are saved on the
 * way, and only the saving is checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "HeadlessDirector.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"
#include "eng/render/FontAliases.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/scene/Scene.h"
#include "gallery/GalleryScreen.h"
#include "net/SuperManager.h"
#include "widgets/NvCircleIndicator.h"
#include "widgets/NvGridView.h"
#include "widgets/NvIndicator.h"
#include "widgets/NvLabelHtml.h"
#include "widgets/NvPageView.h"
#include "widgets/NvScrollBar.h"
#include "widgets/NvSprite.h"

namespace {

// The gallery as the running screen, drawn offscreen and driven with the mouse's touches.
class GalleryScreenTest : public HeadlessDirector {
protected:
    void SetUp() override {
        HeadlessDirector::SetUp();
        // The design scale and the clock are static, so values left by an earlier test would
        // otherwise carry over into this scene.
        entry::_scale = 1.f;
        entry::_currentTime = 0.f;
        eng::FileUtils::getInstance()->addSearchPath(BRK_ASSETS_DIR, true);
        eng::FontAliases::getInstance()->loadFile(std::string(BRK_ASSETS_DIR) + "/fonts.json");
        // The search path, the font aliases and the backend are all in place before the scene is
        // created, so that its widgets are built with them.
        director->setRenderBackend(&backend);
        director->replaceScene(GalleryScreen::createScene());
        // An unchecked cast: it relies on createScene() having made the gallery the manager's
        // current screen.
        gallery = static_cast<GalleryScreen*>(manager.getScreen());
        step(30);  // past the start-up click block
    }
    void TearDown() override {
        // The backend is a member of this fixture, so the director has to let go of its address
        // before the fixture is destroyed.
        director->setRenderBackend(nullptr);
        HeadlessDirector::TearDown();
    }
    // Down, a move per frame to `to` in `moves` steps, up.
    void drag(eng::Vec2 from, eng::Vec2 to, int moves) {
        // The number of moves sets the speed, since each move gets one frame. For example, 280
        // units in 6 moves is about 47 units a frame, which counts as a fling, while 60 units in
        // 10 moves is a slow drag of 6 a frame.
        touchBegin(0, from);
        step();
        for (int i = 1; i <= moves; ++i) {
            touchMove(0, from + (to - from) * (static_cast<float>(i) / moves));
            step();
        }
        touchEnd(0, to);
        step();
    }
    void tap(eng::Vec2 at) {
        // Down and up happen at the same point with no move between, so a scrolling widget has no
        // travel to take for a drag. The extra frames let the reaction run.
        touchBegin(0, at);
        step();
        touchEnd(0, at);
        step(3);
    }
    void screenshot(const std::string& name) {
        const std::string dir = std::string(BRK_BINARY_DIR) + "/screenshots/";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(backend.saveToFile(dir + name));
    }
    // Takes y counted from the bottom, as the touches do, and flips it to the backend's row: y 940
    // reads row 19.
    eng::Color4B pixel(int x, int y) const { return backend.getPixel(x, 960 - 1 - y); }

    SuperManager manager;
    eng::OffscreenRenderBackend backend{640, 960};
    GalleryScreen* gallery = nullptr;
};

TEST_F(GalleryScreenTest, ShowsEveryWidgetAtRest) {
    ASSERT_NE(gallery, nullptr);
    ASSERT_EQ(NvScreen::getCurrent(), gallery);
    // 200 / 3 is 66 full rows and a last one with 2 tiles, so the count is rounded up to 67.
    EXPECT_EQ(gallery->getList()->getGroups(), 67) << "200 tiles in rows of 3";
    // 21 tiles are seven rows of three, far fewer than the 200 the list stands for.
    EXPECT_LE(gallery->getListTiles().getCreated(), 21) << "only the rows in view are built";
    EXPECT_TRUE(gallery->getListBar()->isEnable());
    EXPECT_EQ(gallery->getPagedGrid()->getPageCount(), 6);
    EXPECT_EQ(gallery->getPages()->getPageCount(), 5);
    EXPECT_EQ(gallery->getPageDots()->getDots().size(), 5u);
    EXPECT_EQ(gallery->getTabs()->getFocusedIndex(), 0);
    EXPECT_GT(gallery->getParagraph()->getRows().size(), 2u) << "the paragraph wraps";
    EXPECT_LE(gallery->getParagraph()->getContentSize().width, 600);
    screenshot("gallery.png");
    EXPECT_NE(pixel(60, 700), pixel(60, 940)) << "tiles are drawn in the list";
    EXPECT_EQ(pixel(160, 355), pixel(160, 345)) << "the list is clipped at its bottom edge";
}

TEST_F(GalleryScreenTest, TheListFlingsBouncesAndReusesTiles) {
    GalleryScreen::Tiles const& tiles = gallery->getListTiles();
    NvGridView* list = gallery->getList();
    // Dragging the finger up raises the offset.
    drag({160, 420}, {160, 700}, 6);
    const float released = list->getCurrentOffset();
    // The finger travelled 280. The lower bound leaves room for a little travel that does not
    // reach the list.
    EXPECT_GT(released, 250);
    step(8);
    screenshot("gallery_scrolling.png");
    EXPECT_TRUE(gallery->getListBar()->isVisible()) << "the bar shows while the list moves";
    step(120);
    EXPECT_GT(list->getCurrentOffset(), released + 100) << "the fling coasts on";
    EXPECT_TRUE(list->isStopped());
    // Counted after the first fling, so tiles built while the list first gets moving are allowed.
    // The flings below must then manage with that stock.
    const int warmed = tiles.getCreated();
    for (int i = 0; i < 8; ++i) {
        drag({160, 420}, {160, 740}, 4);
        step(20);
    }
    step(200);
    EXPECT_EQ(list->getCurrentOffset(), list->getMaxOffset()) << "flung to the end, it rests there";
    EXPECT_EQ(tiles.getCreated(), warmed) << "no tile made once warmed up";
    EXPECT_EQ(list->getItemTo(), 67);

    list->setOffset(0, false);
    // The finger is held still while the offset is read, because lifting it starts the way back.
    // It has moved 60 down from the start position, and a third of that is 20, negative because it
    // lies before the first row.
    touchBegin(0, {160, 500});
    step();
    touchMove(0, {160, 440});
    step();
    EXPECT_FLOAT_EQ(list->getCurrentOffset(), -20) << "pulled past the start by a third of the travel";
    touchEnd(0, {160, 440});
    step(60);
    EXPECT_EQ(list->getCurrentOffset(), 0) << "and bounces back";
}

TEST_F(GalleryScreenTest, PagedViewsSnapAndTabsFollow) {
    NvGridView* paged = gallery->getPagedGrid();
    // 60 units at 6 a frame, against 80 units at about 27 a frame in the flick below: the first
    // returns and the second turns the page.
    drag({560, 560}, {500, 560}, 10);  // a slow, short drag to the left
    step(90);
    EXPECT_EQ(paged->getCurrentOffset(), 0) << "too short: back to the first page";
    drag({560, 560}, {480, 560}, 3);  // a flick
    step(90);
    EXPECT_EQ(paged->getCurrentPage(), 1);
    // Exact equality: the snap ends on the page boundary itself and not merely close to it.
    EXPECT_EQ(paged->getCurrentOffset(), paged->getPageLength());

    NvPageView* pages = gallery->getPages();
    drag({200, 160}, {120, 160}, 3);
    step(60);
    EXPECT_EQ(pages->getCurrentIndex(), 1);
    EXPECT_EQ(gallery->getTabs()->getFocusedIndex(), 1) << "the tabs follow the pages";
    EXPECT_FLOAT_EQ(gallery->getPageDots()->getSelectedDot()->getPositionX(),
                    gallery->getPageDots()->getDots()[1]->getPositionX());

    // The drag goes 2 across and 140 up, so its main direction must hand it to the inner list and
    // not to the page view around it.
    drag({430, 100}, {432, 240}, 5);  // up along the page's own list
    step(60);
    EXPECT_EQ(pages->getCurrentIndex(), 1) << "a vertical drag on the inner list leaves the page alone";

    // The tab's position is local to the tab bar, while touches are given in world coordinates.
    const eng::Vec2 tab = gallery->getTabs()->convertToWorldSpace(gallery->getTabs()->getPositionOf(3));
    tap(tab);
    step(90);
    EXPECT_EQ(gallery->getTabs()->getFocusedIndex(), 3);
    // The link works both ways: above, turning the page moved the tabs, and here the tab moves the
    // page.
    EXPECT_EQ(pages->getCurrentIndex(), 3) << "a tapped tab turns the page view";
    screenshot("gallery_paged.png");
}

TEST_F(GalleryScreenTest, TilesAndTheLinkReportTaps) {
    tap({60, 720});
    EXPECT_EQ(gallery->getStatus(), "Tile 1");
    step(30);
    NvLabelHtml* paragraph = gallery->getParagraph();
    eng::Node* link = nullptr;
    // The link is found as a run that is an NvTouch and is enabled. The loops do not stop at the
    // first match, so the last such run is the one tapped.
    for (const auto& row : paragraph->getRows())
        for (const auto& run : row)
            if (auto* label = dynamic_cast<NvTouch*>(run.get()); label && label->isEnable()) link = run.get();
    ASSERT_NE(link, nullptr);
    const eng::Rect box = link->getBoundingBox();
    // The middle of the run's box, converted by the paragraph because the box is taken to be in
    // the paragraph's coordinates.
    tap(paragraph->convertToWorldSpace({box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2}));
    EXPECT_EQ(gallery->getStatus(), "Link: https://example.org/shop");
}

}  // namespace
