// Fixture for the start-up and home screen tests: the real game launched headless at a chosen screen size
// in the process's own writable folder, with the built assets, no sound device, and the script driver for
// frames, taps and the back key. Main thread only; each test runs in a process of its own under ctest.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "ScriptDriver.h"
#include "TempWritableFolder.h"
#include "app/GameApplication.h"
#include "app/GameManager.h"
#include "data/entry.h"
#include "eng/audio/AudioEngine.h"
#include "eng/base/Director.h"
#include "eng/base/FileUtils.h"
#include "eng/base/HeadlessDriver.h"
#include "eng/render/FontAliases.h"
#include "eng/scene/Node.h"
#include "ui/NvScreen.h"

class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        // The game's singletons live as long as the process, so every test starts one of its own.
        static int started = 0;
        if (started++ > 0) GTEST_SKIP() << "one test per process (as ctest runs them)";
        folder = brktest::processWritableFolder("brk-app");
        eng::AudioEngine::useNullBackend();
        eng::FileUtils::getInstance()->setResourceRoot(BRK_ASSETS_DIR);
        eng::FontAliases::getInstance()->loadFile(std::string(BRK_ASSETS_DIR) + "/fonts.json");
    }
    void TearDown() override { eng::Director::getInstance()->reset(); }

    void launch(float width = 640.f, float height = 960.f) {
        frame = eng::Size(width, height);
        app = std::make_unique<GameApplication>();
        headless = std::make_unique<eng::HeadlessDriver>(*app, frame);
        ASSERT_TRUE(headless->launch());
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
    template <typename T>
    T* topPopup() const {
        NvScreen* screen = NvScreen::getCurrent();
        if (!screen || screen->getPopups().empty()) return nullptr;
        return dynamic_cast<T*>(screen->getPopups().back());
    }

    std::string folder;
    eng::Size frame;
    std::ostringstream out;
    std::unique_ptr<GameApplication> app;
    std::unique_ptr<eng::HeadlessDriver> headless;
    std::unique_ptr<ScriptDriver> driver;
};
