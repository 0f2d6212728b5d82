#include "backend/web/WebPage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <map>

#include "eng/base/FileUtils.h"

namespace eng::webpage {

namespace {

Hooks hooks;
std::function<bool()> stepFunction;
bool writing = false;
uint64_t writtenChanges = 0;
// The copies the page has not answered yet, by number.
std::map<int, ClipboardDone> pendingCopies;
int copies = 0;

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (event->hidden) {
        if (hooks.hidden) hooks.hidden();
        flushSaves();
    } else if (hooks.shown) {
        hooks.shown();
    }
    return EM_FALSE;
}

void frame() {
    bool more = stepFunction();
    // What the page (and its test) can see of the loop: frames drawn, and when the first one was.
    EM_ASM({
        Module['frames'] = (Module['frames'] || 0) + 1;
        if (Module['frames'] == 1) Module['firstFrameAt'] = performance.now();
    });
    if (!more) {
        emscripten_cancel_main_loop();
        // A page cannot close itself: it tells the player instead.
        EM_ASM({
            if (Module['onEnded']) Module['onEnded']();
        });
    }
    flushSaves();
}

}  // namespace

void install(Hooks given) {
    hooks = std::move(given);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    // The back gesture leaves a history entry of the page's own; it is put back at once so the page stays.
    // clang-format off
    EM_ASM({
        history.pushState({brickRampart: true}, "");
        window.addEventListener('popstate', function() {
            history.pushState({brickRampart: true}, "");
            Module['_brk_page_back']();
        });
        window.addEventListener('pagehide', function() { Module['_brk_page_leave'](); });
    });
    // clang-format on
}

void runMainLoop(std::function<bool()> step) {
    stepFunction = std::move(step);
    emscripten_set_main_loop(frame, 0, EM_FALSE);
}

void flushSaves() {
    uint64_t changes = FileUtils::getInstance()->getChangeCount();
    if (writing || changes == writtenChanges) return;
    writing = true;
    writtenChanges = changes;
    // clang-format off
    EM_ASM({
        FS.syncfs(false, function(error) {
            if (error) console.error('saves not written: ' + error);
            Module['_brk_saves_written']();
        });
    });
    // clang-format on
}

void copyText(const std::string& text, ClipboardDone done) {
    const int id = ++copies;
    pendingCopies[id] = std::move(done);
    // clang-format off
    EM_ASM({
        var text = UTF8ToString($0);
        var id = $1;
        function show() {
            window.prompt("", text);
            Module['_brk_page_copied'](id, 0);
        }
        if (navigator.clipboard && navigator.clipboard.writeText) {
            navigator.clipboard.writeText(text).then(function() { Module['_brk_page_copied'](id, 1); }, show);
        } else {
            show();
        }
    }, text.c_str(), id);
    // clang-format on
}

}  // namespace eng::webpage

extern "C" {

EMSCRIPTEN_KEEPALIVE void brk_page_back() {
    if (eng::webpage::hooks.back) eng::webpage::hooks.back();
}

EMSCRIPTEN_KEEPALIVE void brk_page_leave() { eng::webpage::flushSaves(); }

EMSCRIPTEN_KEEPALIVE void brk_page_copied(int id, int copied) {
    auto found = eng::webpage::pendingCopies.find(id);
    if (found == eng::webpage::pendingCopies.end()) return;
    eng::ClipboardDone done = std::move(found->second);
    eng::webpage::pendingCopies.erase(found);
    if (done) done(copied ? eng::ClipboardOutcome::Copied : eng::ClipboardOutcome::Shown);
}

// A change made while the last write ran is written now.
EMSCRIPTEN_KEEPALIVE void brk_saves_written() {
    eng::webpage::writing = false;
    eng::webpage::flushSaves();
}
}
