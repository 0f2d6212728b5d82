// Test fixture for the board: a headless Director, the central manager with the built configuration (BRKDATA),
// the built art and skeletons, a private writable folder, no audio device, and a running screen hosting one
// real BRKBackend whose touches come in through the view. Main thread only.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "HeadlessDirector.h"
#include "PumpUntil.h"
#include "TempWritableFolder.h"
#include "app/GameManager.h"
#include "board/BRKBackend.h"
#include "board/BRKBlock.h"
#include "board/BRKRandom.h"
#include "data/entry.h"
#include "eng/audio/AudioEngine.h"
#include "eng/base/FileUtils.h"
#include "eng/base/SaveWriter.h"
#include "eng/base/UserDefault.h"
#include "eng/scene/Sprite.h"
#include "eng/scene/SpriteFrameCache.h"
#include "net/NvEvent.h"
#include "net/SuperManager.h"
#include "services/ConfigManager.h"
#include "services/NvManager.h"
#include "services/ResourceManager.h"
#include "ui/NvScreen.h"

namespace boardtest {

// One folder for the whole program, set before the settings store is first read.
inline std::string writableFolder() {
    static const std::string folder = [] {
        const std::string& path = brktest::processWritableFolder("brk-board");
        // No device: the null backend keeps every started sound until it is stopped.
        setenv("SDL_AUDIODRIVER", "brk-no-such-driver", 1);
        // Shared pictures stay in the test's folder, not the user's.
        setenv("XDG_PICTURES_DIR", (path + "Pictures").c_str(), 1);
        return path;
    }();
    return folder;
}

// The game's own central manager: every fixture of the process shares it, since services such as the resource
// manager bind to the manager current at their first use.
inline SuperManager* hub() { return GameManager::getInstance(); }

// What a test of the board needs from the process, whatever ran before: its folder as the writable path, the
// built art among the search paths (a launch of the whole game clears them), and the built configuration in the
// central manager (other tests load configurations of their own).
inline void useBuiltGame() {
    eng::FileUtils::getInstance()->setWritablePath(writableFolder());
    eng::FileUtils::getInstance()->addSearchPath(BRK_ASSETS_DIR, true);
    hub()->loadConfig("BRKDATA");
}

// The board's, the characters' and the projectiles' skeletons, loaded once through the resource manager as the
// screen does before a game.
inline void loadSkeletons(eng::Director* director) {
    static bool loaded = false;
    if (loaded) return;
    BRKBackend::preload();
    bool done = false;
    ResourceManager::getInstance()->start([&done] { done = true; });
    if (!brktest::pumpUntil([&done] { return done; }, [director] { director->mainLoop(0.f); })) std::abort();
    loaded = true;
}

// What an earlier test saved is on disk before a test writes or removes a saved file, so that no late write
// lands over it.
inline void settleSaves() {
    EXPECT_TRUE(eng::SaveWriter::getInstance()->flush(std::chrono::seconds(60))) << "the earlier saves are written";
}

// The player of a first start, whatever ran before in this process: no saved progress, and no finished games or
// answered prompts (their count decides when an interstitial or the rate prompt follows a game over).
inline void freshPlayer() {
    settleSaves();
    eng::FileUtils::getInstance()->removeFile(writableFolder() + ConfigManager::kSaveFile);
    ConfigManager::getInstance()->loadCache();
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    settings->setIntegerForKey("playTimes", 0);
    settings->setBoolForKey("rateClicked", false);
    settings->setBoolForKey("likeClicked", false);
    NvManager::getInstance()->startRun(NvManager::storedAdServer());
}

inline std::vector<std::string>& startedSounds() {
    static std::vector<std::string> started;
    return started;
}

// From now on the sounds that start are recorded for takeSounds.
inline void recordSounds() {
    startedSounds().clear();
    eng::AudioEngine::getInstance()->setOnEffectStarted(
        [](const std::string& path) { startedSounds().push_back(std::filesystem::path(path).filename().string()); });
}

// The sounds started since the last call (or recordSounds), by file name; those still playing are stopped.
inline std::vector<std::string> takeSounds() {
    std::vector<std::string> names;
    names.swap(startedSounds());
    eng::AudioEngine::getInstance()->stopAllEffects();
    return names;
}

// The child of `parent` that shows the sprite frame `frame`, or null.
inline eng::Node* childShowing(eng::Node* parent, const std::string& frame) {
    eng::SpriteFrame* wanted = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    for (eng::Node* child : parent->getChildren())
        if (auto* sprite = dynamic_cast<eng::Sprite*>(child); sprite && wanted && sprite->isFrameDisplayed(wanted))
            return child;
    return nullptr;
}

class HostScreen : public NvScreen {
public:
    static HostScreen* create() {
        auto* screen = new HostScreen();
        screen->init();
        screen->autorelease();
        return screen;
    }
    void processEvent(NvEvent*) override {}
    bool back() override { return true; }
};

// A board that records the hints it is asked to show and what it asks of the tutorial.
class RecordingBackend : public BRKBackend {
public:
    static RecordingBackend* create() {
        auto* board = new RecordingBackend();
        board->init();
        board->autorelease();
        return board;
    }
    void showSuggest(const std::string& text, BRKBlock* tile) override { hints.emplace_back(text, tile); }
    void nextTutorial() override { ++tutorialSteps; }
    void lockTutorialScreen() override { ++tutorialLocks; }
    std::vector<std::pair<std::string, BRKBlock*>> hints;
    int tutorialSteps = 0;
    int tutorialLocks = 0;
};

class BoardTest : public HeadlessDirector {
protected:
    void SetUp() override {
        useBuiltGame();
        HeadlessDirector::SetUp();
        entry::_scale = 1.f;
        entry::_screenSize = eng::Size(640.f, 960.f);
        hub()->setSound(true);
        recordSounds();
        loadSkeletons(director);
        eng::UserDefault::getInstance()->setIntegerForKey("existed", 0);
        freshPlayer();
        // The C library's numbers, the game seeds and the presentation stream, whatever ran before.
        BRKRandom::seedRun(static_cast<uint32_t>(seed()));
        screen = HostScreen::create();
        hub()->setScreen(screen);
        eng::Scene* next = eng::Scene::create();
        next->addChild(screen);
        director->replaceScene(next);
        step();
        board = RecordingBackend::create();
        board->setOnGameOver([this](int score, int best, int gold, int level) {
            gameOvers.push_back({score, best, gold, level});
        });
        screen->addChild(board);
        board->start(false);
        step();
        audio()->stopAllEffects();
    }

