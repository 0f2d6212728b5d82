/*
 * Steps the real board screen to chosen moments and saves a frame of each as a PNG, at both phone
 * sizes. SetUp builds an offscreen backend of the parameter's size, openAt() makes a matching
 * window and opens the screen, and shoot() attaches the backend for a single frame. openAt() has
 * to run before shoot(), because it gives the backend its view transform. No reference image is
 * compared: the checks cover saving the file and finding more than one colour, so a changed layout
 * still passes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "BoardScreenFixture.h"
#include "board/BRKBullet.h"
#include "board/SkillPreview.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/render/RenderBackend.h"

namespace boardtest {
namespace {

using B = BRKBlock;

struct Resolution {
    int width, height;
};

// The board screen on a phone-sized window 640 design units wide, drawn offscreen with the real assets.
class BoardScreenshotTest : public BoardScreenTest, public ::testing::WithParamInterface<Resolution> {
protected:
    void SetUp() override {
        const Resolution r = GetParam();
        // Keeps the phone's aspect at a width of 640: 1080x1920 gives about 1137.8 and 480x800
        // about 1066.7. It is set before the base SetUp so that screenHeight() already returns the
        // right value if asked there.
        designHeight = 640.f * r.height / r.width;
        backend = std::make_unique<eng::OffscreenRenderBackend>(r.width, r.height);
        BoardScreenTest::SetUp();
    }
    void TearDown() override {
        // The backend belongs to this fixture, so the director must let go of it before the
        // fixture is destroyed.
        director->setRenderBackend(nullptr);
        BoardScreenTest::TearDown();
    }
    float screenHeight() const override { return designHeight; }
    Progress progress() const override {
        Progress p;
        p.kingLevel = 30;
        p.gold = 25000;
        p.best = 48210;
        return p;
    }
    void openAt(bool tutorialMode) {
        const Resolution r = GetParam();
        eng::GLView* window = eng::GLView::createWithFrameSize(eng::Size(r.width, r.height));
        // Design size and frame share one aspect, so SHOW_ALL scales both axes alike (1080 / 640 =
        // 1.6875) and leaves no bars.
        window->setDesignResolutionSize(640.f, designHeight, eng::ResolutionPolicy::SHOW_ALL);
        director->setOpenGLView(window);
        backend->setViewTransform(eng::RenderBackend::designView(window->getViewportRect(), window->getScaleX()));
        openScreen(tutorialMode);
    }

    // Draws the next frame into build/screenshots/board_<name>_<width>x<height>.png.
    void shoot(const std::string& name) {
        const Resolution r = GetParam();
        // Attached for one step only, so the many frames stepped between pictures are not
        // rendered.
        director->setRenderBackend(backend.get());
        step();
        director->setRenderBackend(nullptr);
        const std::string dir = std::string(BRK_BINARY_DIR) + "/screenshots/";
        std::filesystem::create_directories(dir);
        const std::string file =
            dir + "board_" + name + "_" + std::to_string(r.width) + "x" + std::to_string(r.height) + ".png";
        ASSERT_TRUE(backend->saveToFile(file)) << file;
        // A blank or unfinished frame is one colour all over.
        const eng::Color4B corner = backend->getPixel(2, 2);
        bool varied = false;
        // Samples a grid of roughly 16 by 16 points and stops at the first that differs from the
        // corner. The integer steps need a frame of at least 16 pixels a side; at 0 the loops
        // would not advance.
        for (int y = 0; y < r.height && !varied; y += r.height / 16)
            for (int x = 0; x < r.width && !varied; x += r.width / 16) varied = backend->getPixel(x, y) != corner;
        EXPECT_TRUE(varied) << file;
    }
    bool projectileInFlight() const {
        for (eng::Node* child : board->getWorldLayer()->getChildren())
            if (dynamic_cast<BRKBullet*>(child)) return true;
        return false;
    }

    float designHeight = 960.f;
    std::unique_ptr<eng::OffscreenRenderBackend> backend;
};

TEST_P(BoardScreenshotTest, BattleSkillPausePopupAndGameOver) {
    openAt(false);
    layOut({{B::Castle, 0, 1},
            {B::Castle, 1, 1},
            {B::Dragon, 3, 2},
            {B::Human, 2, 0},
            {B::Catapult, 4, 3},
            {B::Axe, 3, 3},
            {B::Gold, 1, 3}});
    board->modifyScore(1500);
    board->doMove(BRKBackend::Left);
    // The shot appears some frames after the move, so this waits for it, giving up after 240
    // steps.
    for (int i = 0; i < 240 && !projectileInFlight(); ++i) step();
    ASSERT_TRUE(projectileInFlight());
    step(4);
    shoot("battle");
    stepSeconds(4.f);

    board->skillClicked(0);
    stepSeconds(0.4f);
    shoot("skill_preview");
    board->getPreview()->hide();
    stepSeconds(0.3f);

    screen->showPause();
    stepSeconds(0.3f);
    shoot("pause");
    screen->hideAllPopup();
    stepSeconds(0.3f);

    screen->showGameOver(31250, 48210, 25000, 7);
    stepSeconds(1.f);
    shoot("game_over");
}

TEST_P(BoardScreenshotTest, TutorialStepsAndTheFinishPanel) {
    openAt(true);
    stepSeconds(0.5f);
    shoot("tutorial_step1");
    while (board->getTutorial()->getStep() < 4) board->nextTutorial();
    stepSeconds(0.5f);
    shoot("tutorial_step4");
    while (board->getTutorial()->getStep() < 10) board->nextTutorial();
    stepSeconds(0.5f);
    shoot("tutorial_step10");
    board->finishTutorial();
    stepSeconds(0.3f);
    shoot("tutorial_finish");
}

INSTANTIATE_TEST_SUITE_P(Phones, BoardScreenshotTest, ::testing::Values(Resolution{1080, 1920}, Resolution{480, 800}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace boardtest
