// Waits for work that other threads do (sockets, HTTP, decoding, child processes): runs `frame` until `done`
// holds or a generous bound of wall time has passed, so a loaded machine delays a test but never fails it.
// Game time is stepped by the frames the caller runs, never by this wait. Main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace brktest {

constexpr double kPumpSeconds = 60;

inline bool pumpUntil(const std::function<bool()>& done, const std::function<void()>& frame = {},
                      double seconds = kPumpSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (frame) frame();
    }
    return true;
}

}  // namespace brktest
