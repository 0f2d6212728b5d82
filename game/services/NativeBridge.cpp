/*
 * Routes commands and queries to the one installed platform, and notices the other way into the
 * central manager's event queue.
 */
#include "services/NativeBridge.h"

#include <atomic>

#include "net/SuperManager.h"

namespace {

// Atomic for the pointer alone. The platform must stay alive until it is uninstalled and calls in
// progress have ended.
std::atomic<NativePlatform*> s_platform{nullptr};

}  // namespace

void setNativePlatform(NativePlatform* platform) { s_platform.store(platform); }

NativePlatform* getNativePlatform() { return s_platform.load(); }

void fromCpp(int code, const std::string& text) {
    if (NativePlatform* platform = getNativePlatform()) platform->fromCpp(code, text);
}

std::string getNativeData(int code) {
    NativePlatform* platform = getNativePlatform();
    return platform ? platform->getNativeData(code) : std::string();
}

void fromNative(int code, const std::string& text) {
    if (SuperManager* hub = SuperManager::getInstance()) hub->pushEvent(code, 0, text);
}
