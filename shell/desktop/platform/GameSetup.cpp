/*
 * Prepares files and settings before the game starts, and connects its services afterwards.
 * prepareFiles() comes first, then prepareServices(), the game's own start-up and
 * connectServices(). openBoard() and followWindowSize() work on the current screen and the view,
 * so they also belong after start-up. The ads notice and the window following are repeating
 * scheduler callbacks that look up the current screen on each call.
 */
#include "GameSetup.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "ProgramOptions.h"
#include "app/GameApplication.h"
#include "app/GameManager.h"
#include "board/BRKBackend.h"
#include "data/entry.h"
#include "eng/base/Director.h"
#include "eng/base/FileUtils.h"
#include "eng/base/GLView.h"
#include "eng/base/Scheduler.h"
#include "eng/base/UserDefault.h"
#include "eng/render/FontAliases.h"
#include "eng/scene/Label.h"
#include "screens/BoardScreen.h"
#include "screens/HomeScreen.h"
#include "screens/StartScreen.h"
#include "services/NvManager.h"
#include "services/ResourceManager.h"

namespace setup {

namespace {

constexpr int kDynamicConfigText = 1;
constexpr const char* kNoticeKey = "ads-off-notice";
constexpr const char* kNoticeName = "adsOffNotice";
constexpr const char* kNoticeFont = "Fredoka One.ttf";
constexpr float kNoticeFontSize = 22.f;
constexpr float kNoticeInterval = 0.25f;
constexpr uint8_t kNoticeOpacity = 200;
// Only its address matters: together with the key it identifies the callback in the scheduler.
int noticeTarget;
constexpr const char* kSizeKey = "window-size";
int sizeTarget;

// A quiet line along the bottom of every home screen.
void scheduleAdsNotice(const std::string& text) {
    eng::Director::getInstance()->getScheduler()->schedule(
        [text](float) {
            auto* home = dynamic_cast<HomeScreen*>(GameManager::getInstance()->getScreen());
            // The name marks a home screen that already has its line, so each gets one label
            // although this runs every quarter second. A new home screen gets its own on a
            // following call.
            if (!home || home->getChildByName(kNoticeName)) return;
            eng::Label* label = eng::Label::createWithTTF(text, kNoticeFont, entry::scalef(kNoticeFontSize));
            if (!label) return;
            label->setName(kNoticeName);
            label->setOpacity(kNoticeOpacity);
            label->setPosition(entry::ScreenSize().width / 2, entry::scalef(kNoticeFontSize));
            home->addChild(label, GameScreen::kHintZ);
        },
        &noticeTarget, kNoticeInterval, false, kNoticeKey);
}

}  // namespace

// Compares sizes on every frame, as the interval is 0. Home is rebuilt for a new size, while a
// board keeps its nodes and only has its design refitted. Other screens are left alone until home
// or a board is current.
void followWindowSize() {
    // The window the current layout was made for.
    static eng::Size followed;
    eng::GLView* first = eng::Director::getInstance()->getOpenGLView();
    followed = first ? first->getFrameSize() : entry::ScreenSize();
    eng::Director::getInstance()->getScheduler()->schedule(
        [](float) {
            eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
            auto* screen = GameManager::getInstance()->getScreen();
            auto* home = dynamic_cast<HomeScreen*>(screen);
            auto* board = dynamic_cast<BoardScreen*>(screen);
            if (!view || (!home && !board)) return;
            const eng::Size window = view->getFrameSize();
            // A window without area has no layout to fit, so the old one stays until a real size
            // comes back.
            if (window.width < 1 || window.height < 1) return;
            const eng::Size& laidOut = entry::ScreenSize();
            if (home) {
                // Home is laid out afresh for the window, also after a board that kept its layout.
                const eng::Size fitted = GameApplication::fitScreen(window);
                // Compares fitted sizes, not window sizes, so a resize that leads to the same
                // layout does not restart home.
                if (fitted.width == laidOut.width && fitted.height == laidOut.height) return;
                // The size is applied before HomeScreen::create(), so that the new screen is laid
                // out with it.
                GameApplication::applyScreenSize(window);
                home->startTransition(HomeScreen::create());
            } else {
                if (window.width == followed.width && window.height == followed.height) return;
                // The board keeps the scale its nodes were made at: the design is fitted into the window at
                // the same width, and the view shows it whole.
                const eng::Size design = GameApplication::fitScreen(window, laidOut.width);
                view->setDesignResolutionSize(design.width, design.height, eng::ResolutionPolicy::SHOW_ALL);
                // laidOut refers to this same value, so its width has to be read before this
                // assignment. onResize() follows once both the view and the screen size are new.
                entry::ScreenSize() = design;
                board->onResize();
            }
            followed = window;
        },
        &sizeTarget, 0.f, false, kSizeKey);
}

// Replaces the splash with a blank screen, loads the resources, then opens the board from the
// loader's callback. Does nothing when the current screen is not a GameScreen.
void openBoard(bool tutorial) {
    auto* splash = dynamic_cast<GameScreen*>(GameManager::getInstance()->getScreen());
    if (!splash) return;
    // Stops the splash's own pending actions, which could otherwise still act during the change of
    // screen.
    splash->stopAllActions();
    StartScreen* blank = StartScreen::create();
    splash->startTransition(blank);
    // The callback holds this reference, so the blank screen stays alive and its address can be
    // compared even if it has been left meanwhile. The board opens only if the blank screen is
    // still current.
    eng::RefPtr<StartScreen> keep(blank);
    BRKBackend::preload();
    ResourceManager::getInstance()->start([keep, tutorial] {
        if (GameManager::getInstance()->getScreen() == keep.get()) keep->startTransition(BoardScreen::create(tutorial));
    });
}

std::string programFolder() {
    char path[4096];
    // readlink() writes no terminator, so one byte is kept free for it. A link to
    // "/opt/game/brick-rampart" gives "/opt/game/", slash included, and a failed read gives "./".
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    path[n] = '\0';
    std::string s(path);
    return s.substr(0, s.find_last_of('/') + 1);
}

// Returns false only when a chosen writable folder does not exist after being asked for.
// assetsFolder must end in a slash, because "fonts.json" is appended directly.
bool prepareFiles(const ProgramOptions& options, const std::string& assetsFolder) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (!options.writable.empty()) {
        files->setWritablePath(options.writable);
        const std::string folder = files->getWritablePath();  // made when missing
        if (!files->isDirectoryExist(folder)) {
            std::fprintf(stderr, "brick-rampart: cannot make the writable folder %s\n", folder.c_str());
            return false;
        }
    }
    files->setResourceRoot(assetsFolder);
    eng::FontAliases::getInstance()->loadFile(assetsFolder + "fonts.json");
    return true;
}

void prepareServices(const ProgramOptions& options) {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    // Written even when no server was given, so that an address stored by an earlier run does not
    // remain in the settings.
    settings->setStringForKey(NvManager::kAdServerKey, options.server);
    settings->flush();
}

void connectServices(const ProgramOptions& options) {
    GameManager* manager = GameManager::getInstance();
    // The paths are joined directly, so the server address needs its closing slash. With a server
    // the function returns here, and the ads notice is never scheduled.
    if (!options.server.empty()) {
        manager->setJsonUrl(options.server + "json/");
        manager->setImageUrl(options.server + "images/");
        manager->setText(kDynamicConfigText, options.server + NvManager::kDynamicFile);
        std::printf("brick-rampart: development server %s\n", options.server.c_str());
        return;
    }
    const char* why = options.offline ? "--offline" : "no --server";
    std::printf("brick-rampart: ads are off (%s)\n", why);
    scheduleAdsNotice(std::string("Ads are off (") + why + ")");
}

}  // namespace setup
