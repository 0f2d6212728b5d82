// brick-rampart: the desktop program. --demo opens the window on the engine demo scene; --screenshot FILE
// --frames N runs offscreen for N frames of 1/60 s and writes the last one as a picture; --stats shows the
// frame statistics; --gallery shows the widget gallery instead of the demo; --board [--tutorial] opens the board
// screen (in tutorial mode) once its skeletons are loaded. Without a mode it tells that the game is not built yet. Runs with a scene install the desktop side of the native bridge and the plug-in views
// first.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "DemoScene.h"
#include "DesktopPlatform.h"
#include "eng/base/Director.h"
#include "eng/base/EventDispatcher.h"
#include "eng/base/EventListenerKeyboard.h"
#include "eng/base/EventListenerTouchAllAtOnce.h"
#include "eng/base/FileUtils.h"
#include "eng/base/GLView.h"
#include "eng/base/Touch.h"
#include "eng/platform/DesktopWindow.h"
#include "eng/render/FontAliases.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/scene/Scene.h"
#include "eng/scene/StatsOverlay.h"
#include "board/BRKBackend.h"
#include "board/BRKBullet.h"
#include "board/BRKCharacter.h"
#include "gallery/GalleryScreen.h"
#include "net/SuperManager.h"
#include "screens/BoardScreen.h"
#include "screens/StartScreen.h"
#include "services/ResourceManager.h"

namespace {

constexpr float kDesignWidth = 640.f, kDesignHeight = 1136.f;

struct Options {
    bool demo = false, stats = false, gallery = false, board = false, tutorial = false;
    std::string screenshot;
    int frames = 60;
};

std::string executableFolder() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    path[n] = '\0';
    std::string s(path);
    return s.substr(0, s.find_last_of('/') + 1);
}

void setUpAssets() {
    std::string assets = executableFolder() + "assets/";
    eng::FileUtils::getInstance()->addSearchPath(assets);
    eng::FontAliases::getInstance()->loadFile(assets + "fonts.json");
}

std::string scratchFolder() {
    char pattern[] = "/tmp/brick-rampart-demo-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? std::string(made) + "/" : std::string("/tmp/");
}

// The configuration and a blank screen while the board's skeletons load; then the board screen.
eng::Scene* boardScene(bool tutorial) {
    static SuperManager* hub = new SuperManager();
    hub->loadConfig("BRKDATA");
    StartScreen* blank = StartScreen::create();
    blank->init();
    hub->setScreen(blank);
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(blank);
    BRKBackend::preload();
    BRKCharacter::preload();
    BRKBullet::preload();
    ResourceManager::getInstance()->start([blank, tutorial] { blank->startTransition(BoardScreen::create(tutorial)); });
    return scene;
}

eng::Scene* demoScene(const Options& options) {
    eng::Director::getInstance()->setDisplayStats(options.stats);
    if (options.board) return boardScene(options.tutorial);
    if (options.gallery) return GalleryScreen::createScene();
    return demo::createDemoScene(scratchFolder());
}

int runScreenshot(const Options& options) {
    const int width = 540, height = 960;
    auto* director = eng::Director::getInstance();
    eng::GLView* view = eng::GLView::createWithFrameSize({width, height});
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::SHOW_ALL);
    director->setOpenGLView(view);
    eng::OffscreenRenderBackend backend(width, height);
    if (!backend.isValid()) {
        std::fprintf(stderr, "brick-rampart: cannot make an offscreen surface\n");
        return 1;
    }
    backend.setViewTransform(eng::RenderBackend::designView(view->getViewportRect(), view->getScaleX()));
    director->setRenderBackend(&backend);
    DesktopPlatform platform;
    director->runWithScene(demoScene(options));
    for (int i = 0; i < options.frames && !director->isEnded(); ++i) {
        eng::StatsOverlay::syncWithDirector();
        director->mainLoop(1.f / 60.f);
    }
    bool saved = backend.saveToFile(options.screenshot);
    director->setRenderBackend(nullptr);
    if (!saved) {
        std::fprintf(stderr, "brick-rampart: cannot write %s\n", options.screenshot.c_str());
        return 1;
    }
    std::printf("wrote %s after %d frames\n", options.screenshot.c_str(), options.frames);
    return 0;
}

// The demo reports what it is given, so that a run under a virtual display can check the input path; the back
// key ends it.
void listenToInput() {
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    auto* touches = eng::EventListenerTouchAllAtOnce::create();
    auto report = [](const char* phase) {
        return [phase](const std::vector<eng::Touch*>& list, eng::Event*) {
            for (eng::Touch* t : list)
                std::printf("touch %d %s at (%.0f, %.0f)\n", t->getId(), phase, static_cast<double>(t->getLocation().x),
                            static_cast<double>(t->getLocation().y));
            std::fflush(stdout);
        };
    };
    touches->onTouchesBegan = report("began");
    touches->onTouchesEnded = report("ended");
    dispatcher->addEventListenerWithFixedPriority(touches, 10);
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [](eng::EventKeyboard::KeyCode code, eng::Event*) {
        if (code != eng::EventKeyboard::KeyCode::KEY_BACK) return;
        std::printf("back key: quitting\n");
        std::fflush(stdout);
        eng::Director::getInstance()->end();
    };
    dispatcher->addEventListenerWithFixedPriority(keys, 10);
}

int runWindow(const Options& options) {
    auto window = eng::DesktopWindow::open({});
    if (!window) {
        std::fprintf(stderr, "brick-rampart: no display (try --screenshot out.png --frames 60)\n");
        return 1;
    }
    auto* director = eng::Director::getInstance();
    director->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::SHOW_ALL);
    DesktopPlatform platform;
    director->runWithScene(demoScene(options));
    listenToInput();
    return window->run();
}

}  // namespace

int main(int argc, char** argv) {
    if (AutoplayOptions::requested(argc, argv)) return Autoplay::main(argc, argv, executableFolder() + "assets/");
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--gallery") {
            options.demo = options.gallery = true;
        } else if (arg == "--board") {
            options.demo = options.board = true;
        } else if (arg == "--tutorial") {
            options.tutorial = true;
        } else if (arg == "--stats") {
            options.stats = true;
        } else if (arg == "--screenshot" && i + 1 < argc) {
            options.screenshot = argv[++i];
        } else if (arg == "--frames" && i + 1 < argc) {
            options.frames = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: brick-rampart [--demo | --gallery | --board [--tutorial]] [--stats] "
                                 "[--screenshot FILE [--frames N]]\n");
            return 2;
        }
    }
    setUpAssets();
    if (!options.screenshot.empty()) return runScreenshot(options);
    if (options.demo) return runWindow(options);
    std::printf("Brick Rampart: the game is not built yet; run with --demo for the engine demo.\n");
    return 0;
}
