#include "HubTestSupport.h"

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "data/Obj.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"

namespace hubtest {

void RecordingScreen::processEvent(NvEvent* event) {
    seen.push_back({event->type, event->value, event->text, event->data ? event->data->toString() : "", frame});
    if (onEvent) onEvent(event);
}

std::string writableFolder() {
    static const std::string folder = [] {
        char name[] = "/tmp/brk-hub-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        std::string path = std::string(name) + "/";
        // Registered before the settings store exists, so it runs after the store's last flush.
        static std::string removeAtExit = path;
        std::atexit([] { std::filesystem::remove_all(removeAtExit); });
        eng::FileUtils::getInstance()->setWritablePath(path);
        return path;
    }();
    return folder;
}

devserver::HttpDevServer& sharedServer() {
    static devserver::HttpDevServer* server = [] {
        auto* started = new devserver::HttpDevServer(devserver::DevServerOptions());
        if (started->start() < 0) std::abort();
        return started;
    }();
    return *server;
}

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
    ++screen.frame;
    step(1, dt);
    manager->step(dt);
}

bool HubTest::pumpUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        frame(0.f);
    }
    return true;
}

}  // namespace hubtest
