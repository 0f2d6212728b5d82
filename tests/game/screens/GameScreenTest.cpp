/*
 * Runs a GameScreen without a window and checks how it handles events, hints, loading, skeletons
 * and background tasks. The fixture loads a small configuration, resets the player's progress and
 * puts a recording screen into a running scene. Tests then push events into the manager, step
 * frames and read the log of which handler heard what, and in which frame. The manager, the
 * settings and the writable folder are shared by the whole process, so set-up and tear-down clear
 * what one test could leave to the next.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessDirector.h"
#include "PumpUntil.h"
#include "TempWritableFolder.h"
#include "app/GameManager.h"
#include "data/Obj.h"
#include "data/entry.h"
#include "eng/audio/AudioEngine.h"
#include "eng/base/FileUtils.h"
#include "eng/base/SaveWriter.h"
#include "eng/scene/Label.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "net/NvEvent.h"
#include "net/SuperManager.h"
#include "screens/GameScreen.h"
#include "screens/StartScreen.h"
#include "services/ConfigManager.h"
#include "services/SkeletonGroup.h"
#include "ui/Hint.h"
#include "ui/MessagePopup.h"
#include "ui/NvLoading.h"
#include "widgets/NvLabel.h"

namespace {

// A private writable folder for this program, set before any settings or progress are read.
std::string gameScreenFolder() { return brktest::processWritableFolder("brk-gamescreen"); }

// One delivery of an event, logged in order of arrival. The value of ok is -1 for anything but a
// network response, and popups log frame 0 because they don't follow the fixture's frame count.
struct Heard {
    std::string where;
    int type;
    int ok;
    int frame;
};

// Logs what reaches the three handlers a screen has, with the frame it came in. The test reads the
// log instead of guessing from side effects which handler ran.
class RecordingScreen : public GameScreen {
public:
    static RecordingScreen* create() {
        auto* screen = new RecordingScreen();
        screen->init();
        screen->autorelease();
        return screen;
    }
    // Returning true consumes the event. Type -20 is the one this screen consumes, so a test can
    // tell an event that stops here from one that goes on to the global handler.
    bool onEvent(NvEvent* event) override {
        heard.push_back({"screen", event->type, -1, frame});
        return event->type == -20;
    }
    // Logs first, then hands over to the real handler. Without that call the gold credit and the
    // save warning checked below would not happen.
    void onGlobalEvent(NvEvent* event) override {
        heard.push_back({"global", event->type, -1, frame});
        GameScreen::onGlobalEvent(event);
    }
    bool onNetworkEvent(int ok, int type, Obj*) override {
        heard.push_back({"network", type, ok, frame});
        return false;
    }
    std::vector<Heard> heard;
    int frame = 0;
};

// A popup that logs the application events offered to it and consumes a single type. The log
// belongs to the test and is held by plain pointer, so it must live as long as events can still be
// delivered to the popup.
class ConsumingPopup : public NvPopup {
public:
    static ConsumingPopup* create(const std::string& name, int consumes, std::vector<Heard>* log) {
        auto* popup = new ConsumingPopup();
        popup->init();
        popup->autorelease();
        popup->_name = name;
        popup->_consumes = consumes;
        popup->_log = log;
        return popup;
    }
    bool onEvent(NvEvent* event) override {
        _log->push_back({_name, event->type, -1, 0});
        return event->type == _consumes;
    }

private:
    std::string _name;
    int _consumes = 0;
    std::vector<Heard>* _log = nullptr;
};

// One bone, one region, two animations.
struct SkeletonFiles {
    const char* atlas;
    const char* json;
};
// The order of the animations matters: "walk" comes first, and the skeleton test expects the first
// one to play. The atlas names walker.png, but the test writes just the atlas and the JSON.
const SkeletonFiles kWalker = {
    "\nwalker.png\nsize: 16, 16\nformat: RGBA8888\nfilter: Linear, Linear\nrepeat: none\nbody\n  rotate: false\n"
    "  xy: 0, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n",
    R"({"skeleton":{},"bones":[{"name":"root"}],"slots":[{"name":"body","bone":"root","attachment":"body"}],)"
    R"("skins":{"default":{"body":{"body":{"width":16,"height":16}}}},)"
    R"("animations":{"walk":{"bones":{"root":{"rotate":[{"time":0,"angle":0},{"time":1,"angle":90}]}}},)"
    R"("attack":{"bones":{"root":{"rotate":[{"time":0,"angle":0},{"time":0.5,"angle":-30}]}}}}})"};

// Builds a fresh player and a RecordingScreen in a running scene for each test. The screen is the
// manager's current one and also a child of the scene, and both links are needed: the manager
// delivers events to it, the scene keeps it alive.
class GameScreenTest : public HeadlessDirector {
protected:
    void SetUp() override {
        gameScreenFolder();
        // A driver name SDL cannot find keeps the tests off real sound hardware. It has to be set
        // before the base set-up, which may start the audio.
        setenv("SDL_AUDIODRIVER", "brk-no-such-driver", 1);
        HeadlessDirector::SetUp();
        entry::_scale = 1.f;
        // The game's own tuning (the progress store reads it once per process), texts of this test's own.
        hub.loadConfig(std::string(BRK_ASSETS_DIR) + "/BRKDATA");
        // The tuning has to be read before the second loadConfig below replaces the configuration
        // it comes from.
        const std::string tuning = hub.getText(0);
        ASSERT_FALSE(tuning.empty());
        Obj config;
        const std::string json =
            R"({"attrs":["ec","msg"],"order":["en"],"text":[],)"
            R"("en":["","","","","You got %s gold","","","","","","","","","Something went wrong"]})";
        config.loadFrom(json.data(), static_cast<int>(json.size()));
        // The tuning becomes the first entry of the empty "text" list, so it keeps the index 0 it
        // was read from.
        config.at("text")->add(tuning);
        std::string configPath = gameScreenFolder() + "GAMESCREEN";
        // Saved and loaded again because loadConfig takes a path, so the test's texts go through
        // the same reading code as the game's own.
        entry::encryptAndSave(&config, configPath, 8);
        hub.loadConfig(configPath);
        // A fresh player, whatever ran before in this process (its last save landed first).
        eng::SaveWriter::getInstance()->flush();
        eng::FileUtils::getInstance()->removeFile(gameScreenFolder() + ConfigManager::kSaveFile);
        ConfigManager::getInstance()->loadCache();
        // The content is not real audio. The file merely has to exist under this name for the gold
        // sound to be found when a test listens for it.
        eng::FileUtils::getInstance()->writeStringToFile("sound", gameScreenFolder() + "golddrop.ogg");
        screen = RecordingScreen::create();
        hub.setScreen(screen);
        eng::Scene* next = eng::Scene::create();
        next->addChild(screen);
        director->replaceScene(next);
        frame();
    }
    void TearDown() override {
        // The shared manager keeps neither this test's screen nor its unread events.
        hub.setScreen(nullptr);
        hub.clearEvents();
        HeadlessDirector::TearDown();
    }
    // The count goes up before the step, so an event delivered during a step is logged with that
    // step's number.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ++screen->frame;
            step();
        }
    }
    // Null until the first hint has been shown.
    const Hint* hint() const { return screen->getHint(); }

    // The game's own manager, which every fixture of the process shares.
    SuperManager& hub = *GameManager::getInstance();
    // Not owned here. Once another scene replaces this one the pointer dangles, and frame() must
    // not be called any more because it writes to the screen.
    RecordingScreen* screen = nullptr;
};

// Type -11 stops at the top popup, -10 passes it and stops at the bottom one, -20 passes both and
// is consumed by the screen, and -21 goes all the way to the global handler. Four events get four
// frames.
TEST_F(GameScreenTest, OpenPopupsSeeApplicationEventsFirstTopmostFirst) {
    std::vector<Heard> popupLog;
    ConsumingPopup::create("bottom", -10, &popupLog)->show();
    ConsumingPopup::create("top", -11, &popupLog)->show();
    frame();
    hub.pushEvent(-11, "");
    hub.pushEvent(-10, "");
    hub.pushEvent(-20, "");
    hub.pushEvent(-21, "");
    frame(4);
    std::vector<std::string> order;
    for (const Heard& h : popupLog) order.push_back(h.where + std::to_string(h.type));
    EXPECT_EQ(order, (std::vector<std::string>{"top-11", "top-10", "bottom-10", "top-20", "bottom-20", "top-21",
                                               "bottom-21"}));
    std::vector<std::string> screenOrder;
    for (const Heard& h : screen->heard) screenOrder.push_back(h.where + std::to_string(h.type));
    EXPECT_EQ(screenOrder, (std::vector<std::string>{"screen-20", "screen-21", "global-21"}))
        << "consumed events never reach the screen; the screen's own consumes before the global handler";
}

// The second argument is the value of the response. Type 5 fails for its value 0, type 7 for its
// error code 3, while 6 has a value and code 0. Four entries in total also show that a response is
// not offered to the application event handlers as well.
TEST_F(GameScreenTest, NetworkResponsesAreOkOnlyWithAValueAndNoErrorCode) {
    hub.pushEvent(5, 0, R"({"ec":0})");
    hub.pushEvent(6, 1, R"({"ec":0})");
    hub.pushEvent(7, 1, R"({"ec":3})");
    hub.pushEvent(8, 1, "not json");
    frame(4);
    ASSERT_EQ(screen->heard.size(), 4u);
    EXPECT_EQ(screen->heard[0].ok, 0);
    EXPECT_EQ(screen->heard[1].ok, 1);
    EXPECT_EQ(screen->heard[2].ok, 0);
    EXPECT_EQ(screen->heard[3].ok, 1) << "a body that is not JSON is an empty map";
}

// Event -8 leads to a second event, -1000, which carries the gold and is heard in the following
// frame. The credit and the message belong to that second one.
TEST_F(GameScreenTest, ACompletedVideoCreditsTheAdsGoldOneFrameLater) {
    int goldBefore = ConfigManager::getInstance()->getGold();
    std::vector<std::string> started;
    // The callback refers to the local vector, so it has to be taken off before the vector goes
    // out of scope.
    eng::AudioEngine::getInstance()->setOnEffectStarted([&](const std::string& path) { started.push_back(path); });
    hub.pushEvent(-8, "");
    frame();
    ASSERT_EQ(screen->heard.back().type, -8);
    int raisedAt = screen->heard.back().frame;
    frame();
    ASSERT_EQ(screen->heard.back().type, -1000);
    EXPECT_EQ(screen->heard.back().frame, raisedAt + 1);
    EXPECT_EQ(ConfigManager::getInstance()->getGold(), goldBefore + 300);

    ASSERT_FALSE(screen->getPopups().empty());
    auto* message = dynamic_cast<MessagePopup*>(screen->getPopups().back());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getMessageLabel()->getString(), "You got 300 gold");
    eng::AudioEngine::getInstance()->setOnEffectStarted(nullptr);
    ASSERT_EQ(started.size(), 1u);
    // Compares the part after the last slash, since the path in front of it depends on the
    // writable folder.
    EXPECT_EQ(started[0].substr(started[0].find_last_of('/') + 1), "golddrop.ogg");

    // Nothing at all, digits followed by letters, and a number too large for a 32-bit int, whose
    // limit is 2147483647.
    for (const char* bad : {"", "12abc", "99999999999"}) {
        hub.pushEvent(-1000, bad);
        frame();
    }
    EXPECT_EQ(ConfigManager::getInstance()->getGold(), goldBefore + 300) << "only a whole number is credited";
}

// The expected words are not in the fixture's "en" list, so this message does not depend on the
// loaded texts.
TEST_F(GameScreenTest, AFailedSaveTellsThePlayer) {
    hub.pushEvent(ConfigManager::kSaveFailedEvent, "");
    frame();
    ASSERT_FALSE(screen->getPopups().empty());
    auto* message = dynamic_cast<MessagePopup*>(screen->getPopups().back());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getMessageLabel()->getString(), "progress cannot be saved");
}

TEST_F(GameScreenTest, HintsShowTextsOfFourBytesOrMoreForTheirSeconds) {
    // Two bytes are below the limit of four, so not even the hint object is created.
    screen->showHint("ab", 1.f);
    EXPECT_EQ(hint(), nullptr);
    screen->showHint("abcd", 1.f);
    ASSERT_NE(hint(), nullptr);
    EXPECT_TRUE(hint()->isVisible());
    EXPECT_EQ(hint()->getLocalZOrder(), GameScreen::kHintZ);
    EXPECT_EQ(hint()->getPosition(), eng::Vec2(320.f, 380.f));
    // After 50 frames the one second is not yet over; after 15 more, 65 in total, it is.
    frame(50);
    EXPECT_TRUE(hint()->isVisible());
    frame(15);
    EXPECT_FALSE(hint()->isVisible());

    // Without a body there is no server message, so the general error text from the configuration
    // is shown.
    screen->notifyError(nullptr);
    EXPECT_EQ(hint()->getLabel()->getString(), "Something went wrong");
    Obj* body = Obj::create(Obj::Map);
    body->add("msg", std::string("Server says no"));
    EXPECT_FALSE(screen->hasNoError(false, body));
    EXPECT_EQ(hint()->getLabel()->getString(), "Server says no");
    // Success leaves the hint as it was, which is why the server's words are still there
    // afterwards. The body may be null in this case.
    EXPECT_TRUE(screen->hasNoError(true, nullptr));
    EXPECT_EQ(hint()->getLabel()->getString(), "Server says no");
}

// Starting twice adds one child, not two, and does not count the calls: a single finish removes
// the veil. A finish with nothing shown is harmless.
TEST_F(GameScreenTest, LoadingVeilsTheScreenOnceUntilItFinishes) {
    const size_t children = screen->getChildrenCount();
    screen->startLoading();
    screen->startLoading();
    EXPECT_TRUE(screen->isLoadingShown());
    EXPECT_EQ(screen->getChildrenCount(), children + 1);
    screen->finishLoading();
    EXPECT_FALSE(screen->isLoadingShown());
    EXPECT_EQ(screen->getChildrenCount(), children);
    screen->finishLoading();
}

// The cache goes by name alone, so asking for "hero" at scale 2 returns the group made at scale 1.
TEST_F(GameScreenTest, TheSkeletonCacheKeepsTheFirstScale) {
    SkeletonGroup* first = screen->createSkeletonConfig("hero", 1.f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(screen->createSkeletonConfig("hero", 2.f), first);
    EXPECT_FLOAT_EQ(first->getScale(), 1.f);
    EXPECT_EQ(screen->createSkeletonConfig("", 1.f), nullptr);
    EXPECT_EQ(screen->createSkeletonAnimation("missing-skeleton", 1.f), nullptr);
    // The entries are "hero" and "missing-skeleton": a name whose files cannot be loaded still
    // takes a place, the empty name does not. The walker later makes it three, as asking again for
    // the missing one adds nothing.
    EXPECT_EQ(screen->getSkeletonCacheSize(), 2u);
    EXPECT_EQ(screen->addSkeletonAnimation("missing-skeleton", eng::Vec2(1.f, 2.f), true), nullptr);

    // A skeleton with animations "walk" then "attack": the first plays, looping, where it was put.
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->writeStringToFile(kWalker.atlas, gameScreenFolder() + "walker.atlas");
    files->writeStringToFile(kWalker.json, gameScreenFolder() + "walker.json");
    eng::SkeletonAnimation* walker = screen->addSkeletonAnimation("walker", eng::Vec2(100.f, 200.f), true);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->getParent(), screen);
    EXPECT_EQ(walker->getPosition(), eng::Vec2(100.f, 200.f));
    ASSERT_NE(walker->getCurrent(0), nullptr);
    EXPECT_EQ(walker->getCurrent(0)->getAnimationName(), "walk");
    EXPECT_TRUE(walker->getCurrent(0)->getLoop());
    EXPECT_EQ(walker->getName(), "walker");
    EXPECT_EQ(screen->getSkeletonCacheSize(), 3u);
    screen->clearSkeletonAnimationCache();
    EXPECT_EQ(screen->getSkeletonCacheSize(), 0u);
}

TEST_F(GameScreenTest, WorkingOnPacksMovesToOneStartScreen) {
    screen->onDataWorking();
    // The manager already points to the new screen, while the director changes scenes at the next
    // step.
    auto* start = dynamic_cast<StartScreen*>(hub.getScreen());
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(director->isNextDeltaTimeZero());
    // Uses step() and not frame(), because frame() would write to the screen that is destroyed
    // here.
    step();  // the old scene goes, and this screen with it
    EXPECT_EQ(start->getParent(), director->getRunningScene());

    start->onDataWorking();
    step();
    EXPECT_EQ(hub.getScreen(), start) << "already on a start screen: nothing";
    EXPECT_EQ(start->getParent(), director->getRunningScene());
}

TEST_F(GameScreenTest, LoadingTasksReportBytesFileByFileThenLeaveTheScreen) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // The sizes are what the progress counts: 5 and 10 bytes give a total of 15, reported as 0,
    // then 5, then 15.
    files->writeStringToFile("12345", gameScreenFolder() + "first.png");
    files->writeStringToFile("1234567890", gameScreenFolder() + "second.png");
    std::vector<std::pair<long long, long long>> progress;
    int done = 0;
    NvLoading* task = screen->createLoadingTask();
    task->add("first.png")->add("second.png");
    task->setOnProgress([&](long long loaded, long long total) { progress.emplace_back(loaded, total); });
    task->setOnDone([&] { ++done; });
    task->execute();
    EXPECT_TRUE(progress.empty()) << "starts at the next frame";
    // The texture cache decodes on its worker: frames until it has answered.
    EXPECT_TRUE(brktest::pumpUntil([&] { return done != 0; }, [this] { frame(); }));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(progress, (std::vector<std::pair<long long, long long>>{{0, 15}, {5, 15}, {15, 15}}))
        << "files that are not pictures still count as loaded";
    EXPECT_TRUE(screen->getLoadingTasks().empty());
}

// The task would start at the next frame, and the screen stops before that. The 30 frames
// afterwards give a late callback time to show itself.
TEST_F(GameScreenTest, StoppingTheScreenAbortsItsLoadingTasks) {
    int done = 0, reports = 0;
    NvLoading* task = screen->createLoadingTask();
    task->add("never-loaded.png")->add("another.png");
    task->setOnDone([&] { ++done; });
    task->setOnProgress([&](long long, long long) { ++reports; });
    task->execute();
    screen->onStop();
    EXPECT_TRUE(screen->getLoadingTasks().empty());
    frame(30);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(reports, 0);
}

}  // namespace
