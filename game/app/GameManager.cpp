/*
 * Forwards the packer's callbacks to the screen on show and turns JSON replies into queued events.
 * The screen is looked up again for each callback, so no pointer to a replaced screen is kept, and
 * a callback is dropped when the current screen does not listen.
 */
#include "app/GameManager.h"

#include "data/NvListener.h"
#include "eng/base/Director.h"
#include "eng/base/UserDefault.h"
#include "net/EventReceiver.h"

namespace {

constexpr const char* kStatsKey = "stats";

// The cast gives null both when there is no screen and when the screen is not an NvListener, so
// callers test just once.
NvListener* currentListener() { return dynamic_cast<NvListener*>(GameManager::getInstance()->getScreen()); }

}  // namespace

GameManager* GameManager::getInstance() {
    static GameManager* instance = new GameManager();
    return instance;
}

void GameManager::stop() {
    stopWork();
    SuperManager::stop();
}

void GameManager::onJsonResponse(bool success, int code, const std::string& body) {
    // The request id serves as the event type, and success travels as 1 or 0.
    pushEvent(code, success ? 1 : 0, body);
}

void GameManager::onDataWorking() {
    if (NvListener* screen = currentListener()) screen->onDataWorking();
}

void GameManager::onDataProgress(const std::string& name, int bytes, int receivedOfFile, int expectedOfFile,
                                 int downloaded, int expected) {
    if (NvListener* screen = currentListener())
        screen->onDataProgress(name, bytes, receivedOfFile, expectedOfFile, downloaded, expected);
}

void GameManager::onDataDownloaded(const std::string& name) {
    if (NvListener* screen = currentListener()) screen->onDataDownloaded(name);
}

void GameManager::onDataSuccess() {
    if (NvListener* screen = currentListener()) screen->onDataSuccess();
}

void GameManager::onDataFailure(const std::string& name) {
    if (NvListener* screen = currentListener()) screen->onDataFailure(name);
}

// A key never stored reads as false, so the first flip stores true and shows the stats. With
// `apply` nothing is written.
void GameManager::changeStats(bool apply) {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    bool on = settings->getBoolForKey(kStatsKey, false);
    if (!apply) {
        on = !on;
        settings->setBoolForKey(kStatsKey, on);
        settings->flush();
    }
    eng::Director::getInstance()->setDisplayStats(on);
}
