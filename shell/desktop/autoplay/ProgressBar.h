// A progress bar on standard error for long autoplay runs: silent for the first second and when the stream is
// not a terminal, else redrawn at most ten times a second on one line and wiped before anything else is
// printed. One thread.
#pragma once

#include <chrono>
#include <cstdio>

class ProgressBar {
public:
    explicit ProgressBar(int total, std::FILE* out = stderr);
    void update(int done);
    // Clears the bar's line, so a table row can be printed in its place.
    void clear();

private:
    using Clock = std::chrono::steady_clock;
    int _total;
    std::FILE* _out;
    Clock::time_point _started = Clock::now();
    Clock::time_point _drawn;
    bool _terminal;
    bool _shown = false;
};
