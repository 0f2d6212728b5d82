/*
 * Plays through the home screen as a user would, with taps, the back key and waiting, and checks
 * where each path leads. Starting a game waits on two things that can end in either order, the
 * loading and the answer to the tutorial question, and the board opens when neither is pending.
 * Some tests hold the worker thread to fix that order. Others cover quitting, the settings row,
 * the sound switches and going on with a kept game, for which a second fixture writes the save
 * before launching.
 */
#include <atomic>
#include <thread>

#include "GameRun.h"
#include "board/BRKBackend.h"
#include "data/entry.h"
#include "eng/base/SaveWriter.h"
#include "eng/base/UserDefault.h"
#include "eng/scene/Label.h"
#include "eng/scene/Scale9Sprite.h"
#include "screens/BoardScreen.h"
#include "screens/HomeScreen.h"
#include "services/ConfigManager.h"
#include "services/GameSave.h"
#include "services/NvManager.h"
#include "services/SoundManager.h"
#include "ui/ConfirmPopup.h"
#include "ui/Hint.h"
#include "ui/MessagePopup.h"
#include "widgets/NvButton.h"
#include "widgets/NvCheckbox.h"
#include "widgets/NvLabel.h"
#include "widgets/NvTouchGroup.h"

namespace {

// Launches the game to its home screen. Tests that go on using home after a board or another
// screen has replaced it must hold a reference, since the scene change releases it.
class Home : public GameRun {
protected:
    void SetUp() override {
        GameRun::SetUp();
        launchHome();
        home = current<HomeScreen>();
        ASSERT_NE(home, nullptr);
    }
    // Null for a button that is not on the menu, such as Continue when no game is kept.
    NvButton* button(int code) const { return home->getButton(code); }
    void press(int code) {
        tap(button(code));
        driver->wait(0.3f);  // past the click interval
    }
    // The hint object is created on first use and later just hidden, so both its existence and its
    // visibility count.
    bool hintShown() const { return home->getHint() && home->getHint()->isVisible(); }
    // Frames until the board's loading has ended (only the question, if any, is left).
    bool waitForLoading() {
        // Tests the Loading bit alone, because the Asking bit may still be set. It gives up after
        // 60 frames, one second, and the result tells whether the loading ended.
        for (int i = 0; i < 60 && (home->getPending() & HomeScreen::Loading); ++i) driver->wait(1.f / 60.f);
        return !(home->getPending() & HomeScreen::Loading);
    }

    // Keeps the worker busy until `open`, so the sound preloading queued behind it cannot end; frames stop
    // waiting for workers meanwhile.
    void holdWorker(std::atomic<bool>& open) {
        GameManager::getInstance()->sendTask(
            [&open] {
                while (!open) std::this_thread::yield();
            },
            nullptr);
        driver->setWaitForWorkers(false);
    }

    HomeScreen* home = nullptr;
};

// The reward is read from the configuration, so changing the tuning does not break the test. The
// "asked" flag is stored as soon as the question is shown, before any answer.
TEST_F(Home, TheFirstPlayAsksAboutTheTutorialWithTheConfiguredReward) {
    EXPECT_EQ(button(HomeScreen::Continue), nullptr) << "no game is kept";
    press(HomeScreen::Play);
    auto* question = topPopup<ConfirmPopup>();
    ASSERT_NE(question, nullptr);
    int reward = ConfigManager::getInstance()->at("config")->getInt("goldTutorial", 0);
    ASSERT_GT(reward, 0);
    EXPECT_EQ(question->getMessageLabel()->getString(),
              "Do you want play Tutorial and get " + entry::formatMoney(reward, 7) + " gold?");
    EXPECT_EQ(question->getAcceptLabel()->getString(), "Play Now!");
    EXPECT_EQ(question->getCancelLabel()->getString(), "No, thanks");
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("asked", false));
    // Neither back nor a touch outside closes it.
    driver->back();
    driver->tap({10, 10});
    EXPECT_TRUE(question->isShowing());
}

