// Fixture for the desktop shell's overlays: the dialog fixture (assets, fonts, texts, taps) with a game screen
// that records the application events it is handed, the desktop bridge installed, and an offscreen backend
// for screenshots. Main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "DesktopBridge.h"
#include "DialogFixture.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/scene/SpriteFrameCache.h"
#include "net/NvEvent.h"
#include "screens/GameScreen.h"

// Records the program-wide events; `passOn` also lets the game screen handle them.
class RecordingGameScreen : public GameScreen {
public:
    static RecordingGameScreen* create() {
        auto* screen = new RecordingGameScreen();
        screen->init();
        screen->autorelease();
        return screen;
    }
    void onGlobalEvent(NvEvent* event) override {
        heard.emplace_back(event->type, event->text);
        if (passOn) GameScreen::onGlobalEvent(event);
    }
    std::vector<std::pair<int, std::string>> heard;
    bool passOn = false;
};

class ShellFixture : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gov.plist");
        game = RecordingGameScreen::create();
        manager.setScreen(game);
        eng::Scene* next = eng::Scene::create();
        next->addChild(game);
        director->replaceScene(next);
        stepSeconds(0.5f);
        bridge.install();
    }
    void TearDown() override {
        director->setRenderBackend(nullptr);
        DialogFixture::TearDown();
    }

    // Draws the next frame offscreen into BRK_BINARY_DIR/screenshots/<name>.png.
    bool screenshot(const std::string& name) {
        director->setRenderBackend(&backend);
        step();
        director->setRenderBackend(nullptr);
        const std::string dir = std::string(BRK_BINARY_DIR) + "/screenshots/";
        std::filesystem::create_directories(dir);
        return backend.saveToFile(dir + name + ".png");
    }
    // Bottom-up, like the window's pixels.
    eng::Color4B pixel(int x, int y) const {
        return backend.getPixel(x, static_cast<int>(backend.getTargetSize().height) - 1 - y);
    }

    std::vector<std::string> opened;
    DesktopBridge bridge{[this](const std::string& url) {
        opened.push_back(url);
        return true;
    }};
    RecordingGameScreen* game = nullptr;
    eng::OffscreenRenderBackend backend{640, 960};
};
