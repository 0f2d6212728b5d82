/*
 * Resizes the window under a running board and checks that the live screen is laid out again
 * without losing the game. Each test opens the board at 540 x 960, changes the GL view's frame
 * size and steps the game until it has followed. The parameterised test compares a snapshot of the
 * game before and after, then measures placement in two ways: against layout formulas in window
 * pixels, and against a second board built at the new size. The other two cover an open help
 * picture and the trip to the home screen, where sprite sheets are read at another scale.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "GameRun.h"
#include "GameSetup.h"
#include "board/BRKBackend.h"
#include "board/BRKSkill.h"
#include "board/BRKTutorial.h"
#include "data/entry.h"
#include "eng/base/GLView.h"
#include "eng/scene/LayerColor.h"
#include "eng/scene/SpriteFrameCache.h"
#include "screens/BoardScreen.h"
#include "screens/GameOverPopup.h"
#include "screens/HomeScreen.h"
#include "screens/PausePopup.h"
#include "widgets/NvButton.h"

namespace {

// The order matters: caseName() uses the value as an index into its own list of names, so a new
// entry needs a name at the same position there.
enum class Open { Pause, GameOver, Tutorial };

// The window size to change to, and what is open on the board while it changes.
struct ResizeCase {
    float width, height;
    Open open;
};

// What a resize must keep: the grid, the counters, the characters, the skills and the tutorial step.
std::vector<int> stateOf(BRKBackend* board) {
    // The values are flattened in a fixed order, so two snapshots compare with one ==, and a
    // failure shows the index of the value that moved.
    std::vector<int> state = {board->getScore(),
                              board->getLevel(),
                              board->getGameExp(),
                              board->getGoldShown(),
                              board->getKingLevel(),
                              static_cast<int>(board->getStatus()),
                              board->getTutorial()->getStep()};
    for (int col = 0; col < BRKBackend::kCols; ++col)
        for (int row = 0; row < BRKBackend::kRows; ++row) {
            BRKBlock* tile = board->getTile(col, row);
            // An empty cell still adds two entries, -1 and 0, so later values keep their index and
            // a tile that appears, vanishes or moves shows up as a difference.
            state.push_back(tile ? static_cast<int>(tile->getBRKID()) : -1);
            state.push_back(tile ? tile->getNumber() : 0);
        }
    for (int t = 0; t < BRKCharacter::kTypes; ++t) state.push_back(board->getCharacter(t)->getNumber());
    for (int i = 0; i < BRKBackend::kSkills; ++i) {
        state.push_back(board->getSkill(i)->getLevel());
        state.push_back(board->getSkill(i)->getCost());
        state.push_back(board->getSkill(i)->getRemain());
    }
    return state;
}

// Where a node's box lies on the screen, in pixels.
eng::Rect onScreen(const eng::Node* node) {
    // Two opposite corners are enough only while the node isn't rotated. The result is in world
    // units; the resize test puts it through toWindow() where it needs window pixels.
    const eng::Vec2 low = node->convertToWorldSpace(eng::Vec2::ZERO);
    const eng::Size& size = node->getContentSize();
    const eng::Vec2 high = node->convertToWorldSpace(eng::Vec2(size.width, size.height));
    return eng::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
}

// Compares position and size, each within half a unit, so a node at the right origin but with the
// wrong scale fails too.
void expectSamePlace(const eng::Node* resized, const eng::Node* fresh, const char* what) {
    const eng::Rect a = onScreen(resized), b = onScreen(fresh);
    EXPECT_NEAR(a.origin.x, b.origin.x, 0.5f) << what;
    EXPECT_NEAR(a.origin.y, b.origin.y, 0.5f) << what;
    EXPECT_NEAR(a.size.width, b.size.width, 0.5f) << what;
    EXPECT_NEAR(a.size.height, b.size.height, 0.5f) << what;
}

// Gives for example "1080x1920Pause". It serves as the gtest parameter name, which allows only
// letters, digits and underscores and must be unique, and as part of the picture file names.
std::string caseName(const ResizeCase& c) {
    const char* const open[] = {"Pause", "GameOver", "Tutorial"};
    return std::to_string(static_cast<int>(c.width)) + "x" + std::to_string(static_cast<int>(c.height)) +
           open[static_cast<int>(c.open)];
}

class BoardResize : public GameRun, public ::testing::WithParamInterface<ResizeCase> {
protected:
    // The board screen in a 540 x 960 window that the game follows.
    BoardScreen* openBoard(bool tutorial) {
        launch(540, 960);
        setup::openBoard(tutorial);
        // Polls for up to 10 s of 0.1 s steps. If the board never comes up, the function returns
        // null, so callers assert on the result before using it.
        for (int i = 0; i < 100 && !current<BoardScreen>(); ++i) driver->wait(0.1f);
        driver->wait(0.5f);
        setup::followWindowSize();
        return current<BoardScreen>();
    }
    void swipe(BRKBackend* board, eng::Vec2 delta) {
        eng::Vec2 from = centreOf(board->getBoardLayer());
        // Starts from the board layer's centre as it is now, then waits 1.5 s so that the move has
        // played out before the next swipe or snapshot.
        driver->swipe(from, from + delta, 0.1f);
        driver->wait(1.5f);
    }
};

TEST_P(BoardResize, TheBoardAndItsOpenPopupFollowTheWindowAndTheGameGoesOn) {
    const ResizeCase& c = GetParam();
    BoardScreen* screen = openBoard(c.open == Open::Tutorial);
    ASSERT_NE(screen, nullptr);
    BRKBackend* board = screen->getBoard();
    // The tutorial case needs a known step: one tap takes it to step 2, and the second board
    // further down is brought to the same step for comparison. The other cases play one swipe in
    // each direction instead, so the snapshot covers a game in progress.
    if (c.open == Open::Tutorial) {
        driver->tap({320, 300});
        driver->wait(0.3f);
        ASSERT_EQ(board->getTutorial()->getStep(), 2);
    } else {
        for (eng::Vec2 delta : {eng::Vec2(150, 0), eng::Vec2(0, -150), eng::Vec2(-150, 0), eng::Vec2(0, 150)})
            swipe(board, delta);
        driver->tap({320, 300});  // any first-appearance hint
        driver->wait(0.2f);
    }
    if (c.open == Open::Pause) screen->showPause();
    if (c.open == Open::GameOver) screen->showGameOver(1234, 5678, 90, 3);
    driver->wait(0.5f);
    // Taken after the popup has opened and had half a second to settle, so whatever opening it
    // changes is not blamed on the resize.
    const std::vector<int> before = stateOf(board);
    const std::string shot = "resize-" + caseName(c);
    driver->shot(shot + "-before");

    eng::Director::getInstance()->getOpenGLView()->setFrameSize({c.width, c.height});
    driver->wait(0.1f);
    // The window's driver from here on: its taps and pictures are the new window's.
    driver =
        std::make_unique<ScriptDriver>(eng::Size(c.width, c.height), std::string(BRK_BINARY_DIR) + "/test-shots", out);
    driver->shot(shot + "-after");
    // Asserted before anything else is read: board, and the popups fetched through screen, are
    // only meaningful if the resize kept the same objects instead of building a new screen.
    ASSERT_EQ(current<BoardScreen>(), screen) << "the same screen";
    ASSERT_EQ(screen->getBoard(), board);
    EXPECT_EQ(stateOf(board), before);

    // The design keeps the board's 540 points across and takes the window's shape, never flatter than
    // 640 x 960 design units; the view shows it whole and centred (a flatter window with bars at the sides).
    eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    const eng::Size design = view->getDesignResolutionSize();
    EXPECT_FLOAT_EQ(design.width, 540.f);
    // 1080 x 1920 gives 540 * 1920 / 1080 = 960 and 480 x 800 gives 900. 1200 x 1600 would give
    // 720, so the lower limit of 810 applies.
    EXPECT_NEAR(design.height, std::max(540.f * c.height / c.width, 540.f * 1.5f), 0.01f);
    const eng::Rect shown = view->getViewportRect();
    // The height always fills the window. At 1200 x 1600 the scale is 1600 / 810, so the view is
    // about 1066.7 wide, with a bar of about 66.7 pixels on either side.
    EXPECT_NEAR(shown.size.height, c.height, 0.5f);
    EXPECT_NEAR(shown.getMidX(), c.width / 2, 0.5f);
    EXPECT_LE(shown.size.width, c.width + 0.5f);

    // In the view, the layer placement of a board made for it: the board layer at scale s and
    // height - 260 - 220 s, the world's sky touching the top, the pause button at the left edge.
    const auto toWindow = [view](const eng::Vec2& p) { return view->getViewportRect().origin + p * view->getScaleX(); };
    // Based on the shown width, not the window's, since the two differ when there are bars: 1.6875
    // at 1080 x 1920, 0.75 at 480 x 800 and about 1.667 at 1200 x 1600.
    const float pixels = shown.size.width / 640.f;  // window pixels per design unit
    // The scale drops below 1 only when the window is less than 940 design units high. The listed
    // windows are 960 or higher, so s is 1 for them and the board layer sits 480 units below the
    // top: y = 800 - 480 * 0.75 = 440 at 480 x 800.
    const float s = std::min(1.f, (c.height / pixels - 320.f) / 620.f);
    EXPECT_NEAR(toWindow(board->getBoardLayer()->convertToWorldSpace(eng::Vec2::ZERO)).y,
                c.height - (260 + 220 * s) * pixels, 0.5f);
    EXPECT_NEAR(board->getBoardLayer()->getScale(), s, 1e-4);
    EXPECT_NEAR(board->getHudLayer()->getScale(), s, 1e-4);
    EXPECT_NEAR(toWindow(board->convertToWorldSpace(eng::Vec2::ZERO)).x, c.width / 2, 0.5f);
    // The button follows the view's left edge, which at 1200 x 1600 lies right of the side bar and
    // not at window x 0.
    EXPECT_NEAR(toWindow(onScreen(board->getPauseButton()).origin).x, shown.getMinX(), 0.5f);
    const eng::Node* sky = nullptr;
    // The sky is recognised by its z-order of -3 in the world layer. If that order changes, the
    // assertion below fails instead of the placement check.
    for (const eng::Node* child : board->getWorldLayer()->getChildren())
        if (child->getLocalZOrder() == -3) sky = child;
    ASSERT_NE(sky, nullptr);
    EXPECT_NEAR(toWindow(onScreen(sky).origin + eng::Vec2(0, onScreen(sky).size.height)).y, c.height, 0.5f);

    // Everything else sits where a board built on this screen puts it.
    eng::RefPtr<BRKBackend> fresh(BRKBackend::create());
    ASSERT_NE(fresh.get(), nullptr);
    // From here both sides are in world units, so no conversion to the window is needed. The
    // second board was created after the resize and therefore took its layout from the new design
    // size.
    expectSamePlace(board, fresh.get(), "board node");
    expectSamePlace(board->getWorldLayer(), fresh->getWorldLayer(), "world layer");
    expectSamePlace(board->getBoardLayer(), fresh->getBoardLayer(), "board layer");
    expectSamePlace(board->getHudLayer(), fresh->getHudLayer(), "HUD layer");
    expectSamePlace(board->getPauseButton(), fresh->getPauseButton(), "pause button");
    expectSamePlace(board->getHelpButton(), fresh->getHelpButton(), "help button");
    expectSamePlace(board->getFacebookButton(), fresh->getFacebookButton(), "share button");
    for (int i = 0; i < BRKBackend::kSkills; ++i) expectSamePlace(board->getSkill(i), fresh->getSkill(i), "skill");
    expectSamePlace(board->getTutorial(), fresh->getTutorial(), "tutorial overlay");
    expectSamePlace(board->getTutorial()->getDim(), fresh->getTutorial()->getDim(), "dimming");
    expectSamePlace(board->getTutorial()->getSkipButton(), fresh->getTutorial()->getSkipButton(), "skip button");
    EXPECT_NEAR(onScreen(board->getPauseButton()).getMinX(), 0.f, 0.5f) << "the pause button at the left edge";
    for (int col = 0; col < BRKBackend::kCols; ++col)
        for (int row = 0; row < BRKBackend::kRows; ++row)
            if (BRKBlock* tile = board->getTile(col, row)) {
                // A tile's position is relative to its parent, so it goes through the parent's
                // transform, while the expected cell goes through the new board's tile container.
                // The tiles must be at rest, or they would be measured between cells.
                const eng::Vec2 at = tile->getParent()->convertToWorldSpace(tile->getPosition());
                const eng::Vec2 cell = fresh->getTileContainer()->convertToWorldSpace(
                    fresh->getLocation(static_cast<float>(col), static_cast<float>(row)));
                EXPECT_NEAR(at.x, cell.x, 0.5f) << col << "," << row;
                EXPECT_NEAR(at.y, cell.y, 0.5f) << col << "," << row;
            }

    if (c.open == Open::Pause) {
        PausePopup* pause = screen->getPausePopup();
        ASSERT_TRUE(pause->isShowing());
        // The widgets at rest on the 3 x 2 grid round the window's centre, 180 design units apart.
        for (int code = 0; code < PausePopup::kWidgets; ++code) {
            // code % 3 is the column and code / 3 the row, with row 0 on top because y grows
            // upwards. At 480 x 800 a step is 135 pixels, so widget 0 belongs at (105, 467.5) and
            // widget 5 at (375, 332.5).
            const eng::Vec2 at = toWindow(pause->convertToWorldSpace(pause->getWidget(code)->getPosition()));
            EXPECT_NEAR(at.x, c.width / 2 + ((code % 3) - 1) * 180 * pixels, 0.5f) << code;
            EXPECT_NEAR(at.y, c.height / 2 + (0.5f - (code / 3)) * 180 * pixels, 0.5f) << code;
        }
        // The touch bound is the 400 x 200 design box at the window's centre.
        const eng::Vec2 low = toWindow(pause->convertToWorldSpace(pause->getBound().origin));
        EXPECT_NEAR(low.x, c.width / 2 - 200 * pixels, 0.5f);
        EXPECT_NEAR(low.y, c.height / 2 - 100 * pixels, 0.5f);
        // The new board's tutorial overlay serves as the reference box for the layer behind the
        // popup.
        expectSamePlace(screen->getCloud(), fresh->getTutorial(), "dimming behind the popup");
    }
    if (c.open == Open::GameOver) {
        GameOverPopup* over = screen->getGameOverPopup();
        ASSERT_TRUE(over->isShowing());
        eng::RefPtr<GameOverPopup> measure(GameOverPopup::create());
        ASSERT_NE(measure.get(), nullptr);
        expectSamePlace(over, measure.get(), "game-over popup");
        expectSamePlace(over->getContent(), measure->getContent(), "game-over content");
        // 1234 is the score passed to showGameOver() before the resize, so the popup must still
        // hold its figures and not just its place.
        EXPECT_EQ(over->getScoreLabel()->getString(), entry::formatMoney(1234, 12));
    }
    if (c.open == Open::Tutorial) {
        // The hand and the text point at the same places as on a board that reached this step here.
        BRKTutorial* tutorial = board->getTutorial();
        EXPECT_TRUE(tutorial->isVisible());
        fresh->start(true);
        fresh->nextTutorial();
        // start() and one nextTutorial() must land on the step the tap reached, since the hand and
        // text are compared for that step.
        ASSERT_EQ(fresh->getTutorial()->getStep(), tutorial->getStep());
        // The hand is mid-gesture: within the 15 design units it travels.
        const eng::Rect hand = onScreen(tutorial->getHand()), measure = onScreen(fresh->getTutorial()->getHand());
        EXPECT_NEAR(hand.origin.x, measure.origin.x, 0.5f);
        EXPECT_NEAR(hand.origin.y, measure.origin.y, entry::scalef(15));
        expectSamePlace(tutorial->getText(), fresh->getTutorial()->getText(), "text");
        EXPECT_TRUE(tutorial->getHand()->isVisible());
        EXPECT_TRUE(tutorial->getText()->isVisible());
    }

    // The game goes on after the resize: a step of frames changes nothing by itself.
    driver->wait(0.5f);
    EXPECT_EQ(stateOf(board), before);
}

// The sizes cover three shapes: 1080 x 1920 keeps the starting 9:16 at twice the scale, 480 x 800
// is shorter but still fills the window, and 1200 x 1600 is flat enough to get side bars.
INSTANTIATE_TEST_SUITE_P(Windows, BoardResize,
                         ::testing::Values(ResizeCase{1080, 1920, Open::Pause}, ResizeCase{480, 800, Open::Pause},
                                           ResizeCase{1080, 1920, Open::GameOver}, ResizeCase{480, 800, Open::GameOver},
                                           ResizeCase{1200, 1600, Open::GameOver},
                                           ResizeCase{1200, 1600, Open::Tutorial}),
                         [](const auto& info) { return caseName(info.param); });

}  // namespace

namespace {

using BoardResizeHelp = BoardResize;

// The alias gives this test a suite name of its own on the same fixture. As a TEST_F it has no
// parameter, so GetParam() must not be called and the window size is written out.
TEST_F(BoardResizeHelp, AnOpenHelpPictureIsFittedToTheNewWindow) {
    BoardScreen* screen = openBoard(false);
    ASSERT_NE(screen, nullptr);
    screen->showHelp();
    driver->wait(0.5f);
    eng::Director::getInstance()->getOpenGLView()->setFrameSize({1200, 1600});
    driver->wait(0.5f);
    // Looked up only after the resize, because the popup that was open before it is replaced; a
    // pointer taken earlier could be stale.
    auto* help = topPopup<NvPopup>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isShowing());
    EXPECT_EQ(screen->getPopups().size(), 1u) << "the old one gone";
    // Centred, and inside the screen less (50, 100) design units.
    const eng::Size& design = entry::ScreenSize();
    // The popup's bound is the picture's box.
    const eng::Rect bound = help->getBound();
    const eng::Vec2 low = help->convertToWorldSpace(bound.origin);
    const eng::Vec2 high = help->convertToWorldSpace(bound.origin + eng::Vec2(bound.size.width, bound.size.height));
    const eng::Rect box(low.x, low.y, high.x - low.x, high.y - low.y);
    EXPECT_NEAR(box.getMidX(), design.width / 2, 0.5f);
    EXPECT_NEAR(box.getMidY(), design.height / 2, 0.5f);
    EXPECT_LE(box.size.width, design.width - entry::scalef(50) + 0.5f);
    EXPECT_LE(box.size.height, design.height - entry::scalef(100) + 0.5f);
    // The larger of the two ratios must come close to 1, meaning that at least one side reaches
    // its limit. The upper bounds above would also accept a picture left far too small.
    EXPECT_GT(std::max(box.size.width / (design.width - entry::scalef(50)),
                       box.size.height / (design.height - entry::scalef(100))),
              0.99f)
        << "fitted, not merely inside";
}

using BoardResizeHome = BoardResize;

TEST_F(BoardResizeHome, GoingHomeAfterAResizeReadsTheSheetsAtTheNewScale) {
    BoardScreen* screen = openBoard(false);
    ASSERT_NE(screen, nullptr);
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    eng::Director* director = eng::Director::getInstance();
    ASSERT_NE(frames->getSpriteFrameByName("brk_sky.png"), nullptr);
    // Frame width in points times the content scale factor gives the width in sheet pixels, which
    // stays the same whatever scale the sheet is read at. It is noted here, before the resize, to
    // compare with at the end.
    const float pixels =
        frames->getSpriteFrameByName("brk_sky.png")->getRect().size.width * director->getContentScaleFactor();
    director->getOpenGLView()->setFrameSize({1080, 1920});
    driver->wait(0.1f);
    screen->gotoHomeScreen();
    for (int i = 0; i < 50 && !current<HomeScreen>(); ++i) driver->wait(0.1f);
    driver->wait(0.2f);
    ASSERT_NE(current<HomeScreen>(), nullptr);
    // While the board is open the design stays 540 across even in a 1080 window; the width changes
    // only once the home screen is up.
    EXPECT_EQ(entry::ScreenWidth(), 1080) << "home takes the window's own scale";
    // The next board reads its sheet again: its frames are the same pixels at the new scale.
    eng::RefPtr<BRKBackend> next(BRKBackend::create());
    ASSERT_NE(next.get(), nullptr);
    // The frame is fetched by name again instead of being kept from the start, since reading the
    // sheet anew can replace the frame objects.
    ASSERT_NE(frames->getSpriteFrameByName("brk_sky.png"), nullptr);
    EXPECT_NEAR(frames->getSpriteFrameByName("brk_sky.png")->getRect().size.width * director->getContentScaleFactor(),
                pixels, 0.01f);
}

}  // namespace
