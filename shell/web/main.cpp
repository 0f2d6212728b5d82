// brick-rampart in the browser: the page's canvas is the window (the page sizes it; its pixels follow the
// screen's pixel ratio within the page's budget, and a resize or rotation resizes the window), the assets are
// preloaded under /assets/, the saves live in IndexedDB under /save/, and the game's services are the
// development server that serves the page. It plays the game as the desktop program does, with the desktop
// side of the native bridge. A page address with "#replay=" and a game record plays that record back instead,
// on a player of its own; a link that holds no record is told on the page, and the game starts as usual. The
// page keeps running the frames after main returns.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "DesktopPlatform.h"
#include "GameSetup.h"
#include "ProgramOptions.h"
#include "app/GameApplication.h"
#include "board/ReplayLink.h"
#include "eng/base/Director.h"
#include "eng/base/Scheduler.h"
#include "eng/platform/DesktopWindow.h"
#include "eng/render/FontAliases.h"
#include "screens/ReplayPlayer.h"
#include "services/NvManager.h"

namespace {

// The leaderboard is signed in while the page's server answers: the page asks it every few seconds while shown,
// and at once when the browser says the network came or went.
void watchServer() {
    // clang-format off
    EM_ASM({
        var asking = false;
        function ask() {
            if (asking || document.hidden) return;
            asking = true;
            fetch('brkdynamic.json', {method: 'HEAD', cache: 'no-store'}).then(
                function(answer) { return answer.ok; }, function() { return false; }).then(function(up) {
                asking = false;
                Module['_brk_server_reachable'](up ? 1 : 0);
            });
        }
        setInterval(ask, 5000);
        window.addEventListener('online', ask);
        window.addEventListener('offline', function() { Module['_brk_server_reachable'](0); });
        document.addEventListener('visibilitychange', ask);
    });
    // clang-format on
}

std::string pageOrigin() {
    char origin[1024];
    EM_ASM({ stringToUTF8(location.origin + "/", $0, $1); }, origin, sizeof origin);
    return origin;
}

// The page address's fragment ("#..."), empty without one.
std::string pageFragment() {
    const int length = EM_ASM_INT({ return lengthBytesUTF8(location.hash); });
    std::string text(static_cast<size_t>(length) + 1, '\0');
    EM_ASM({ stringToUTF8(location.hash, $0, $1); }, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

// A line along the top of the page, over the game.
void showNotice(const std::string& text) {
    EM_ASM(
        {
            if (Module['showNotice']) Module['showNotice'](UTF8ToString($0));
        },
        text.c_str());
}

// Plays `record` on the game's frames, and each frame tells the page (and its test) how far it is; a record the
// board cannot follow is told on the page.
void playReplay(const BRKRecord& record) {
    auto* player = new ReplayPlayer(record);  // for the page's lifetime
    player->run();
    static bool told = false;
    eng::Director::getInstance()->getScheduler()->schedule(
        [player](float) {
            // clang-format off
            EM_ASM({
                Module['replay'] = ({turn: $0, turns: $1, done: !!$2, secondsDone: $3, problem: UTF8ToString($4)});
            }, player->getTurn(), player->getRecord().getTurns(), player->isDone() ? 1 : 0, player->getSecondsDone(),
               player->getProblem().c_str());
            // clang-format on
            if (player->isDone() && !player->getProblem().empty() && !told) {
                told = true;
                showNotice("This replay does not play out on this version of the game: " + player->getProblem() + ".");
            }
        },
        &told, 0.f, false, "replay-page");
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void brk_server_reachable(int up) {
    eng::LeaderboardService* leaderboard = NvManager::getInstance()->getLeaderboardService();
    if (!leaderboard) return;
    if (up && !leaderboard->isConnected())
        leaderboard->signIn();
    else if (!up && leaderboard->isConnected())
        leaderboard->signOut();
    // What the page (and its test) can see of it.
    EM_ASM({ Module['leaderboardConnected'] = !!$0; }, leaderboard->isConnected() ? 1 : 0);
}

int main() {
    ProgramOptions options;
    options.writable = "/save/";
    options.server = pageOrigin();
    const std::string fragment = pageFragment();
    BRKRecord replay;
    std::string refused;
    const bool replaying = ReplayLink::isReplay(fragment) && ReplayLink::read(fragment, &replay, &refused);
    if (replaying) {
        // A player of its own in memory, offline: the player's saves and scores stay as they are.
        options.writable = "/replay/";
        options.server.clear();
        options.offline = true;
    }
    if (!setup::prepareFiles(options, "/assets/")) return 1;
    // Only the fonts the game names are in the page's data: an unknown name gets its body face.
    eng::FontAliases::getInstance()->setDefaultFont(eng::FontAliases::getInstance()->resolve("UTM Alter Gothic.ttf"));

    // Kept for the page's lifetime: main returns while the frames go on.
    auto* app = new GameApplication();
    app->initGLContextAttrs();
    eng::DesktopWindow* window =
        eng::DesktopWindow::open({"Brick Rampart", options.width, options.height, true}).release();
    if (!window) {
        std::fprintf(stderr, "brick-rampart: no WebGL canvas\n");
        return 1;
    }
    setup::prepareServices(options);
    app->applicationDidFinishLaunching();
    setup::connectServices(options);
    new DesktopPlatform();
    if (replaying) {
        playReplay(replay);
        setup::openBoard(false);
    } else {
        watchServer();
    }
    if (!refused.empty()) showNotice("This replay link cannot be played (" + refused + "); here is a new game.");
    return window->run();
}