TEST_F(Home, AnsweredBeforeTheLoadingEndsTheBoardOpensWhenItEnds) {
    std::atomic<bool> open{false};
    holdWorker(open);  // the loading cannot end before the answer
    press(HomeScreen::Play);
    auto* question = topPopup<ConfirmPopup>();
    ASSERT_NE(question, nullptr);
    // The board's scene releases the home screen, yet waitForLoading still reads it afterwards.
    eng::RefPtr<HomeScreen> keep(home);
    tap(question->getAcceptButton());
    EXPECT_TRUE(home->isTutorialChosen());
    // The answer clears the Asking bit, which leaves the loading as the one thing to wait for.
    EXPECT_EQ(home->getPending(), HomeScreen::Loading);
    driver->wait(0.5f);
    EXPECT_EQ(current<HomeScreen>(), home) << "the board waits for the loading";
    open = true;
    driver->setWaitForWorkers(true);
    ASSERT_TRUE(waitForLoading());
    driver->wait(0.1f);
    auto* board = current<BoardScreen>();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->isTutorial());
}

// The other order: half a second lets the loading finish first, so the question alone holds the
// board back. Declining opens the board too, just without the tutorial.
TEST_F(Home, AnsweredAfterTheLoadingTheBoardOpensAtTheAnswer) {
    press(HomeScreen::Play);
    auto* question = topPopup<ConfirmPopup>();
    ASSERT_NE(question, nullptr);
    driver->wait(0.5f);
    EXPECT_EQ(home->getPending(), HomeScreen::Asking) << "loaded";
    EXPECT_EQ(current<HomeScreen>(), home) << "waiting for the answer";
    eng::RefPtr<HomeScreen> keep(home);
    tap(question->getCancelButton());
    driver->wait(0.1f);
    auto* board = current<BoardScreen>();
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->isTutorial());
}

// Choosing the tutorial from the menu counts as having been asked. The flag is in the stored
// settings, so it also holds for the new home screen created on the way back.
TEST_F(Home, TheTutorialButtonStoresAskedSoALaterPlayAsksNothing) {
    eng::RefPtr<HomeScreen> first(home);
    press(HomeScreen::Tutorial);
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("asked", false));
    EXPECT_EQ(topPopup<ConfirmPopup>(), nullptr);
    ASSERT_TRUE(waitForLoading());
    driver->wait(0.1f);
    ASSERT_NE(current<BoardScreen>(), nullptr);
    current<GameScreen>()->gotoHomeScreen();
    driver->wait(0.5f);
    // Coming back creates a new home screen, so the fixture's pointer must be renewed before
    // button() and press() are used again.
    home = current<HomeScreen>();
    ASSERT_NE(home, nullptr);
    eng::RefPtr<HomeScreen> second(home);  // the board replaces it when nothing is asked
    press(HomeScreen::Play);
    EXPECT_EQ(topPopup<ConfirmPopup>(), nullptr);
    EXPECT_EQ(home->getPending() & HomeScreen::Asking, 0);
}

// The end of the loading must check that its screen is still the current one. Otherwise the late
// result would pull the player out of the screen they have moved to.
TEST_F(Home, AHomeScreenNoLongerCurrentWhenItsLoadingEndsOpensNothing) {
    std::atomic<bool> open{false};
    holdWorker(open);
    eng::RefPtr<HomeScreen> keep(home);
    press(HomeScreen::Tutorial);
    ASSERT_EQ(home->getPending(), HomeScreen::Loading);
    // Pack work takes the player elsewhere while the board still loads.
    GameManager::getInstance()->onDataWorking();
    driver->wait(0.1f);
    ASSERT_NE(current<GameScreen>(), home);
    GameScreen* elsewhere = current<GameScreen>();
    open = true;
    driver->setWaitForWorkers(true);
    ASSERT_TRUE(waitForLoading());
    driver->wait(0.5f);
    EXPECT_EQ(current<BoardScreen>(), nullptr) << "the old home screen opened a board";
    EXPECT_EQ(current<GameScreen>(), elsewhere);
}

TEST_F(Home, BackTwiceWithinASecondQuits) {
    driver->back();
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(home->getHint()->getLabel()->getString(), entry::getString(12));
    // The hint keeps off the menu's buttons.
    const eng::Rect hint = home->getHint()->getBackground()->getBoundingBox();
    // The hint and the buttons have different parents, so their boxes are compared in world
    // coordinates.
    const eng::Vec2 low = home->getHint()->convertToWorldSpace(hint.origin);
    const eng::Vec2 high =
        home->getHint()->convertToWorldSpace(hint.origin + eng::Vec2(hint.size.width, hint.size.height));
    for (int code = 0; code < HomeScreen::kButtonCount; ++code) {
        NvButton* b = button(code);
        if (!b) continue;
        const eng::Rect box = b->getBoundingBox();
        const eng::Vec2 bottom = home->getMenu()->convertToWorldSpace(box.origin);
        const eng::Vec2 top =
            home->getMenu()->convertToWorldSpace(box.origin + eng::Vec2(box.size.width, box.size.height));
        // Two boxes are apart if one ends before the other begins on at least one axis. Touching
        // edges count as apart.
        const bool apart = high.y <= bottom.y || top.y <= low.y || high.x <= bottom.x || top.x <= low.x;
        EXPECT_TRUE(apart) << "button " << code;
    }
    // 0.8 seconds keeps the second press within the one second allowed for quitting.
    driver->wait(0.8f);
    driver->back();
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());
}