    void TearDown() override {
        hub()->setScreen(nullptr);
        audio()->setOnEffectStarted(nullptr);
        audio()->stopAllEffects();
        HeadlessDirector::TearDown();
    }

    virtual long seed() const { return 7; }
    static eng::AudioEngine* audio() { return eng::AudioEngine::getInstance(); }
    static ConfigManager* progress() { return ConfigManager::getInstance(); }

    // An empty board at level 1 with the starting numbers.
    void emptyBoard() { board->clearTiles(); }

    BRKBlock* put(BRKBlock::ID id, int col, int row, bool locked = false) {
        BRKBlock* tile = board->addItem(id, col, row);
        if (locked) tile->setMovable(false);
        return tile;
    }

    std::vector<std::string> sounds() { return takeSounds(); }

    void stepSeconds(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }

    // Frames until the turn has closed (or the game ended), at most `seconds`.
    void finishTurn(float seconds = 3.f) {
        for (int i = 0; i < static_cast<int>(seconds / kDt) && board->getStatus() == BRKBackend::Resolving; ++i) step();
    }

    // Steps the game level up to `level` with score (the score grows by the experience spent).
    void raiseLevel(int level) {
        while (board->getLevel() < level)
            board->modifyScore(progress()->getNeedExp(board->getLevel() + 1, false) - board->getGameExp());
    }

    // A touch swipe from `from` by `delta`, in screen points, moving in `moves` frames.
    void swipe(eng::Vec2 from, eng::Vec2 delta, int moves = 4) {
        touchBegin(1, from);
        step();
        for (int i = 1; i <= moves; ++i) {
            touchMove(1, from + delta * (static_cast<float>(i) / moves));
            step();
        }
        touchEnd(1, from + delta);
        step();
    }

    ::testing::AssertionResult gridMatchesTiles() const {
        const std::string fault = board->gridFault();
        if (fault.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << fault;
    }

    struct GameOver {
        int score, best, gold, level;
    };
    HostScreen* screen = nullptr;
    RecordingBackend* board = nullptr;
    std::vector<GameOver> gameOvers;
};

}  // namespace boardtest
