// The system clipboard, for text the player takes elsewhere. A window puts its platform's in place while it is
// open: SDL's clipboard on the desktop; in the browser the page's Clipboard API, and where the browser refuses it,
// a prompt that shows the text selected for copying by hand. Without one (an offscreen run) nothing is copied.
// Main thread only; the outcome comes back on the main thread.
#pragma once

#include <functional>
#include <string>

namespace eng {

enum class ClipboardOutcome {
    Copied,  // the text is on the clipboard
    Shown,   // the clipboard was refused; the text was shown for copying by hand
    Failed,  // no clipboard and nothing shown
};
using ClipboardDone = std::function<void(ClipboardOutcome)>;
// Hands the text on and calls `done` once with the outcome, at once or later.
using ClipboardWriter = std::function<void(const std::string& text, ClipboardDone done)>;

// The clipboard from here on (a window's, a test's); an empty one leaves none.
void setClipboardWriter(ClipboardWriter writer);

// Calls `done` once with what became of `text`: at once on the desktop, once the page knows in the browser.
void copyToClipboard(const std::string& text, ClipboardDone done);

}  // namespace eng
