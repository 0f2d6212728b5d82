#include "ServicesTestSupport.h"

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "eng/base/FileUtils.h"
#include "eng/net/HttpClient.h"

namespace servicestest {

std::string writableFolder() {
    static const std::string folder = [] {
        char name[] = "/tmp/brk-services-XXXXXX";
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

void ServicesTest::SetUp() {
    writableFolder();
    HeadlessDirector::SetUp();
    hub = new SuperManager();
    setNativePlatform(&platform);
}

void ServicesTest::TearDown() {
    setNativePlatform(nullptr);
    hub->release();
    hub = nullptr;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setReplaceSteps(eng::FileUtils::systemReplaceSteps());
    for (const char* name : {"brk.dat", "brkdynamic.json", "leaderboard.json"}) files->removeFile(path(name));
    HeadlessDirector::TearDown();
}

void ServicesTest::frame() {
    step(1, 0.f);
    hub->step(0.f);
}

bool ServicesTest::pumpUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        frame();
    }
    return true;
}

bool ServicesTest::pumpUntilIdle() {
    return pumpUntil([] { return eng::HttpClient::getInstance()->getPendingCount() == 0; });
}

}  // namespace servicestest
