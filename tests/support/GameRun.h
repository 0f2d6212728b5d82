// Fixture for the tests that launch the whole game (start-up, home screen, assets): the real game headless at a
// chosen screen size, with the built assets, no sound device, and the script driver for
// frames, taps and the back key. Each test gets a fresh player folder; the game's process-wide services start
// again from it at the launch, so tests run alone or together in any order. Main thread only.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptDriver.h"
#include "TempWritableFolder.h"
#include "app/GameApplication.h"
#include "app/GameManager.h"
#include "board/BRKBackend.h"
#include "data/entry.h"
#include "eng/audio/AudioEngine.h"
#include "eng/base/Director.h"
#include "eng/base/FileUtils.h"
#include "eng/base/HeadlessDriver.h"
#include "eng/base/SaveWriter.h"
#include "eng/render/FontAliases.h"
#include "eng/scene/Node.h"
#include "screens/BoardScreen.h"
#include "services/ConfigManager.h"
#include "services/NvManager.h"
#include "ui/NvScreen.h"

class GameRun : public ::testing::Test {
protected:
    static constexpr int kDynamicConfigText = 1;

    void SetUp() override {
        folder = playerFolder.path() + "/";
        previousFolder = eng::FileUtils::getInstance()->getWritablePath();
        eng::FileUtils::getInstance()->setWritablePath(folder);
        // Shared pictures land in the player's folder, never the user's own pictures.
        if (const char* pictures = std::getenv("XDG_PICTURES_DIR")) previousPictures = pictures;
        setenv("XDG_PICTURES_DIR", (folder + "Pictures").c_str(), 1);
        eng::AudioEngine::useNullBackend();
        previousRoot = eng::FileUtils::getInstance()->getResourceRoot();
        previousSearchPaths = eng::FileUtils::getInstance()->getSearchPaths();
        eng::FileUtils::getInstance()->setResourceRoot(BRK_ASSETS_DIR);
        eng::FontAliases::getInstance()->loadFile(std::string(BRK_ASSETS_DIR) + "/fonts.json");
    }
    void TearDown() override {
        eng::Director::getInstance()->reset();
        // Saves still on their way must not land in the next test's folder.
        eng::SaveWriter::getInstance()->flush();
        eng::FileUtils::getInstance()->setWritablePath(previousFolder);
        // Nor the game's files be found first by names a later test means from its own folder (the sound engine
        // keeps the paths it found, so it goes too).
        eng::FileUtils::getInstance()->setResourceRoot(previousRoot);
        eng::FileUtils::getInstance()->setSearchPaths(previousSearchPaths);
        eng::AudioEngine::end();
        if (previousPictures.empty())
            unsetenv("XDG_PICTURES_DIR");
        else
            setenv("XDG_PICTURES_DIR", previousPictures.c_str(), 1);
    }

    void launch(float width = 640.f, float height = 960.f) {
        frame = eng::Size(width, height);
        // The game reads the stored player again on every launch but its first in the process, when its services
        // start from it; a test of a single screen may have started them before from a folder of its own.
        static bool launchedBefore = false;
        if (!launchedBefore) {
            GameManager::getInstance()->loadConfig(GameApplication::kConfigFile);
            ConfigManager::getInstance()->loadCache();
            NvManager::getInstance()->startRun(NvManager::storedAdServer());
        }
        launchedBefore = true;
        app = std::make_unique<GameApplication>();
        headless = std::make_unique<eng::HeadlessDriver>(*app, frame);
        ASSERT_TRUE(headless->launch());
        // No dynamic configuration unless a test names its own address.
        GameManager::getInstance()->setText(kDynamicConfigText, "");
        driver = std::make_unique<ScriptDriver>(frame, std::string(BRK_BINARY_DIR) + "/test-shots", out);
    }
    // Launches and waits out the splash.
    void launchHome(float width = 640.f, float height = 960.f) {
        launch(width, height);
        driver->wait(1.6f);
    }

    template <typename T>
    T* current() const {
        return dynamic_cast<T*>(GameManager::getInstance()->getScreen());
    }
    // The centre of `node` in design units, where a finger would press it.
    eng::Vec2 centreOf(const eng::Node* node) const {
        const eng::Size& size = node->getContentSize();
        eng::Vec2 world = node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
        float toDesign = GameApplication::kDesignWidth / entry::ScreenWidth();
        return {world.x * toDesign, world.y * toDesign};
    }
    void tap(const eng::Node* node) { driver->tap(centreOf(node)); }
    // The current board, or null when the board screen is not current.
    BRKBackend* board() const {
        auto* screen = current<BoardScreen>();
        return screen ? screen->getBoard() : nullptr;
    }
    // A finger dragged across the middle of the board in direction `d`.
    void swipe(BRKBackend::Straight d) {
        eng::Vec2 from = centreOf(board()->getTileContainer()->getParent());
        eng::Vec2 delta = d == BRKBackend::Left    ? eng::Vec2(-150, 0)
                          : d == BRKBackend::Right ? eng::Vec2(150, 0)
                          : d == BRKBackend::Up    ? eng::Vec2(0, 150)
                                                   : eng::Vec2(0, -150);
        driver->swipe(from, from + delta, 0.1f);
    }
    template <typename T>
    T* topPopup() const {
        NvScreen* screen = NvScreen::getCurrent();
        if (!screen || screen->getPopups().empty()) return nullptr;
        return dynamic_cast<T*>(screen->getPopups().back());
    }

    brktest::TempFolder playerFolder{"brk-app"};
    std::string folder;
    std::string previousFolder;
    std::string previousPictures;
    std::string previousRoot;
    std::vector<std::string> previousSearchPaths;
    eng::Size frame;
    std::ostringstream out;
    std::unique_ptr<GameApplication> app;
    std::unique_ptr<eng::HeadlessDriver> headless;
    std::unique_ptr<ScriptDriver> driver;
};
