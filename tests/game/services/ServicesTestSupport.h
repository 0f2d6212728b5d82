// Fixtures for the game services tests: one private writable folder for the program (set before the settings
// store is first read), a central manager per test, the shared development server, a recording native platform
// and frame pumping. Main thread only; network waits pump frames without advancing the game clock.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "HeadlessDirector.h"
#include "HttpDevServer.h"
#include "TestFolder.h"
#include "net/SuperManager.h"
#include "services/NativeBridge.h"

namespace servicestest {

devserver::HttpDevServer& sharedServer();
constexpr const char* kRefusedUrl = "http://127.0.0.1:1/";

class RecordingPlatform : public NativePlatform {
public:
    void fromCpp(int code, const std::string& text) override { sent.emplace_back(code, text); }
    std::string getNativeData(int code) override { return "data " + std::to_string(code); }
    std::vector<std::pair<int, std::string>> sent;
};

class ServicesTest : public HeadlessDirector {
protected:
    void SetUp() override;
    void TearDown() override;

    // One engine frame and one manager step (no game time).
    void frame();
    // Frames until done() or 10 s of wall time; true when done.
    bool pumpUntil(const std::function<bool()>& done);
    // Frames until no HTTP request is pending.
    bool pumpUntilIdle();
    std::string path(const std::string& name) const { return writableFolder() + name; }

    SuperManager* hub = nullptr;
    RecordingPlatform platform;
};

}  // namespace servicestest
