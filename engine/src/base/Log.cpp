/*
 * Sends warnings to a replaceable sink, or to stderr when none is set.
 */
#include "eng/base/Log.h"

#include <cstdio>
#include <mutex>

namespace eng::log {

namespace {
std::mutex mutex;
Sink sink;
}  // namespace

void warn(const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex);
    // Called with the mutex held, so a sink must not call warn or setSink itself.
    if (sink)
        sink(message);
    else
        std::fprintf(stderr, "warning: %s\n", message.c_str());
}

Sink setSink(Sink next) {
    std::lock_guard<std::mutex> lock(mutex);
    Sink previous = std::move(sink);
    sink = std::move(next);
    return previous;
}

}  // namespace eng::log
