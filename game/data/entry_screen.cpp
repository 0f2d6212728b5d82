// Design scale, screen size, clocks and colours.
#include <sys/time.h>

#include <cerrno>
#include <ctime>

#include "data/entry.h"

namespace entry {

// Stays 1 until start-up sets it. On a screen 320 points wide it is 2, so scalef(100) gives 50 and
// unscalef(50) gives 100.
float _scale = 1.f;
eng::Size _screenSize;
double _currentTime = 0.;

// These return references into the one global size, so assigning through them changes it for
// everyone.
eng::Size& ScreenSize() { return _screenSize; }
float& ScreenWidth() { return _screenSize.width; }
float& ScreenHeight() { return _screenSize.height; }

float scalef(const float& v) { return v / _scale; }

eng::Size scalef(const float& w, const float& h) { return eng::Size(w / _scale, h / _scale); }

eng::Rect scalef(const float& x, const float& y, const float& w, const float& h) {
    return eng::Rect(x / _scale, y / _scale, w / _scale, h / _scale);
}

int unscalef(const float& v) { return static_cast<int>(v * _scale); }

double currentTime() { return _currentTime; }

long long realTime() {
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<long long>(now.tv_sec) * 1000 + static_cast<long long>(now.tv_usec) / 1000;
}

void sleepin(const int& ms) {
    if (ms <= 0) return;
    // Split because the nanosecond part must stay below one second: 1500 ms becomes 1 s and
    // 500000000 ns. After a signal, nanosleep leaves the remaining time in `left`, so the loop
    // sleeps only the rest.
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

eng::Color3B color(const int& rgb) {
    return eng::Color3B(static_cast<uint8_t>((rgb >> 16) & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                        static_cast<uint8_t>(rgb & 0xFF));
}

}  // namespace entry
