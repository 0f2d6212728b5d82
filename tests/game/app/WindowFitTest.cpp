// Windows of any shape show the whole design: the home menu and the board, started in the window or carried
// into it by a resize mid-game, lie inside what the view shows, and the view lies inside the window.
#include <string>

#include "GameRun.h"
#include "GameSetup.h"
#include "board/BRKBackend.h"
#include "board/BRKSkill.h"
#include "data/entry.h"
#include "eng/base/GLView.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "screens/BoardScreen.h"
#include "screens/HomeScreen.h"
#include "screens/PausePopup.h"
#include "widgets/NvButton.h"
#include "widgets/NvLabelImage.h"

namespace {

struct Window {
    float width, height;
};

// GoogleTest needs unique parameter names made of letters, digits and underscores, so the sizes
// are cut to whole numbers: 800 by 700 becomes "800x700". Two windows differing only in the
// fraction would clash.
std::string windowName(const ::testing::TestParamInfo<Window>& info) {
    return std::to_string(static_cast<int>(info.param.width)) + "x" +
           std::to_string(static_cast<int>(info.param.height));
}

class WindowFit : public GameRun, public ::testing::WithParamInterface<Window> {
protected:
    // What the view shows, in points; checks that the view is centred inside the window and fills one side.
    eng::Rect visible() const {
        const eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
        const eng::Rect shown = view->getViewportRect();
        const eng::Size& window = view->getFrameSize();
        EXPECT_LE(shown.size.width, window.width + 0.5f);
        EXPECT_LE(shown.size.height, window.height + 0.5f);
        // One side must match the window within half a point; a view that is merely small enough
        // and centred would pass the other checks.
        EXPECT_TRUE(std::abs(shown.size.width - window.width) < 0.5f ||
                    std::abs(shown.size.height - window.height) < 0.5f)
            << "fitted, not merely inside";
        EXPECT_NEAR(shown.getMidX(), window.width / 2, 0.5f);
        EXPECT_NEAR(shown.getMidY(), window.height / 2, 0.5f);
        const eng::Size& screen = entry::ScreenSize();
        EXPECT_EQ(view->getDesignResolutionSize(), screen) << "layouts read what the view shows";
        // The visible height is converted to units in which the width equals the design width. A
        // tall window may show more than the design height, but none may show less.
        EXPECT_GE(screen.height * GameApplication::kDesignWidth / screen.width, GameApplication::kDesignHeight - 0.01f)
            << "never flatter than the design";
        // Node corners are compared in world coordinates, so the area starts at the origin and has
        // the layout's size, not the view's offset and size within the window.
        return eng::Rect(0, 0, screen.width, screen.height);
    }
    // Converts two opposite corners of the content box to world space and sorts them with min and
    // max, so a mirrored node is measured correctly too. A null node ends only this helper; the
    // caller goes on with its next check.
    static void expectInside(const eng::Node* node, const eng::Rect& area, const std::string& what) {
        ASSERT_NE(node, nullptr) << what;
        const eng::Size& size = node->getContentSize();
        const eng::Vec2 low = node->convertToWorldSpace(eng::Vec2::ZERO);
        const eng::Vec2 high = node->convertToWorldSpace(eng::Vec2(size.width, size.height));
        constexpr float kSlack = 0.5f;
        EXPECT_GE(std::min(low.x, high.x), area.getMinX() - kSlack) << what;
        EXPECT_GE(std::min(low.y, high.y), area.getMinY() - kSlack) << what;
        EXPECT_LE(std::max(low.x, high.x), area.getMaxX() + kSlack) << what;
        EXPECT_LE(std::max(low.y, high.y), area.getMaxY() + kSlack) << what;
    }
    void expectBoardWhole(BRKBackend* board) {
        // Read anew on each call, so the checks on the view itself run again after a resize.
        const eng::Rect area = visible();
        expectInside(board->getPauseButton(), area, "pause button");
        expectInside(board->getHelpButton(), area, "help button");
        expectInside(board->getFacebookButton(), area, "share button");
        expectInside(board->getTwitterButton(), area, "share button");
        expectInside(board->getFreeGoldButton(), area, "free-gold button");
        expectInside(board->getNext(), area, "next tile");
        expectInside(board->getScoreLabel(), area, "score");
        expectInside(board->getBestLabel(), area, "best");
        expectInside(board->getGoldLabel(), area, "gold");
        expectInside(board->getLevelLabel(), area, "level");
        expectInside(board->getKingLevelLabel(), area, "king level");
        for (int i = 0; i < BRKBackend::kSkills; ++i) expectInside(board->getSkill(i), area, "skill");
        // The grid's corner cells, each a whole cell.
        const float half = board->getCellSize() / 2;
        // Columns 0 to 4 and rows 0 to 3 are the grid's extremes; if these four cells fit, the
        // ones between them do too. Each is tested at two diagonal corners, half a cell from its
        // centre.
        for (auto [col, row] : {std::pair{0, 0}, {4, 0}, {0, 3}, {4, 3}}) {
            const eng::Vec2 centre = board->getLocation(static_cast<float>(col), static_cast<float>(row));
            for (eng::Vec2 corner : {eng::Vec2(-half, -half), eng::Vec2(half, half)}) {
                // Cell locations are in the tile container's space, so the corner is added first
                // and the sum converted, which applies the board's scale to the half cell as well.
                const eng::Vec2 at = board->getTileContainer()->convertToWorldSpace(centre + corner);
                EXPECT_TRUE(area.containsPoint(at)) << "cell " << col << "," << row;
            }
        }
    }
    HomeScreen* openHome(const Window& w) {
        launchHome(w.width, w.height);
        return current<HomeScreen>();
    }
    // Polls up to ten seconds for the board to become the current screen, then waits half a second
    // more for it to settle. Gives null if it never came, so callers must check.
    BoardScreen* openBoard() {
        setup::openBoard(false);
        for (int i = 0; i < 100 && !current<BoardScreen>(); ++i) driver->wait(0.1f);
        driver->wait(0.5f);
        return current<BoardScreen>();
    }
};

TEST_P(WindowFit, TheHomeMenuAndTheBoardAreWholeInTheWindowTheyStartIn) {
    HomeScreen* home = openHome(GetParam());
    ASSERT_NE(home, nullptr);
    const eng::Rect area = visible();
    for (int code : {HomeScreen::Tutorial, HomeScreen::Play, HomeScreen::Rank, HomeScreen::Setting, HomeScreen::More})
        expectInside(home->getButton(code), area, "menu button " + std::to_string(code));
    // Only the logo's position is tested, not its box.
    EXPECT_TRUE(area.containsPoint(home->getLogo()->getPosition())) << "the logo";
    // A tap on a button's picture reaches it.
    tap(home->getButton(HomeScreen::Setting));
    driver->wait(0.5f);
    EXPECT_NE(home->getMenuState(), 0) << "the settings slid in";

    BoardScreen* screen = openBoard();
    ASSERT_NE(screen, nullptr);
    expectBoardWhole(screen->getBoard());
}

TEST_P(WindowFit, ABoardResizedMidGameStaysWholeAndItsPauseMenuWithIt) {
    ASSERT_NE(openHome({540, 960}), nullptr);
    // Must be set up before the frame size changes below, so that the resize is followed by a new
    // layout.
    setup::followWindowSize();
    BoardScreen* screen = openBoard();
    ASSERT_NE(screen, nullptr);
    BRKBackend* board = screen->getBoard();
    const float boardScale = board->getBoardLayer()->getScale();
    screen->showPause();
    driver->wait(0.5f);
    PausePopup* pause = screen->getPausePopup();
    // Kept as a difference of positions, so the popup may move as a whole in the resize without
    // failing the comparison at the end.
    const eng::Vec2 spacing = pause->getWidget(1)->getPosition() - pause->getWidget(0)->getPosition();

    eng::Director::getInstance()->getOpenGLView()->setFrameSize({GetParam().width, GetParam().height});
    driver->wait(0.1f);
    // The resize must lay out the same screen again, not build another one: the board and pause
    // pointers taken earlier are used from here on.
    ASSERT_EQ(current<BoardScreen>(), screen);
    expectBoardWhole(board);
    const eng::Rect area = visible();
    for (int code = 0; code < PausePopup::kWidgets; ++code)
        expectInside(pause->getWidget(code), area, "pause widget " + std::to_string(code));
    // One layout in one view: board and popup keep their sizes against each other.
    EXPECT_GE(board->getBoardLayer()->getScale(), boardScale - 1e-4f) << "the board does not shrink";
    EXPECT_EQ(pause->getWidget(1)->getPosition() - pause->getWidget(0)->getPosition(), spacing);
}

// Both tests run for each window, eight cases in all: nearly square, very wide, the size the
// resize test starts from, and very tall. For 540 by 960 the resize test sets the size it already
// has, so nothing may change.
INSTANTIATE_TEST_SUITE_P(Windows, WindowFit,
                         ::testing::Values(Window{800, 700}, Window{2000, 300}, Window{540, 960}, Window{1080, 2340}),
                         windowName);

}  // namespace
