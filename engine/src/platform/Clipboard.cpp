#include "eng/platform/Clipboard.h"

namespace eng {

namespace {

ClipboardWriter& currentWriter() {
    static ClipboardWriter writer;
    return writer;
}

}  // namespace

void setClipboardWriter(ClipboardWriter writer) { currentWriter() = std::move(writer); }

void copyToClipboard(const std::string& text, ClipboardDone done) {
    if (currentWriter()) {
        // A copy, so that a writer that replaces itself while it runs stays alive to the end.
        ClipboardWriter writer = currentWriter();
        writer(text, std::move(done));
    } else if (done) {
        done(ClipboardOutcome::Failed);
    }
}

}  // namespace eng
