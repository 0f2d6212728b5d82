/*
 * Draws a text bar that overwrites itself by returning to the start of the line.
 */
#include "ProgressBar.h"

#include <unistd.h>

#include <string>

namespace {

constexpr int kWidth = 40;

}  // namespace

// A total of zero or less becomes 1, so update() never divides by zero.
ProgressBar::ProgressBar(int total, std::FILE* out)
    : _total(total > 0 ? total : 1), _out(out), _terminal(isatty(fileno(out)) == 1) {}

void ProgressBar::update(int done) {
    // A file would keep every redraw.
    if (!_terminal) return;
    const Clock::time_point now = Clock::now();
    if (now - _started < std::chrono::seconds(1)) return;
    if (_shown && now - _drawn < std::chrono::milliseconds(100)) return;
    // Rounds down: 30 of 120 games fill 30 * 40 / 120 = 10 places.
    const int filled = done >= _total ? kWidth : done * kWidth / _total;
    std::string bar(static_cast<size_t>(filled), '=');
    bar.resize(kWidth, ' ');
    const double elapsed = std::chrono::duration<double>(now - _started).count();
    std::fprintf(_out, "\r[%s] %d/%d games, %.0f s", bar.c_str(), done, _total, elapsed);
    std::fflush(_out);
    _drawn = now;
    _shown = true;
}

void ProgressBar::clear() {
    if (!_shown) return;
    // Overwrites 80 columns with blanks, leaving room for the counts after the bar, then returns
    // to the line's start.
    std::fprintf(_out, "\r%*s\r", kWidth + 40, "");
    std::fflush(_out);
    _shown = false;
}
