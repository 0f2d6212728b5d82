// Test fixture for the board screen: the real BoardScreen made current and started as a transition starts it,
// its real board, the player's progress written as a fresh "brk.dat", and taps on nodes through the view.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "board/BRKSkill.h"
#include "board/BRKTutorial.h"
#include "eng/base/EventDispatcher.h"
#include "eng/base/EventKeyboard.h"
#include "eng/render/FontAliases.h"
#include "eng/scene/Label.h"
#include "screens/BoardScreen.h"
#include "services/NativeBridge.h"
#include "services/NvManager.h"
#include "ui/Hint.h"
#include "ui/MessagePopup.h"
#include "widgets/NvLabel.h"

namespace boardtest {

struct Progress {
    int kingLevel = 1, kingExp = 0, gold = 0, reward = 0, best = 0;
};

// The saved progress file, as the game writes it, then read back into the progress.
inline void writeProgress(const Progress& p) {
    const int32_t values[6] = {
        p.kingLevel ^ p.kingExp ^ p.gold ^ p.reward ^ p.best, p.kingLevel, p.kingExp, p.gold, p.reward, p.best};
    std::string bytes;
    for (int32_t v : values)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((static_cast<uint32_t>(v) >> shift) & 0xFF));
    settleSaves();
    eng::FileUtils::getInstance()->writeStringToFile(bytes, writableFolder() + ConfigManager::kSaveFile);
    ConfigManager::getInstance()->loadCache();
}

// Records what the game asks of the shell (banner, interstitial, videos).
class ShellRecorder : public NativePlatform {
public:
    void fromCpp(int code, const std::string&) override { codes.push_back(code); }
    std::string getNativeData(int) override { return ""; }
    int count(int code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
    std::vector<int> codes;
};

class BoardScreenTest : public HeadlessDirector {
protected:
    void SetUp() override {
        useBuiltGame();
        setNativePlatform(&shell);
        HeadlessDirector::SetUp();
        entry::_scale = 1.f;
        hub()->setSound(true);
        hub()->setMusic(true);
        loadSkeletons(director);
        eng::FontAliases::getInstance()->loadFile(std::string(BRK_ASSETS_DIR) + "/fonts.json");
        // After the configuration, which reads the view's size.
        entry::_screenSize = eng::Size(640.f, screenHeight());
        eng::UserDefault::getInstance()->setIntegerForKey("existed", 0);
        // Games finished earlier in this process count towards the interstitial and the prompts: none have.
        eng::UserDefault::getInstance()->setIntegerForKey("playTimes", 0);
        NvManager::getInstance()->startRun(NvManager::storedAdServer());
        // The C library's numbers, the game seeds and the presentation stream, whatever ran before.
        BRKRandom::seedRun(7);
        freshPlayer();
        writeProgress(progress());
        openScreen(tutorial());
        recordSounds();
        audio()->stopAllEffects();
    }

    void TearDown() override {
        setNativePlatform(nullptr);
        hub()->setScreen(nullptr);
        audio()->setOnEffectStarted(nullptr);
        audio()->stopAllEffects();
        HeadlessDirector::TearDown();
    }

    virtual Progress progress() const { return Progress{}; }
    virtual bool tutorial() const { return false; }
    virtual float screenHeight() const { return 960.f; }

    void openScreen(bool tutorialMode, bool resume = false) {
        screen = BoardScreen::create(tutorialMode, resume);
        hub()->setScreen(screen);
        eng::Scene* next = eng::Scene::create();
        director->replaceScene(next);
        ASSERT_TRUE(screen->init());
        next->addChild(screen);
        // Past the click guard of a freshly started screen.
        stepSeconds(0.3f);
        board = screen->getBoard();
    }

    static eng::AudioEngine* audio() { return eng::AudioEngine::getInstance(); }
    static ConfigManager* player() { return ConfigManager::getInstance(); }

    void pressBack() {
        for (bool pressed : {true, false}) {
            eng::EventKeyboard key(eng::EventKeyboard::KeyCode::KEY_BACK, pressed);
            director->getEventDispatcher()->dispatchKeyboardEvent(key);
        }
        // Popups that fly in have arrived.
        stepSeconds(0.2f);
    }

    void stepSeconds(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }

    // The node's centre on the screen.
    static eng::Vec2 centreOf(eng::Node* node) {
        const eng::Size& size = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
    }
    // A tap, then time for the click to run and for the next click not to be dropped.
    void tap(eng::Vec2 p) {
        touchBegin(1, p);
        step();
        touchEnd(1, p);
        stepSeconds(0.3f);
    }
    void tap(eng::Node* node) { tap(centreOf(node)); }

    void swipe(eng::Vec2 from, eng::Vec2 delta) {
        touchBegin(1, from);
        step();
        for (int i = 1; i <= 4; ++i) {
            touchMove(1, from + delta * (i / 4.f));
            step();
        }
        touchEnd(1, from + delta);
        step();
    }
    // A swipe across the middle of the grid.
    void swipeBoard(BRKBackend::Straight d) {
        const eng::Vec2 delta = d == BRKBackend::Left    ? eng::Vec2(-150, 0)
                                : d == BRKBackend::Right ? eng::Vec2(150, 0)
                                : d == BRKBackend::Up    ? eng::Vec2(0, 150)
                                                         : eng::Vec2(0, -150);
        swipe(centreOf(board->getTileContainer()->getParent()), delta);
    }

    std::vector<std::string> sounds() { return takeSounds(); }
    static bool played(const std::vector<std::string>& names, const std::string& file) {
        return std::find(names.begin(), names.end(), file) != names.end();
    }

    // The text of the hint on show, or "".
    std::string hintShown() const {
        Hint* hint = screen->getHint();
        return hint && hint->isVisible() ? hint->getLabel()->getString() : std::string();
    }
    template <typename T>
    T* topPopup() const {
        const auto& popups = screen->getPopups();
        return popups.empty() ? nullptr : dynamic_cast<T*>(popups.back());
    }

    // Empties the grid and puts tiles on it.
    void layOut(const std::vector<std::tuple<BRKBlock::ID, int, int>>& tiles) {
        board->clearTiles();
        for (auto& [id, col, row] : tiles) board->addItem(id, col, row);
        step();
    }
    int countTiles(BRKBlock::ID id) const {
        int n = 0;
        for (int col = 0; col < BRKBackend::kCols; ++col)
            for (int row = 0; row < BRKBackend::kRows; ++row)
                if (BRKBlock* tile = board->getTile(col, row)) n += tile->getBRKID() == id ? 1 : 0;
        return n;
    }

    ShellRecorder shell;
    BoardScreen* screen = nullptr;
    BRKBackend* board = nullptr;
};

}  // namespace boardtest
