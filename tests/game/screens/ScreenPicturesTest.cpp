// What players see, at every phone size: seeded flows of the real game drawn offscreen, scaled down and
// compared with the reference of their shape, which the 540-wide picture of the same flow wrote. With
// BRK_UPDATE_PICTURES set (scripts/screenshots) the 540-wide runs rewrite the references instead, and the
// 1080 x 1920 runs write docs/screenshots/.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "GameRun.h"
#include "PictureCompare.h"
#include "board/BRKBackend.h"
#include "board/BRKCharacter.h"
#include "board/BRKRandom.h"
#include "board/BRKSkill.h"
#include "board/SkillPreview.h"
#include "eng/base/GLView.h"
#include "eng/base/UserDefault.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/render/RenderBackend.h"
#include "screens/BoardScreen.h"
#include "screens/HomeScreen.h"
#include "services/ConfigManager.h"
#include "widgets/NvButton.h"

namespace {

// A picture passes against its reference by PictureDifference::passes. Today the sizes differ from the
// 540-wide pictures by a mean of at most 3.7 and at most 0.8 % of pixels far off (fonts and filtering at other
// scales); a board without its bars' batch (lost at 1080 wide and up) was 18 % far off.
constexpr long kSeed = 2;

// Each shape's 540-wide screen writes its reference.
struct Screen {
    int width, height;
    const char* shape;
};

const Screen kScreens[] = {{540, 960, "phone"},   {720, 1280, "phone"}, {1080, 1920, "phone"},
                           {1440, 2560, "phone"}, {540, 1170, "tall"},  {1080, 2340, "tall"}};

class ScreenPictures;
struct Flow {
    const char* name;
    std::function<void(ScreenPictures&)> play;
};

void PrintTo(const Flow& flow, std::ostream* os) { *os << flow.name; }
void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.width << "x" << screen.height; }

class ScreenPictures : public GameRun, public ::testing::WithParamInterface<std::tuple<Flow, Screen>> {
public:
    using GameRun::board;
    using GameRun::swipe;
    const Screen& screen() const { return std::get<1>(GetParam()); }

    void launchAt() {
        launch(static_cast<float>(screen().width), static_cast<float>(screen().height));
        BRKRandom::seedRun(kSeed);
    }
    void home() {
        launchAt();
        driver->wait(2.f);
    }
    void wait(float seconds) { driver->wait(seconds); }
    void tapAt(eng::Vec2 point) { driver->tap(point); }
    void tapOn(const eng::Node* node) { tap(node); }
    void press(int code) {
        tap(current<HomeScreen>()->getButton(code));
        wait(0.5f);
    }

    // A returning player: king level 30 with gold and a best score, every tile kind seen, the tutorial answered.
    void returningPlayer() {
        ConfigManager* progress = ConfigManager::getInstance();
        while (progress->getKingLevel() < 30)
            progress->addExp(progress->getNeedExp(progress->getKingLevel() + 1, true));
        progress->addGold(25000);
        progress->updateBest(48210);
        progress->pullCache();
        eng::UserDefault::getInstance()->setIntegerForKey("existed", ~0);
        eng::UserDefault::getInstance()->setBoolForKey("asked", true);
    }
    // The board opens once its resources are loaded, sooner when an earlier test in the process loaded them:
    // the flow goes on from the frame it opened.
    void openedBoard() {
        for (int i = 0; i < 600 && !board(); ++i) wait(1.f / 60);
        ASSERT_NE(board(), nullptr);
        wait(1.f);
    }
    // A normal game from the home screen, after six swipes that score.
    void midGame() {
        home();
        returningPlayer();
        press(HomeScreen::Play);
        ASSERT_NO_FATAL_FAILURE(openedBoard());
        for (BRKBackend::Straight d : {BRKBackend::Up, BRKBackend::Left, BRKBackend::Down, BRKBackend::Right,
                                       BRKBackend::Left, BRKBackend::Up}) {
            swipe(d);
            driver->wait(0.6f);
        }
        ASSERT_GT(board()->getScore(), 0);
    }

