#include "eng/base/AssetWatch.h"

#include <atomic>
#include <mutex>

namespace eng::assetwatch {

namespace {

std::mutex lock;
Watcher watcher;
// Read without the lock, so a run with no watcher pays one load per request.
std::atomic<bool> watching{false};

}  // namespace

void setWatcher(Watcher next) {
    std::lock_guard<std::mutex> guard(lock);
    watcher = std::move(next);
    watching = static_cast<bool>(watcher);
}

void asked(Kind kind, const std::string& name, bool found) {
    if (!watching) return;
    std::lock_guard<std::mutex> guard(lock);
    if (watcher) watcher(kind, name, found);
}

}  // namespace eng::assetwatch