// At 1.5 seconds the first press has expired, so the second counts as a first press again and
// shows the hint anew. The last wait is long enough for that hint to go away.
TEST_F(Home, BackOneAndAHalfSecondsApartShowsTheHintTwice) {
    driver->back();
    EXPECT_TRUE(hintShown());
    driver->wait(1.5f);
    driver->back();
    EXPECT_FALSE(eng::Director::getInstance()->isEnded());
    EXPECT_TRUE(hintShown());
    driver->wait(3.5f);
    EXPECT_FALSE(hintShown());
}

TEST_F(Home, BackWhileAGameStartsDoesNothing) {
    eng::RefPtr<HomeScreen> keep(home);
    // A plain tap, as press() would run a further 0.3 seconds, in which the loading could end and
    // the board replace this screen.
    tap(button(HomeScreen::Tutorial));
    EXPECT_FALSE(home->getMenu()->isEnable());
    driver->back();
    driver->back();
    EXPECT_FALSE(eng::Director::getInstance()->isEnded());
    EXPECT_FALSE(hintShown());
}

TEST_F(Home, SettingsTwiceReturnsTheMenuToItsStartingLayout) {
    // Buttons not on the menu get a placeholder, so the index in the list stays equal to the
    // button's code.
    std::vector<eng::Vec2> start;
    for (int code = 0; code < HomeScreen::kButtonCount; ++code)
        start.push_back(button(code) ? button(code)->getPosition() : eng::Vec2());
    press(HomeScreen::Setting);
    driver->wait(0.5f);
    EXPECT_EQ(home->getMenuState(), 1);
    // The open settings place the row in steps of one unit around the centre: Music at -1, Sound
    // at 0, Setting at 1 and More at 3.
    float unit = entry::scalef(HomeScreen::kUnit);
    EXPECT_NEAR(button(HomeScreen::Music)->getPosition().x, -unit, 0.5f);
    EXPECT_NEAR(button(HomeScreen::Sound)->getPosition().x, 0, 0.5f);
    EXPECT_NEAR(button(HomeScreen::Setting)->getPosition().x, unit, 0.5f);
    EXPECT_NEAR(button(HomeScreen::More)->getPosition().x, 3 * unit, 0.5f);
    press(HomeScreen::Setting);
    driver->wait(0.5f);
    EXPECT_EQ(home->getMenuState(), 0);
    for (int code = 0; code < HomeScreen::kButtonCount; ++code) {
        if (!button(code)) continue;
        EXPECT_NEAR(button(code)->getPosition().x, start[code].x, 0.5f) << code;
        EXPECT_NEAR(button(code)->getPosition().y, start[code].y, 0.5f) << code;
    }
}

// A selected checkbox means switched off, the reverse of the stored value. Music requested while
// it is off is loaded but paused, so switching it on again has something to resume.
TEST_F(Home, MusicSwitchedOffStaysPausedOnTheNextPlayMusic) {
    press(HomeScreen::Setting);
    driver->wait(0.5f);
    press(HomeScreen::Music);
    auto* music = static_cast<NvCheckbox*>(button(HomeScreen::Music));
    EXPECT_TRUE(music->isSelected());
    // Reading with a default of true makes the check fail if nothing was stored.
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey("Music", true));
    SoundManager::getInstance()->playMusic("battletheme.mp3", 1);
    EXPECT_EQ(eng::AudioEngine::getInstance()->getMusicState(), eng::AudioEngine::MusicState::Paused);
    press(HomeScreen::Music);
    EXPECT_FALSE(music->isSelected());
    EXPECT_EQ(eng::AudioEngine::getInstance()->getMusicState(), eng::AudioEngine::MusicState::Playing);
}