    // Draws the current frame offscreen at the screen's size; when rewriting, 1080 x 1920 goes to the docs too.
    std::vector<uint8_t> frameNow() {
        eng::OffscreenRenderBackend picture(screen().width, screen().height);
        eng::Director* director = eng::Director::getInstance();
        eng::GLView* view = director->getOpenGLView();
        picture.setViewTransform(eng::RenderBackend::designView(view->getViewportRect(), view->getScaleX()));
        eng::RenderBackend* previous = director->getRenderBackend();
        director->setRenderBackend(&picture);
        director->mainLoop(0.f);
        director->setRenderBackend(previous);
        if (std::getenv("BRK_UPDATE_PICTURES") && screen().width == 1080 && screen().height == 1920) {
            // The docs' picture is rewritten when it looks different, scaled down as the tests compare.
            const std::string docs = std::string(BRK_SOURCE_DIR) + "/docs/screenshots/" + flowName() + ".jpg";
            eng::Image kept;
            const bool same = eng::imagecodec::decodeFile(docs, kept) &&
                              brktest::looksTheSame(brktest::scaleDown(picture.copyPixels(), 1080, 1920),
                                                    brktest::scaleDown(kept.rgba, kept.width, kept.height), 0.5);
            std::printf("docs %s: %s\n", flowName().c_str(), same ? "kept" : "rewritten");
            if (!same) {
                EXPECT_TRUE(picture.saveToFile(docs)) << docs;
            }
        }
        return picture.copyPixels();
    }
    std::string flowName() const { return std::get<0>(GetParam()).name; }
};

const Flow kFlows[] = {
    {"splash", [](ScreenPictures& t) { t.launchAt(), t.wait(0.5f); }},
    {"home", [](ScreenPictures& t) { t.home(); }},
    {"settings",
     [](ScreenPictures& t) {
         t.home();
         t.press(HomeScreen::Setting);
     }},
    {"tutorial-question",
     [](ScreenPictures& t) {
         t.home();
         t.press(HomeScreen::Play);
     }},
    // The tutorial's sixth step: two swipes made, the hand showing the third.
    {"tutorial",
     [](ScreenPictures& t) {
         t.home();
         t.press(HomeScreen::Tutorial);
         ASSERT_NO_FATAL_FAILURE(t.openedBoard());
         for (int i = 0; i < 3; ++i) t.tapAt({320, 300}), t.wait(0.3f);
         for (BRKBackend::Straight d : {BRKBackend::Right, BRKBackend::Down}) {
             t.swipe(d);
             t.wait(2.6f);
         }
     }},
    {"board", [](ScreenPictures& t) { t.midGame(); }},
    {"skill-preview",
     [](ScreenPictures& t) {
         ASSERT_NO_FATAL_FAILURE(t.midGame());
         t.tapOn(t.board()->getSkill(0));
         t.wait(0.5f);
         ASSERT_TRUE(t.board()->getPreview() && t.board()->getPreview()->isShowing());
     }},
    {"pause",
     [](ScreenPictures& t) {
         ASSERT_NO_FATAL_FAILURE(t.midGame());
         t.tapOn(t.board()->getPauseButton());
         t.wait(0.5f);
     }},
    // The castle falls at the end of a turn: the loss blinks, then the game-over popup.
    {"game-over",
     [](ScreenPictures& t) {
         ASSERT_NO_FATAL_FAILURE(t.midGame());
         t.board()->getCharacter(BRKCharacter::Castle)->setNumber(0);
         t.board()->onEndTurn(false);
         t.wait(5.5f);
     }},
};

TEST_P(ScreenPictures, MatchesTheReferenceOfItsShape) {
    const Screen& s = screen();
    std::get<0>(GetParam()).play(*this);
    if (HasFatalFailure()) return;
    brktest::Picture small = brktest::scaleDown(frameNow(), s.width, s.height);
    const std::string reference =
        std::string(BRK_SOURCE_DIR) + "/tests/game/screens/pictures/" + flowName() + "-" + s.shape + ".png";
    if (std::getenv("BRK_UPDATE_PICTURES") && s.width == 540) {
        ASSERT_TRUE(brktest::rewrite(small, reference)) << reference;
        return;
    }
    brktest::Picture expected;
    ASSERT_TRUE(brktest::loadPicture(reference, expected)) << reference << " (scripts/screenshots writes it)";
    brktest::PictureDifference d = brktest::compare(small, expected);
    std::printf("picture %s %dx%d: mean %.2f, far off %.2f%%\n", flowName().c_str(), s.width, s.height, d.mean,
                100 * d.farOff);
    const std::string seen = std::string(BRK_BINARY_DIR) + "/test-shots/" + flowName() + "-" + std::to_string(s.width) +
                             "x" + std::to_string(s.height) + ".png";
    std::filesystem::create_directories(std::string(BRK_BINARY_DIR) + "/test-shots");
    brktest::savePicture(small, seen);
    EXPECT_TRUE(d.passes()) << flowName() << " at " << s.width << "x" << s.height << ": mean " << d.mean << ", far off "
                            << 100 * d.farOff << "% against " << reference << "; this run's picture: " << seen;
}

INSTANTIATE_TEST_SUITE_P(Flows, ScreenPictures,
                         ::testing::Combine(::testing::ValuesIn(kFlows), ::testing::ValuesIn(kScreens)),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param).name) + "_" +
                                                std::to_string(std::get<1>(info.param).width) + "x" +
                                                std::to_string(std::get<1>(info.param).height);
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
