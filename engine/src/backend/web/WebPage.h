// The page around the canvas: hiding and showing the page (told at once, even while no frame runs), the
// browser's back gesture as the back key, the frame loop on the page's animation frames, and the saves: the
// writable folder lives in IndexedDB and is written back after every frame that changed a file, and when
// the page is hidden or left; the clipboard. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "eng/platform/Clipboard.h"

namespace eng::webpage {

struct Hooks {
    std::function<void()> hidden, shown, back;
};

void install(Hooks hooks);
// Calls step once per animation frame until it returns false, then tells the page (Module.onEnded). Returns at
// once; the page keeps running it.
void runMainLoop(std::function<bool()> step);
// Starts writing the writable folder back when a file changed since the last write; one write at a time.
void flushSaves();
// The page's clipboard: the Clipboard API, or where the browser refuses it (no focus, no recent gesture, no
// API) a prompt with the text selected.
void copyText(const std::string& text, ClipboardDone done);

}  // namespace eng::webpage
