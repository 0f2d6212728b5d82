// Fixtures for the central manager tests: a temporary writable folder, a manager that is also a JSON client
// (as the application's is), a screen that records what it receives, and frames that drive them.
// Main thread only; network waits pump frames without advancing the game clock.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "HeadlessDirector.h"
#include "HttpDevServer.h"
#include "net/EventReceiver.h"
#include "net/JsonClient.h"
#include "net/NvEvent.h"
#include "net/SuperManager.h"

namespace hubtest {

// What a screen saw of one event.
struct Seen {
    int type;
    int value;
    std::string text;
    std::string data;  // the attached value as JSON, "" without one
    int frame;
};

class RecordingScreen : public EventReceiver {
public:
    void processEvent(NvEvent* event) override;
    std::vector<Seen> seen;
    int frame = 0;
    std::function<void(NvEvent*)> onEvent;
};

// The application's manager in miniature: replies become events typed by their request id.
class TestManager : public SuperManager, public JsonClient {
public:
    void onJsonResponse(bool success, int id, const std::string& text) override {
        pushEvent(id, success ? 1 : 0, text);
    }
};

// A private writable folder for the whole test program, set before anything reads settings.
std::string writableFolder();

// One development server for the whole program, left running to its end: the HTTP client keeps its
// connections alive, so stopping a server would wait out their time-out in every test.
devserver::HttpDevServer& sharedServer();
// An address where nothing listens.
constexpr const char* kRefusedUrl = "http://127.0.0.1:1/";

// Writes `json` as a scrambled configuration file in the writable folder; returns its path.
std::string writeConfig(const std::string& name, const std::string& json);

class HubTest : public HeadlessDirector {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of the engine and of the manager, `dt` seconds of game time.
    void frame(float dt = kDt);
    // Frames with no game time until done() or a generous bound of wall time; true when done.
    bool pumpUntil(const std::function<bool()>& done);

    TestManager* manager = nullptr;
    RecordingScreen screen;
};

}  // namespace hubtest