TEST_F(Home, SoundSwitchedOffIsStoredAndTheClickAfterTurningItOnIsHeard) {
    press(HomeScreen::Setting);
    driver->wait(0.5f);
    press(HomeScreen::Sound);
    EXPECT_TRUE(static_cast<NvCheckbox*>(button(HomeScreen::Sound))->isSelected());
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey("Sound", true));
    // Clears earlier clicks, so the list read below holds what the next tap starts. That is a tap
    // without the wait of press(), during which a short sound could end.
    eng::AudioEngine::getInstance()->stopAllEffects();
    tap(button(HomeScreen::Sound));
    auto files = eng::AudioEngine::getInstance()->getActiveEffectFiles();
    ASSERT_FALSE(files.empty());
    EXPECT_NE(files.back().find("clickbutton2.ogg"), std::string::npos);
}

// With no address configured the button has nothing to open, so the player gets a message and the
// browser is left alone.
TEST_F(Home, MoreGamesWithoutAnAddressShowsTheMessage) {
    press(HomeScreen::More);
    auto* message = topPopup<MessagePopup>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getMessageLabel()->getString(), entry::getString(0));
    EXPECT_EQ(message->getButtonLabel()->getString(), "OK");
}

TEST_F(Home, MoreGamesOpensTheDynamicConfigurationsAddress) {
    NvManager::getInstance()->add("moregameAndroid", std::string("https://games.example/more"));
    press(HomeScreen::More);
    EXPECT_EQ(driver->getOpened(), std::vector<std::string>{"https://games.example/more"});
    EXPECT_EQ(topPopup<MessagePopup>(), nullptr);
}

}  // namespace

namespace {

// A game cut short is kept in the writable folder before the game starts.
class HomeWithAKeptGame : public Home {
protected:
    // Calls the base of Home and not Home itself, which would launch the home screen before the
    // save exists. The menu then would have no Continue button.
    void SetUp() override {
        GameRun::SetUp();
        if (IsSkipped()) return;
        kept.level = 4;
        kept.gameExp = 30;
        kept.score = 3456;
        const int numbers[] = {8000, 0, 450, 120};
        std::copy(std::begin(numbers), std::end(numbers), kept.numbers);
        // Empties the whole board first, so the three pieces placed next are the only ones on it.
        std::fill(std::begin(kept.cells), std::end(kept.cells), GameSave::kEmpty);
        kept.cells[0] = BRKBlock::Castle;
        kept.cells[5] = BRKBlock::Human;
        kept.cells[19] = BRKBlock::Stone;
        kept.next = BRKBlock::Catapult;
        for (GameSave::Skill& skill : kept.skills) skill = {0, 0, 0, 100};
        GameSave::write(kept);
        // The save is written in the background. Without the flush the home screen could look for
        // it too early and find none.
        eng::SaveWriter::getInstance()->flush();
        launchHome();
        home = current<HomeScreen>();
        ASSERT_NE(home, nullptr);
    }
    GameSave::State kept;
};

TEST_F(HomeWithAKeptGame, ContinueTakesTheFreeCornerStepsAsideForTheSettingsAndGoesOnWithTheGame) {
    NvButton* resume = button(HomeScreen::Continue);
    ASSERT_NE(resume, nullptr);
    const float unit = entry::scalef(HomeScreen::kUnit);
    EXPECT_NEAR(resume->getPosition().x, unit, 0.5f);
    EXPECT_NEAR(resume->getPosition().y, -0.5f * unit, 0.5f);
    press(HomeScreen::Setting);
    driver->wait(0.5f);
    // With the settings open, More moves to three units, so Continue has to go beyond that.
    EXPECT_GT(resume->getPosition().x, 3 * unit) << "out of the settings' way";
    press(HomeScreen::Setting);
    driver->wait(0.5f);
    EXPECT_NEAR(resume->getPosition().x, unit, 0.5f);

    press(HomeScreen::Continue);
    EXPECT_EQ(topPopup<ConfirmPopup>(), nullptr) << "a kept game asks nothing about the tutorial";
    // Waits frame by frame for up to 300 frames, five seconds, and stops as soon as the board is
    // the current screen.
    for (int i = 0; i < 300 && !current<BoardScreen>(); ++i) driver->wait(1.f / 60.f);
    auto* screen = current<BoardScreen>();
    ASSERT_NE(screen, nullptr);
    // Comparing the encoded forms checks everything a save holds in one go, with no need to
    // compare field by field.
    EXPECT_EQ(GameSave::encode(screen->getBoard()->captureGame()), GameSave::encode(kept));
}

}  // namespace
