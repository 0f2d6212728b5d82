// brick-rampart: the desktop program. Plays the game in a window by default; --script plays a script
// offscreen, --screenshot writes one offscreen frame, --demo and --gallery show the engine demo and the widget
// gallery. --help lists every option. Status 2 for a bad command line, 3 when there is no display.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "DemoScene.h"
#include "DesktopPlatform.h"
#include "GameSetup.h"
#include "ProgramOptions.h"
#include "RecordCheck.h"
#include "ScriptDriver.h"
#include "app/GameApplication.h"
#include "app/GameManager.h"
#include "board/BRKRandom.h"
#include "eng/audio/AudioEngine.h"
#include "eng/base/Director.h"
#include "eng/base/EventDispatcher.h"
#include "eng/base/EventListenerKeyboard.h"
#include "eng/base/FileUtils.h"
#include "eng/base/GLView.h"
#include "eng/base/HeadlessDriver.h"
#include "eng/platform/DesktopWindow.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/scene/Scene.h"
#include "eng/scene/StatsOverlay.h"
#include "gallery/GalleryScreen.h"
#include "screens/ReplayPlayer.h"

namespace {

// Design size of the demo and the gallery, used for the offscreen view and the window alike; the
// game's own paths do not use it.
constexpr float kDemoWidth = 640.f, kDemoHeight = 1136.f;
// Exit status when openWindow gives back nothing.
constexpr int kNoDisplay = 3;

// A temporary folder for the demo's generated files, removed when the run ends.
class ScratchFolder {
public:
    // Leaves the path empty when the folder cannot be made; otherwise the path ends in a slash.
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        // A TMPDIR that is unset, empty or relative falls back to /tmp.
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/brick-rampart-demo-XXXXXX";
        // mkdtemp writes the unique name over the X's in place, so it needs a buffer it may
        // change, and pattern holds the real name afterwards.
        if (mkdtemp(pattern.data())) _path = pattern + "/";
    }
    // An empty path means no folder was made, so there is nothing to remove.
    ~ScratchFolder() {
        if (!_path.empty()) eng::FileUtils::getInstance()->removeDirectory(_path);
    }
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// True for anything stat can reach, sockets and folders included; a path that may not be searched
// counts as absent.
bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// A sound server or a sound card; without either the audio library would only print warnings.
bool hasSoundDevice() {
    // Being set is enough, even to an empty value; no connection is tried.
    if (std::getenv("PULSE_SERVER")) return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
        if (exists(std::string(runtime) + "/pulse/native") || exists(std::string(runtime) + "/pipewire-0")) return true;
    return exists("/dev/snd");
}

// Offscreen runs never play sound; a window tells once that it cannot.
void chooseAudio(bool window) {
    // A window with a sound device keeps the engine's usual backend. Callers decide this before
    // the scene or the game starts, so that nothing has asked for a sound yet.
    if (window && hasSoundDevice()) return;
    eng::AudioEngine::useNullBackend();
    if (window) std::printf("brick-rampart: no sound device; playing without sound\n");
}

// A bare file name goes into the program's screenshots folder rather than wherever the program was started.
std::string screenshotPath(const std::string& name) {
    // Any slash makes the name a path to be used as given: "a.png" goes to the screenshots folder,
    // "./a.png" to the current one.
    if (name.find('/') != std::string::npos) return name;
    std::string folder = setup::programFolder() + "screenshots/";
    eng::FileUtils::getInstance()->createDirectory(folder);
    return folder + name;
}

// The gallery takes precedence over the demo and makes no use of the scratch folder.
eng::Scene* demoScene(const ProgramOptions& options, const ScratchFolder& scratch) {
    eng::Director::getInstance()->setDisplayStats(options.stats);
    if (options.gallery) return GalleryScreen::createScene();
    return demo::createDemoScene(scratch.path());
}

// SDL can open a window with these two drivers, but nobody would see it, so openWindow treats them
// as no display.
bool isHeadlessDriver(const std::string& driver) { return driver == "dummy" || driver == "offscreen"; }

// The demo's window: the back key ends it.
void quitOnBack() {
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [](eng::EventKeyboard::KeyCode code, eng::Event*) {
        if (code == eng::EventKeyboard::KeyCode::KEY_BACK) eng::Director::getInstance()->end();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 10);
}

// Without a display server to name and no driver chosen, SDL would only fall back to drawing nowhere.
bool mayHaveDisplay() {
    // A variable set to an empty string counts as unset. A driver named in SDL_VIDEODRIVER is let
    // through here, and openWindow then checks the one really in use.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* value = std::getenv(name))
            if (value[0]) return true;
    return false;
}

// Gives the caller ownership of a visible window, or prints the reason and returns null. A window
// on a headless driver is closed again on the way out.
std::unique_ptr<eng::DesktopWindow> openWindow(const ProgramOptions& options) {
    std::unique_ptr<eng::DesktopWindow> window;
    if (mayHaveDisplay()) window = eng::DesktopWindow::open({"Brick Rampart", options.width, options.height, true});
    std::string driver = window ? window->getVideoDriver() : "";
    if (window && !isHeadlessDriver(driver)) return window;
    // The driver is named only if a window did open, as in " (SDL video driver 'dummy')". The
    // temporary string behind c_str() lives until the call has ended.
    std::fprintf(stderr, "brick-rampart: no display%s; try --script FILE or --screenshot FILE\n",
                 driver.empty() ? "" : (" (SDL video driver '" + driver + "')").c_str());
    return nullptr;
}

// Saves what the backend holds after the last frame; returns 0, or 1 when the file cannot be
// written.
int saveFrame(eng::OffscreenRenderBackend& backend, const ProgramOptions& options) {
    std::string path = screenshotPath(options.screenshot);
    bool saved = backend.saveToFile(path);
    // The backend is a local of the caller, so the director must let go of it before that function
    // returns. Doing it ahead of the check covers the failing path too.
    eng::Director::getInstance()->setRenderBackend(nullptr);
    if (!saved) {
        std::fprintf(stderr, "brick-rampart: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("wrote %s after %d frames\n", path.c_str(), options.frames);
    return 0;
}

// Each frame advances by the fixed kDt rather than the clock, so the same count always covers the
// same simulated time. Stops early once the director has ended.
void runFrames(int frames) {
    auto* director = eng::Director::getInstance();
    for (int i = 0; i < frames && !director->isEnded(); ++i) {
        eng::StatsOverlay::syncWithDirector();
        director->mainLoop(ScriptDriver::kDt);
    }
}

int runDemo(const ProgramOptions& options) {
    // Declared first so that it is destroyed last: the generated files outlast the window, the
    // backend and the platform.
    ScratchFolder scratch;
    auto* director = eng::Director::getInstance();
    if (!options.screenshot.empty()) {
        chooseAudio(false);
        eng::GLView* view =
            eng::GLView::createWithFrameSize({static_cast<float>(options.width), static_cast<float>(options.height)});
        // Has to come before the backend's transform below, which is worked out from the viewport
        // and scale this sets.
        view->setDesignResolutionSize(kDemoWidth, kDemoHeight, eng::ResolutionPolicy::SHOW_ALL);
        director->setOpenGLView(view);
        eng::OffscreenRenderBackend backend(options.width, options.height);
        backend.setViewTransform(eng::RenderBackend::designView(view->getViewportRect(), view->getScaleX()));
        director->setRenderBackend(&backend);
        DesktopPlatform platform;
        director->runWithScene(demoScene(options, scratch));
        runFrames(options.frames);
        return saveFrame(backend, options);
    }
    auto window = openWindow(options);
    if (!window) return kNoDisplay;
    chooseAudio(true);
    // Uses the director's view, which nothing here creates, so the window must have been opened
    // first.
    director->getOpenGLView()->setDesignResolutionSize(kDemoWidth, kDemoHeight, eng::ResolutionPolicy::SHOW_ALL);
    DesktopPlatform platform;
    director->runWithScene(demoScene(options, scratch));
    quitOnBack();
    return window->run();
}

// The game's start-up with the desktop's services around it.
void launchGame(GameApplication& app, eng::HeadlessDriver* headless, const ProgramOptions& options) {
    setup::prepareServices(options);
    if (headless)
        headless->launch();
    else
        app.applicationDidFinishLaunching();
    setup::connectServices(options);
    if (options.seedGiven) BRKRandom::seedRun(static_cast<uint32_t>(options.seed));
    if (options.board) setup::openBoard(options.tutorial);
    if (options.stats) eng::Director::getInstance()->setDisplayStats(true);
}

int runGameScreenshot(const ProgramOptions& options) {
    chooseAudio(false);
    GameApplication app;
    eng::HeadlessDriver headless(app, {static_cast<float>(options.width), static_cast<float>(options.height)});
    launchGame(app, &headless, options);
    DesktopPlatform platform;
    eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    eng::OffscreenRenderBackend backend(options.width, options.height);
    backend.setViewTransform(eng::RenderBackend::designView(view->getViewportRect(), view->getScaleX()));
    eng::Director::getInstance()->setRenderBackend(&backend);
    // Frames as a script's: each waits for the game's loading, so the last one shows what was loaded.
    ScriptDriver driver({static_cast<float>(options.width), static_cast<float>(options.height)}, "", std::cout);
    driver.frames(options.frames);
    return saveFrame(backend, options);
}

int runScript(const ProgramOptions& options) {
    std::ifstream script;
    std::string error;
    if (!ScriptDriver::openScript(options.script, script, error)) {
        std::fprintf(stderr, "brick-rampart: %s\n", error.c_str());
        return 2;
    }
    chooseAudio(false);
    GameApplication app;
    eng::Size size(static_cast<float>(options.width), static_cast<float>(options.height));
    eng::HeadlessDriver headless(app, size);
    launchGame(app, &headless, options);
    DesktopPlatform platform;
    std::fflush(stdout);
    std::string shots = options.shots.empty() ? setup::programFolder() + "script-shots" : options.shots;
    ScriptDriver driver(size, shots, std::cout);
    int status = driver.run(script, std::cerr);
    // State lines that did not reach their file fail the run.
    if (!std::cout.flush()) {
        std::fprintf(stderr, "brick-rampart: cannot write the state lines to the standard output\n");
        return 1;
    }
    if (status == 0) std::fprintf(stderr, "brick-rampart: script done after %d frames\n", driver.getFrames());
    return status;
}

// Plays the record of --replay on a fresh player: offscreen with --shots (a picture every 10 turns and the
// final board), else in the window at normal speed, the space key switching to faster and back.
int runReplay(ProgramOptions options) {
    BRKRecord record;
    std::string error;
    if (!BRKRecord::readFile(options.replay, &record, &error)) {
        std::fprintf(stderr, "brick-rampart: %s: %s\n", options.replay.c_str(), error.c_str());
        return 1;
    }
    options.board = true;
    if (options.server.empty()) options.offline = true;
    const bool offscreen = !options.shots.empty();
    GameApplication app;
    eng::Size size(static_cast<float>(options.width), static_cast<float>(options.height));
    std::unique_ptr<eng::HeadlessDriver> headless;
    std::unique_ptr<eng::DesktopWindow> window;
    if (offscreen) {
        chooseAudio(false);
        headless.reset(new eng::HeadlessDriver(app, size));
    } else {
        app.initGLContextAttrs();
        window = openWindow(options);
        if (!window) return kNoDisplay;
        chooseAudio(true);
    }
    launchGame(app, headless.get(), options);
    ReplayPlayer player(record);
    DesktopPlatform platform;
    if (offscreen) {
        ScriptDriver driver(size, options.shots, std::cout);
        int shotTurn = -1;
        const int most = static_cast<int>((60.f + record.getTurns() * 5.f) / ScriptDriver::kDt);
        for (int i = 0; i < most && !player.isDone(); ++i) {
            driver.frames(1);
            player.update(ScriptDriver::kDt);
            if (player.getTurn() % 10 == 0 && player.getTurn() != shotTurn) {
                shotTurn = player.getTurn();
                char name[32];
                std::snprintf(name, sizeof name, "turn-%04d", shotTurn);
                driver.shot(name);
            }
        }
        driver.wait(ReplayPlayer::kFinalBoardSeconds);
        driver.shot("final");
    } else {
        setup::followWindowSize();
        player.run();
        window->run();
        player.stop();
        if (!eng::Director::getInstance()->isEnded()) GameManager::getInstance()->stop();
    }
    if (!player.isDone()) {
        std::fprintf(stderr, "brick-rampart: the replay stopped at turn %d of %d\n", player.getTurn(),
                     record.getTurns());
        return 1;
    }
    if (!player.getProblem().empty()) {
        std::fprintf(stderr, "brick-rampart: %s\n", player.getProblem().c_str());
        return 1;
    }
    std::printf("replayed %d turns: score %d, level %d\n", player.getTurn(), record.getResult().score,
                record.getResult().level);
    return 0;
}

int runGameWindow(const ProgramOptions& options) {
    GameApplication app;
    // Context attributes only take effect when a GL context is created, so they are set before the
    // window opens.
    app.initGLContextAttrs();
    auto window = openWindow(options);
    if (!window) return kNoDisplay;
    chooseAudio(true);
    // Without a headless driver launchGame calls the app directly.
    launchGame(app, nullptr, options);
    setup::followWindowSize();
    DesktopPlatform platform;
    int status = window->run();
    // Closing the window ends the game as the double back press does, with the same saving.
    if (!eng::Director::getInstance()->isEnded()) GameManager::getInstance()->stop();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (AutoplayOptions::requested(argc, argv)) return Autoplay::main(argc, argv, setup::programFolder() + "assets/");
    if (RecordCheck::requested(argc, argv)) return RecordCheck::main(argc, argv, setup::programFolder() + "assets/");
    ProgramOptions options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "brick-rampart: %s\n(brick-rampart --help lists the options)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s\n%s", usageText().c_str(), AutoplayOptions::usage());
        return 0;
    }
    // A replay plays on a player of its own, never on the one kept in the writable folder.
    std::unique_ptr<ScratchFolder> replayFolder;
    if (!options.replay.empty()) {
        replayFolder.reset(new ScratchFolder());
        options.writable = replayFolder->path();
    }
    if (!setup::prepareFiles(options, setup::programFolder() + "assets/")) return 1;
    if (!options.replay.empty()) return runReplay(options);
    if (options.demo || options.gallery) return runDemo(options);
    if (!options.script.empty()) return runScript(options);
    if (!options.screenshot.empty()) return runGameScreenshot(options);
    return runGameWindow(options);
}
