/*
 * Launches the game and checks its first moments and its reactions: the scale for two screen
 * sizes, the timed change from splash to home, the manager's several roles, then pack work, the
 * statistics switch, a trip to the background and a resized window. Each test launches for itself
 * and steps time with the driver, so an expectation about a later screen needs its wait first. The
 * parameterised suites run one body over several screen sizes or sound settings.
 */
#include <cmath>
#include <string>

#include "GameRun.h"
#include "GameSetup.h"
#include "data/entry.h"
#include "eng/base/GLView.h"
#include "eng/base/UserDefault.h"
#include "screens/HomeScreen.h"
#include "screens/SplashScreen.h"
#include "screens/StartScreen.h"
#include "services/ResourceManager.h"
#include "services/SoundManager.h"
#include "widgets/NvTouchGroup.h"

namespace {

struct ScreenCase {
    float width, height;
    float scale;
    float design, pixels;  // scalef(design) == pixels
};

class StartupTest : public GameRun, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(StartupTest, TheScaleTurnsTheSixHundredFortyWideDesignIntoScreenPixels) {
    const ScreenCase& c = GetParam();
    launch(c.width, c.height);
    GameManager* manager = GameManager::getInstance();
    EXPECT_NEAR(manager->getScale(), c.scale, 1e-4);
    EXPECT_NEAR(eng::Director::getInstance()->getContentScaleFactor(), c.scale, 1e-4);
    EXPECT_NEAR(entry::scalef(c.design), c.pixels, 1e-3);
    eng::Size design = eng::Director::getInstance()->getOpenGLView()->getDesignResolutionSize();
    EXPECT_EQ(design.width, c.width);
    EXPECT_EQ(design.height, c.height);
    // A 640-wide image drawn at the content scale fills the width.
    EXPECT_NEAR(640.f / eng::Director::getInstance()->getContentScaleFactor(), c.width, 1e-2);
}

// The scale is 640 over the screen width, and the expected pixels are the design value divided by
// it. At width 1080, 640 becomes 640 * 1080 / 640 = 1080; at width 480, 30 becomes 30 * 480 / 640
// = 22.5.
INSTANTIATE_TEST_SUITE_P(Screens, StartupTest,
                         ::testing::Values(ScreenCase{1080, 1920, 640.f / 1080.f, 640, 1080},
                                           ScreenCase{480, 800, 640.f / 480.f, 30, 22.5f}),
                         [](const auto& info) {
                             // Cast to int because a float would print with a decimal point, which
                             // a test name may not contain.
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

using Startup = GameRun;

TEST_F(Startup, TheSplashHandsOverAfterOneAndAHalfSecondsWhateverTheBackKeyDoes) {
    launch();
    ASSERT_NE(current<SplashScreen>(), nullptr);
    // Six waits of 0.2 s make 1.2 s, with a back press before each. That stays short of the
    // handover, and the 0.25 s after the loop carries past it.
    for (int i = 0; i < 6; ++i) {
        driver->back();
        driver->wait(0.2f);
    }
    EXPECT_FALSE(eng::Director::getInstance()->isEnded());
    EXPECT_NE(current<SplashScreen>(), nullptr) << "still on the splash after 1.3 s";
    driver->wait(0.25f);
    EXPECT_NE(current<HomeScreen>(), nullptr);
}

TEST_F(Startup, OneManagerIsTheHubTheJsonClientAndThePreloadersWorker) {
    launch();
    GameManager* manager = GameManager::getInstance();
    EXPECT_EQ(GameManager::getInstance(), manager);
    EXPECT_EQ(SuperManager::getInstance(), manager);
    // The cast picks the manager's DataPacker base, so that both sides point at the same
    // subobject.
    EXPECT_EQ(current<GameScreen>()->getPacker(), static_cast<DataPacker*>(manager));
    // The preloader runs its parsing on the manager's worker when it finds one.
    EXPECT_NE(ResourceManager::getInstance(), nullptr);
}

TEST_F(Startup, PackWorkOnTheHomeScreenMovesToTheBlankScreen) {
    launchHome();
    GameManager::getInstance()->onDataWorking();
    driver->wait(0.1f);
    EXPECT_NE(current<StartScreen>(), nullptr);
    // A second notice while the blank screen is already up must leave it in place.
    GameManager::getInstance()->onDataWorking();
    EXPECT_NE(current<StartScreen>(), nullptr);
}

TEST_F(Startup, ChangeStatsAppliesTheStoredSwitchOrFlipsIt) {
    launch();
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    GameManager::getInstance()->changeStats(true);
    EXPECT_FALSE(eng::Director::getInstance()->isDisplayStats());
    // The default passed here is the opposite of what a stray write of false would give; the later
    // read uses false, so it is true only if the flip was stored.
    EXPECT_TRUE(settings->getBoolForKey("stats", true)) << "nothing stored";
    GameManager::getInstance()->changeStats(false);
    EXPECT_TRUE(eng::Director::getInstance()->isDisplayStats());
    EXPECT_TRUE(settings->getBoolForKey("stats", false));
}

struct SoundCase {
    bool music, sound;
};

class LifecycleTest : public GameRun, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(LifecycleTest, BackgroundPausesFramesAndSoundAndForegroundResumesWhatTheSettingsAllow) {
    const SoundCase& c = GetParam();
    launchHome();
    SoundManager* sound = SoundManager::getInstance();
    if (!c.music) sound->pauseMusic();
    if (!c.sound) sound->pauseSound();
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    unsigned effect = audio->playEffect("clickbutton.ogg");
    ASSERT_NE(effect, 0u);

    headless->enterBackground();
    EXPECT_FALSE(eng::Director::getInstance()->isAnimating());
    EXPECT_NE(audio->getMusicState(), eng::AudioEngine::MusicState::Playing);
    EXPECT_TRUE(audio->isEffectPaused(effect));

    headless->enterForeground();
    EXPECT_TRUE(eng::Director::getInstance()->isAnimating());
    // With music switched off, it must still be silent after the return, so the comparison is
    // against the setting.
    EXPECT_EQ(audio->getMusicState() == eng::AudioEngine::MusicState::Playing, c.music);
    EXPECT_EQ(audio->isEffectPaused(effect), !c.sound);
}

INSTANTIATE_TEST_SUITE_P(Settings, LifecycleTest,
                         ::testing::Values(SoundCase{true, true}, SoundCase{false, true}, SoundCase{true, false}),
                         [](const auto& info) {
                             return std::string(info.param.music ? "MusicOn" : "MusicOff") +
                                    (info.param.sound ? "SoundOn" : "SoundOff");
                         });

}  // namespace

namespace {

TEST_F(Startup, AResizedWindowLaysTheHomeScreenOutAgainForItsNewSize) {
    launchHome();
    setup::followWindowSize();
    // Holding a reference keeps the old screen allocated. Otherwise the new one could get the same
    // address and the pointer comparison below would prove nothing.
    eng::RefPtr<HomeScreen> before(current<HomeScreen>());
    ASSERT_NE(before.get(), nullptr);
    eng::Director::getInstance()->getOpenGLView()->setFrameSize({1080, 1920});
    driver->wait(0.1f);
    auto* after = current<HomeScreen>();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before.get()) << "a new home screen";
    EXPECT_NEAR(GameManager::getInstance()->getScale(), 640.f / 1080.f, 1e-4);
    EXPECT_EQ(entry::ScreenSize().width, 1080);
    eng::Vec2 menu = after->getMenu()->getPosition();
    EXPECT_NEAR(menu.x, 540, 0.01);
    // The menu sits 175 design units below the middle: 175 * 1080 / 640 = 295.3125, so y is 960 -
    // 295.3125 = 664.6875.
    EXPECT_NEAR(menu.y, 960 - 175 * 1080.f / 640.f, 0.01);
}

}  // namespace
