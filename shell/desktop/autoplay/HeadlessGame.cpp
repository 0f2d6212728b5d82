/*
 * Sets up the engine, the player's folder and the configuration without a window, and takes them
 * down again. Both ways to start share the same preparation; the full one then loads the skeletons
 * and puts a board screen into a scene, while the rules-only one stops there and leaves screen and
 * board null. A start that fails midway leaves some pointers null, which the destructor allows
 * for.
 */
#include "HeadlessGame.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "data/entry.h"
#include "eng/base/Director.h"
#include "eng/base/FileUtils.h"
#include "eng/base/GLView.h"
#include "eng/base/SaveWriter.h"
#include "eng/base/UserDefault.h"
#include "eng/render/FontAliases.h"
#include "eng/scene/Scene.h"
#include "net/SuperManager.h"
#include "screens/BoardScreen.h"
#include "screens/GameOverPopup.h"
#include "services/ResourceManager.h"

namespace {

constexpr float kWidth = 640.f, kHeight = 1136.f;

}  // namespace

// The order matters: the hub lets go of the screen before our reference is dropped, and the
// director is reset while the hub still exists. Both flushes must come before the folder is
// removed, or a late write could meet a missing folder.
HeadlessGame::~HeadlessGame() {
    if (_hub) _hub->setScreen(nullptr);
    if (_screen) _screen->release();
    eng::Director::getInstance()->reset();
    if (_hub) _hub->release();
    // The settings now, so the store has nothing left to write into the folder at exit; then the writer thread
    // may still be replacing files.
    eng::UserDefault::getInstance()->flush();
    eng::SaveWriter::getInstance()->flush();
    std::error_code ignored;
    // A folder named by the caller is kept. Errors are dropped because a destructor has nobody to
    // report them to.
    if (_temporary) std::filesystem::remove_all(_folder, ignored);
}

bool HeadlessGame::prepare(const std::string& assets, const std::string& writable, std::string* error) {
    std::error_code failed;
    if (writable.empty()) {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/brick-rampart-autoplay-XXXXXX";
        if (!mkdtemp(pattern)) {
            *error = "cannot make a temporary folder";
            return false;
        }
        _folder = pattern;
        _temporary = true;
    } else {
        _folder = writable;
        std::filesystem::create_directories(_folder, failed);
        // The outcome is judged here rather than by `failed`, so a folder that already exists is
        // fine.
        if (!std::filesystem::is_directory(_folder)) {
            *error = "cannot use the folder " + writable;
            return false;
        }
    }
    // Neither branch leaves _folder empty, so back() is valid.
    if (_folder.back() != '/') _folder += '/';
    // No device: sounds are played into nothing.
    setenv("SDL_AUDIODRIVER", "brk-no-such-driver", 1);
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setWritablePath(_folder);
    files->removeStaleTemporaries(_folder);
    files->addSearchPath(assets, true);
    eng::FontAliases::getInstance()->loadFile(assets + "/fonts.json");

    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::GLView* view = eng::GLView::createWithFrameSize(eng::Size(kWidth, kHeight));
    view->setDesignResolutionSize(kWidth, kHeight, eng::ResolutionPolicy::SHOW_ALL);
    director->setOpenGLView(view);
    director->runWithScene(eng::Scene::create());
    director->mainLoop(0.f);
    entry::_scale = kWidth / 640.f;
    entry::_screenSize = eng::Size(kWidth, kHeight);

    // Looked up through the search path added above, so a wrong assets folder shows up here,
    // before the hub exists.
    if (!files->isFileExist("BRKDATA")) {
        *error = "no BRKDATA in " + assets + " (build the assets first)";
        return false;
    }
    _hub = new SuperManager();
    _hub->loadConfig("BRKDATA");
    return true;
}

bool HeadlessGame::startRules(const std::string& assets, const std::string& writable, std::string* error) {
    return prepare(assets, writable, error);
}

bool HeadlessGame::start(const std::string& assets, const std::string& writable, std::string* error) {
    if (!prepare(assets, writable, error)) return false;
    eng::Director* director = eng::Director::getInstance();
    BRKBackend::preload();
    bool loaded = false;
    ResourceManager::getInstance()->start([&loaded] { loaded = true; });
    // Gives up after 60000 rounds of 500 microseconds, at least 30 seconds. The zero time step
    // keeps game time still meanwhile.
    for (int i = 0; i < 60000 && !loaded; ++i) {
        director->mainLoop(0.f);
        usleep(500);
    }
    if (!loaded) {
        *error = "the skeletons did not load";
        return false;
    }

    _screen = BoardScreen::create(false);
    // Our own reference, given back in the destructor.
    _screen->retain();
    _hub->setScreen(_screen);
    eng::Scene* scene = eng::Scene::create();
    director->replaceScene(scene);
    // The hub already has the screen and the new scene is already set when init() runs; the screen
    // joins the scene only once it has been built.
    if (!_screen->init()) {
        *error = "the board screen did not build";
        return false;
    }
    scene->addChild(_screen);
    director->mainLoop(0.f);
    _board = _screen->getBoard();
    return true;
}

// False after startRules(), which makes no screen, and while the screen has no popup.
bool HeadlessGame::isGameOver() const {
    GameOverPopup* popup = _screen ? _screen->getGameOverPopup() : nullptr;
    return popup && popup->isShowing();
}
