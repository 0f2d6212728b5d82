/*
 * Sends JSON requests through the manager to the development server over HTTP and checks the
 * events that reach the screen. The fixture replaces the base fixture's manager with one that
 * records the URL and headers of completed requests, gives it a name list and points it at the
 * server. A request number is an index into that list: it selects the URL path and comes back as
 * the event's type, with value 1 for success and 0 for failure. Tests send, pump frames until
 * screen.seen fills, then compare. Replies count only while their request is pending.
 */
#include "HubTestSupport.h"
#include "data/Obj.h"
#include "eng/net/HttpClient.h"
#include "eng/net/HttpRequest.h"
#include "eng/net/HttpResponse.h"

namespace hubtest {
namespace {

// Remembers what each completed request was sent as, then lets the client handle it.
class RecordingManager : public TestManager {
public:
    void onJsonRequestCompleted(eng::HttpClient* client, eng::HttpResponse* response) override {
        if (response && response->getHttpRequest()) {
            urls.push_back(response->getHttpRequest()->getUrl());
            headers = response->getHttpRequest()->getHeaders();
        }
        TestManager::onJsonRequestCompleted(client, response);
    }
    // Grows by one per completed request, while headers keeps only those of the latest one.
    std::vector<std::string> urls;
    std::vector<std::string> headers;
};

class JsonRequests : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        // The base fixture's manager is given up first. Afterwards manager and recorder point at
        // one object, so the screen, configuration and URL must all be set again on it.
        manager->release();
        manager = recorder = new RecordingManager();
        manager->setScreen(&screen);
        manager->loadConfig(writeConfig("CONFIG", R"({"order":["en"],"en":[],"name":["status","login","score"]})"));
        // Needs the configuration loaded just before: without one, every lookup gives an empty
        // name, as the unnamed manager below shows.
        manager->loadJsonNames();
        // One test makes the server answer 500, so the default settings are put back before each
        // test.
        server.getJsonRoutes().setSettings(devserver::JsonSettings());
        manager->setJsonUrl(server.getBaseUrl() + "json/");
    }
    bool replied() {
        return pumpUntil([this] { return !screen.seen.empty(); });
    }

    devserver::HttpDevServer& server = sharedServer();
    RecordingManager* recorder = nullptr;
};

// Index 0 is also the fallback: an unknown name gives 0 and the out-of-range index 99 gives
// "status". For a duplicated name the last index wins, so "a" in a, b, a gives 2.
TEST_F(JsonRequests, NamesComeFromTheConfiguration) {
    EXPECT_EQ(manager->getJsonName(2), "score");
    EXPECT_EQ(manager->getJsonName("login"), 1);
    EXPECT_EQ(manager->getJsonName("unknown"), 0);
    EXPECT_EQ(manager->getJsonName(99), "status");

    TestManager unnamed;
    unnamed.loadJsonNames();
    EXPECT_EQ(unnamed.getJsonName(5), "");

    TestManager twice;
    twice.loadConfig(writeConfig("DUP", R"({"name":["a","b","a"]})"));
    twice.loadJsonNames();
    EXPECT_EQ(twice.getJsonName("a"), 2);
    EXPECT_EQ(twice.getJsonName(0), "a");
}

TEST_F(JsonRequests, ARequestPostsToItsNameAndItsReplyBecomesAnEvent) {
    manager->sendJsonRequest(2, R"({"best":1234})", "");
    ASSERT_TRUE(replied());
    ASSERT_EQ(recorder->urls.size(), 1u);
    EXPECT_EQ(recorder->urls[0], server.getBaseUrl() + "json/score");
    EXPECT_EQ(recorder->headers, std::vector<std::string>{"Content-Type: text/plain; charset=utf-8"});
    EXPECT_EQ(screen.seen[0].type, 2);
    EXPECT_EQ(screen.seen[0].value, 1);
    Obj reply;
    reply.loadFrom(screen.seen[0].text.data(), static_cast<int>(screen.seen[0].text.size()));
    EXPECT_EQ(reply.getInt("best", 0), 1234);
    EXPECT_EQ(manager->getPendingCount(), 0u);
}

TEST_F(JsonRequests, AUserIdIsAppendedToTheUrl) {
    manager->setUID("42");
    Obj value;
    value.add("n", 1);
    sendData(1, value);
    ASSERT_TRUE(replied());
    ASSERT_EQ(recorder->urls.size(), 1u);
    EXPECT_EQ(recorder->urls[0], server.getBaseUrl() + "json/login?uid=42");
    EXPECT_EQ(screen.seen[0].type, 1);
    EXPECT_EQ(screen.seen[0].value, 1);
}

TEST_F(JsonRequests, StatusOtherThan200AndTransportFailuresAreFailures) {
    devserver::JsonSettings failing;
    failing.status = 500;
    server.getJsonRoutes().setSettings(failing);
    manager->sendJsonRequest(2, "{}", "");
    ASSERT_TRUE(replied());
    EXPECT_EQ(screen.seen[0].type, 2);
    EXPECT_EQ(screen.seen[0].value, 0);
    EXPECT_EQ(screen.seen[0].text, "");

    manager->setJsonUrl(std::string(kRefusedUrl) + "json/");
    manager->sendJsonRequest(1, "{}", "");
    // The first failure already makes replied() true, so this wait counts events instead.
    ASSERT_TRUE(pumpUntil([this] { return screen.seen.size() == 2; }));
    EXPECT_EQ(screen.seen[1].type, 1);
    EXPECT_EQ(screen.seen[1].value, 0);
}

TEST_F(JsonRequests, AbortDropsRepliesOfEveryPendingRequest) {
    manager->sendJsonRequest(1, "{}", "");
    manager->sendJsonRequest(2, "{}", "");
    EXPECT_EQ(manager->getPendingCount(), 2u);
    manager->abortJson();
    EXPECT_EQ(manager->getPendingCount(), 0u);
    // A later request is answered, so the earlier ones had every chance to arrive first.
    manager->sendJsonRequest(0, "{}", "");
    ASSERT_TRUE(replied());
    // Extra frames give a late reply to an aborted request the chance to show up and fail the
    // count.
    for (int i = 0; i < 5; ++i) frame();
    ASSERT_EQ(screen.seen.size(), 1u);
    EXPECT_EQ(screen.seen[0].type, 0);

    // A reply to a request that is no longer pending is ignored.
    eng::HttpRequest* stray = eng::HttpRequest::create();
    stray->setTag("score");
    eng::HttpResponse* response = new eng::HttpResponse(stray);
    response->setSucceed(true)->setResponseCode(200)->setResponseData("{}");
    // The stray request was never sent through the manager, so its successful response matches
    // nothing pending. The null response after it must be tolerated as well.
    manager->onJsonRequestCompleted(nullptr, response);
    manager->onJsonRequestCompleted(nullptr, nullptr);
    response->release();
    frame();
    EXPECT_EQ(screen.seen.size(), 1u);
}

}  // namespace
}  // namespace hubtest
