/*
 * Builds the world a hub test runs in: SetUp starts the headless director, zeroes the game clock
 * and connects a new manager to the recording screen, frame drives director and manager together,
 * and TearDown releases the manager before the director ends.
 */
#include "HubTestSupport.h"

#include <chrono>
#include <thread>

#include "PumpUntil.h"
#include "SharedDevServer.h"
#include "TempWritableFolder.h"
#include "data/Obj.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"

namespace hubtest {

void RecordingScreen::processEvent(NvEvent* event) {
    // Copied out now, as the event's value may be gone after delivery.
    seen.push_back({event->type, event->value, event->text, event->data ? event->data->toString() : "", frame});
    if (onEvent) onEvent(event);
}

std::string writableFolder() { return brktest::processWritableFolder("brk-hub"); }

devserver::HttpDevServer& sharedServer() { return brktest::sharedDevServer(); }

std::string writeConfig(const std::string& name, const std::string& json) {
    Obj value;
    value.loadFrom(json.data(), static_cast<int>(json.size()));
    std::string path = writableFolder() + name;
    entry::encryptAndSave(&value, path, 12);
    return path;
}

void HubTest::SetUp() {
    writableFolder();
    HeadlessDirector::SetUp();
    entry::_currentTime = 0.f;
    manager = new TestManager();
    manager->setScreen(&screen);
}

void HubTest::TearDown() {
    manager->release();
    manager = nullptr;
    eng::FileUtils::getInstance()->removeFile(writableFolder() + SuperManager::kServerLanguageFile);
    HeadlessDirector::TearDown();
}

void HubTest::frame(float dt) {
    // Counted before the manager delivers, so the first frame is number 1.
    ++screen.frame;
    step(1, dt);
    manager->step(dt);
}

bool HubTest::pumpUntil(const std::function<bool()>& done) {
    return brktest::pumpUntil(done, [this] { frame(0.f); });
}

}  // namespace hubtest
