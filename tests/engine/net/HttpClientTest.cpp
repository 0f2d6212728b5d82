/*
 * Drives eng::HttpClient against local servers and checks what its response callback delivers,
 * when, and on which thread. makeRequest builds a request whose callback copies the response into
 * an Outcome, and pump runs the frame loop until a condition on those outcomes holds. Transfers go
 * on without frames, but callbacks are expected only while frames run, so a test has to pump to
 * see a result. The fixture's routes serve the ordinary cases; raw, TLS and development servers
 * are added where a test needs other behaviour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "HttpDevServer.h"
#include "NetTestSupport.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/base/MainThreadQueue.h"
#include "eng/net/Downloader.h"
#include "eng/net/HttpClient.h"
#include "eng/net/HttpRequest.h"
#include "eng/net/HttpResponse.h"

using nettest::pumpFrames;

namespace {

// What one request's callback saw. calls is a counter rather than a flag, so a second delivery of
// the same answer shows up as 2.
struct Outcome {
    int calls = 0;
    bool succeeded = false;
    long code = 0;
    std::string body;
    std::string error;
    std::string tag;
    std::string echoedHeader;
    bool onMainThread = false;
    bool duringDrain = false;
    double seconds = 0;
};

// Set while the test's frame loop drains the queue, so callbacks can prove where they ran.
bool gDraining = false;

// The flag is lowered while the condition is evaluated and raised again on the way out, so a
// callback that the loop runs between two evaluations sees it as true.
bool pump(const std::function<bool()>& done, double maxSeconds = brktest::kPumpSeconds) {
    return pumpFrames(
        [&] {
            gDraining = false;
            bool finished = done();
            gDraining = true;
            return finished;
        },
        maxSeconds);
}

// out is a bare pointer written on delivery, so it must stay alive until the callback has run or
// can no longer run. The calling thread is taken as the main thread, and the clock starts here,
// before send(), so seconds also includes time spent waiting for a frame.
eng::HttpRequest* makeRequest(eng::HttpRequest::Type type, const std::string& url, Outcome* out) {
    auto start = std::chrono::steady_clock::now();
    std::thread::id mainThread = std::this_thread::get_id();
    auto* request = eng::HttpRequest::create();
    request->setRequestType(type)->setUrl(url)->setResponseCallback(
        [out, start, mainThread](eng::HttpClient*, eng::HttpResponse* response) {
            ++out->calls;
            out->succeeded = response->isSucceed();
            out->code = response->getResponseCode();
            out->body = response->getResponseData();
            out->error = response->getErrorBuffer();
            out->tag = response->getHttpRequest()->getTag();
            out->echoedHeader = response->getHeader("x-echo-header");
            out->onMainThread = std::this_thread::get_id() == mainThread;
            out->duringDrain = gDraining;
            out->seconds = nettest::secondsSince(start);
        });
    return request;
}

// Routes for the transfer tests: echo, redirects, a slow answer, an over-sized body.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        httplib::Server& routes = _server.routes();
        routes.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Echo-Header", req.get_header_value("X-Test"));
            res.set_content(req.body, "application/octet-stream");
        });
        routes.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Echo-Header", req.get_header_value("X-Test"));
            res.set_content("got " + req.get_param_value("n"), "text/plain");
        });
        routes.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // The delay lets a test act, or other answers finish, while this one is still under
            // way.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            res.set_content("slow", "text/plain");
        });
        routes.Get("/to-http", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(_server.url() + "echo?n=redirected");
        });
        // Leads out of HTTP to a local file, which the client must not follow.
        routes.Get("/to-file",
                   [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        routes.Get("/big-with-length", [](const httplib::Request&, httplib::Response& res) {
            // One byte more than the default body cap of 16 MiB. set_content sends a
            // Content-Length, so the excess can be known before the body arrives.
            res.set_content(std::string((16u << 20) + 1, 'b'), "application/octet-stream");
        });
        routes.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                std::string block(1 << 20, 'c');
                // Goes on to 17 MiB in blocks of 1 MiB without announcing a length, so the excess
                // shows only as the bytes are counted.
                if (offset >= (17u << 20)) {
                    sink.done();
                } else {
                    sink.write(block.data(), block.size());
                }
                return true;
            });
        });
        // Started last, when all the routes are in place.
        _server.start();
    }

    nettest::LocalHttpServer _server;
};

// The other tests run with shortened limits, so this one pins the defaults: times in seconds, with
// 30 * 60 = 1800 for a file, and sizes in bytes, with 16 << 20 = 16777216 for a body.
TEST(HttpClientDefaults, TheSharedClientAndADownloaderCarryTheProductionLimits) {
    const eng::HttpLimits& limits = eng::HttpClient::getInstance()->getLimits();
    EXPECT_EQ(limits.connectTimeoutSeconds, 10);
    EXPECT_EQ(limits.totalTimeoutSeconds, 30);
    EXPECT_EQ(limits.lowSpeedBytesPerSecond, 1024);
    EXPECT_EQ(limits.lowSpeedSeconds, 30);
    EXPECT_EQ(limits.fileTotalTimeoutSeconds, 30 * 60);
    EXPECT_EQ(limits.maxBodyBytes, size_t(16) << 20);
    EXPECT_EQ(limits.maxFileBytes, size_t(256) << 20);
    eng::Downloader downloader;
    EXPECT_EQ(downloader.getLimits().totalTimeoutSeconds, 30);
    EXPECT_EQ(downloader.getLimits().maxFileBytes, size_t(256) << 20);
}

TEST_F(HttpClientTest, PostBodyBytesArriveUnchangedAndComeBackWithHeaders) {
    std::string body(300 * 1024, '\0');
    std::mt19937 random(7);
    for (char& c : body) c = char(random() & 0xff);
    // With two leading zero bytes, a body handled as a C string anywhere on the way would come
    // back empty.
    body[0] = '\0';
    body[1] = '\0';

    eng::HttpClient client(nettest::shortLimits());
    Outcome out;
    eng::HttpRequest* request = makeRequest(eng::HttpRequest::Type::POST, _server.url() + "echo", &out);
    request->setRequestData(body.data(), body.size())
        ->setHeaders({"X-Test: zero bytes", "Content-Type: application/octet-stream"})
        ->setTag("echo");
    client.send(request);
    // The pool lets go of the request at once; the client's reference keeps it alive until the callback.
    eng::AutoreleasePool::getInstance()->clear();

    ASSERT_TRUE(pump([&] { return out.calls > 0; }));
    EXPECT_TRUE(out.succeeded) << out.error;
    EXPECT_EQ(out.code, 200);
    EXPECT_EQ(out.body.size(), body.size());
    EXPECT_TRUE(out.body == body);
    EXPECT_EQ(out.tag, "echo");
    EXPECT_EQ(out.echoedHeader, "zero bytes");
    EXPECT_EQ(client.getPendingCount(), 0u);
}

TEST_F(HttpClientTest, AnErrorStatusIsACompletedTransferWithItsCode) {
    devserver::DevServerOptions options;
    options.json.status = 500;
    devserver::HttpDevServer dev(options);
    ASSERT_GT(dev.start(), 0);

    eng::HttpClient client(nettest::shortLimits());
    Outcome out;
    client.send(makeRequest(eng::HttpRequest::Type::POST, dev.getBaseUrl() + "json/score", &out));
    ASSERT_TRUE(pump([&] { return out.calls > 0; }));
    // Success here is about the transfer, so a caller that cares about the status must look at the
    // code as well.
    EXPECT_TRUE(out.succeeded);
    EXPECT_EQ(out.code, 500);
}

TEST_F(HttpClientTest, RedirectsAreFollowedToHttpOnly) {
    eng::HttpClient client(nettest::shortLimits());
    Outcome toHttp, toFile;
    client.send(makeRequest(eng::HttpRequest::Type::GET, _server.url() + "to-http", &toHttp));
    client.send(makeRequest(eng::HttpRequest::Type::GET, _server.url() + "to-file", &toFile));
    // Either request may finish first, so the condition waits for both.
    ASSERT_TRUE(pump([&] { return toHttp.calls > 0 && toFile.calls > 0; }));
    EXPECT_TRUE(toHttp.succeeded) << toHttp.error;
    EXPECT_EQ(toHttp.body, "got redirected");
    EXPECT_FALSE(toFile.succeeded);
    EXPECT_TRUE(toFile.body.empty());
    EXPECT_FALSE(toFile.error.empty());
}

TEST_F(HttpClientTest, NonHttpUrlsAreRefused) {
    eng::HttpClient client(nettest::shortLimits());
    Outcome out;
    client.send(makeRequest(eng::HttpRequest::Type::GET, "file:///etc/hostname", &out));
    // The refusal arrives as an ordinary failed callback, so the test has to pump for it as for
    // any answer.
    ASSERT_TRUE(pump([&] { return out.calls > 0; }));
    EXPECT_FALSE(out.succeeded);
    EXPECT_TRUE(out.body.empty());
}

// Every way a server can misbehave ends in one failed callback on the main thread, within the limits.
TEST_F(HttpClientTest, MisbehavingServersFailWithinTheLimits) {
    nettest::RawServer backlogged(nettest::RawServer::Behaviour::Backlogged);
    nettest::RawServer silent(nettest::RawServer::Behaviour::Silent);
    nettest::RawServer trickle(nettest::RawServer::Behaviour::Trickle);
    brktest::TempFolder folder;
    std::string cert = folder.path() + "/cert.pem", key = folder.path() + "/key.pem";
    ASSERT_TRUE(nettest::writeSelfSignedCertificate(cert, key));
    // Nothing vouches for this certificate but itself, so verification must fail and "secret" must
    // not reach the callback.
    nettest::LocalHttpServer tls(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));
    tls.routes().Get("/",
                     [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    tls.start();

    struct Case {
        const char* name;
        std::string url;
        const char* errorHas;
        double withinSeconds;
        Outcome out;
    };
    const eng::HttpLimits limits = nettest::shortLimits();
    // Generous, so a loaded machine cannot fail it; a transfer that ignores its limit still runs far past.
    const double slack = 4.0;
    const double connectLimit = double(limits.connectTimeoutSeconds) + slack;
    const double totalLimit = double(limits.totalTimeoutSeconds) + slack;
    Case cases[] = {
        // libcurl words a connect timeout by where it noticed it ("Timeout was reached", "Connection timeout
        // after ...", "Connection timed out after ...").
        {"never completes the connection", backlogged.url(), "time", connectLimit, {}},
        {"accepts and never answers", silent.url(), "", totalLimit, {}},
        {"a byte a second", trickle.url(), "", totalLimit, {}},
        {"body over the cap with a length", _server.url() + "big-with-length", "larger than", totalLimit, {}},
        {"body over the cap in chunks", _server.url() + "big-chunked", "larger than", totalLimit, {}},
        {"self-signed certificate", tls.url("https"), "certificate", totalLimit, {}},
    };
    eng::HttpClient client(limits);
    // Each request keeps a pointer to its case's out, so the loop takes the cases by reference; a
    // copy would be gone by the time the callback writes to it. All six clocks start before the
    // first frame, so withinSeconds also covers any time a request spends behind the others.
    for (Case& c : cases) client.send(makeRequest(eng::HttpRequest::Type::GET, c.url, &c.out));
    ASSERT_TRUE(pump([&] {
        for (Case& c : cases)
            if (c.out.calls == 0) return false;
        return true;
    }));
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.out.calls, 1);
        EXPECT_FALSE(c.out.succeeded);
        EXPECT_TRUE(c.out.body.empty());
        std::string error = c.out.error;
        // "Timeout was reached" contains "time" only once lowered. The lambda takes an unsigned
        // char because tolower is undefined for negative values other than EOF.
        std::transform(error.begin(), error.end(), error.begin(), [](unsigned char ch) { return std::tolower(ch); });
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << c.out.error;
        EXPECT_TRUE(c.out.onMainThread);
        EXPECT_TRUE(c.out.duringDrain);
        EXPECT_LT(c.out.seconds, c.withinSeconds);
    }
    // Another 0.2 s of frames gives a second delivery time to show up before the calls are counted
    // again.
    pump([] { return false; }, 0.2);
    for (Case& c : cases) EXPECT_EQ(c.out.calls, 1) << c.name;
}

TEST_F(HttpClientTest, CompletionsArriveInFinishingOrderOnlyDuringTheFrameLoop) {
    eng::HttpClient client(nettest::shortLimits());
    Outcome slow;
    // Sized once and not grown afterwards, since the requests keep pointers to its elements.
    std::vector<Outcome> quick(4);  // with the slow one, within cpp-httplib's listen backlog of 5
    std::vector<std::string> order;
    eng::HttpRequest* slowRequest = makeRequest(eng::HttpRequest::Type::GET, _server.url() + "slow", &slow);
    // Copied before it is replaced: the new callback notes the delivery in order, then calls this
    // one to fill in the Outcome.
    auto slowCallback = slowRequest->getResponseCallback();
    slowRequest->setResponseCallback([&, slowCallback](eng::HttpClient* c, eng::HttpResponse* r) {
        order.push_back("slow");
        slowCallback(c, r);
    });
    client.send(slowRequest);
    for (size_t i = 0; i < quick.size(); ++i) {
        auto* request =
            makeRequest(eng::HttpRequest::Type::GET, _server.url() + "echo?n=" + std::to_string(i), &quick[i]);
        auto callback = request->getResponseCallback();
        request->setResponseCallback([&, callback](eng::HttpClient* c, eng::HttpResponse* r) {
            order.push_back("quick");
            callback(c, r);
        });
        client.send(request);
    }
    // Without a frame nothing is delivered, however long the transfers have been done.
    auto start = std::chrono::steady_clock::now();
    // Waits for four queued entries, as many as there are quick answers; the 5 s bound ends the
    // loop if they do not come.
    while (eng::MainThreadQueue::getInstance()->pending() < quick.size() && nettest::secondsSince(start) < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(order.empty());

    ASSERT_TRUE(pump([&] { return order.size() == quick.size() + 1; }));
    // Sent first yet delivered last, so the order is that of finishing, not of sending.
    EXPECT_EQ(order.back(), "slow");
    for (size_t i = 0; i < quick.size(); ++i) {
        EXPECT_EQ(quick[i].calls, 1);
        // Each body carries its own index, so an answer handed to the wrong request would be
        // noticed.
        EXPECT_EQ(quick[i].body, "got " + std::to_string(i)) << quick[i].error;
        EXPECT_TRUE(quick[i].onMainThread && quick[i].duringDrain);
    }
    EXPECT_EQ(slow.body, "slow");
}

TEST_F(HttpClientTest, AnAbandonedRequestReachesNoOne) {
    eng::HttpClient client(nettest::shortLimits());
    Outcome inFlight, alreadyQueued, kept;
    eng::HttpRequest* slow = makeRequest(eng::HttpRequest::Type::GET, _server.url() + "slow", &inFlight);
    eng::HttpRequest* quick = makeRequest(eng::HttpRequest::Type::GET, _server.url() + "echo?n=1", &alreadyQueued);
    client.send(slow);
    client.send(quick);
    client.send(makeRequest(eng::HttpRequest::Type::GET, _server.url() + "echo?n=2", &kept));
    // Cancelled right after sending, while the server is still sitting out its 400 ms.
    client.cancel(slow);
    // Wait until the quick answers sit in the queue, then abandon one of them before the frame delivers it.
    auto start = std::chrono::steady_clock::now();
    while (eng::MainThreadQueue::getInstance()->pending() < 2 && nettest::secondsSince(start) < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    client.cancel(quick);
    // Two of the three requests are cancelled. The third still counts, even if its transfer is
    // done, because its callback has not run yet.
    EXPECT_EQ(client.getPendingCount(), 1u);

    ASSERT_TRUE(pump([&] { return kept.calls > 0; }));
    pump([] { return false; }, 0.6);  // past the slow answer
    EXPECT_EQ(inFlight.calls, 0);
    EXPECT_EQ(alreadyQueued.calls, 0);
    EXPECT_EQ(kept.calls, 1);
    EXPECT_EQ(client.getPendingCount(), 0u);
}

TEST_F(HttpClientTest, DestroyingAClientWithTransfersInFlightNeitherHangsNorCallsBack) {
    nettest::RawServer silent(nettest::RawServer::Behaviour::Silent);
    std::vector<Outcome> outs(6);
    auto start = std::chrono::steady_clock::now();
    {
        eng::HttpClient client(nettest::shortLimits());
        for (size_t i = 0; i < outs.size(); ++i) {
            // Odd indexes go to a server that does not answer and even ones to a route that
            // answers at once, so the client is destroyed with unfinished transfers and, after 100
            // ms, probably finished ones still waiting for a frame.
            std::string url = i % 2 ? silent.url() : _server.url() + "echo?n=" + std::to_string(i);
            client.send(makeRequest(eng::HttpRequest::Type::GET, url, &outs[i]));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_LT(nettest::secondsSince(start), 5.0) << "the destructor waits for no transfer";
    // No frame ran while the client existed, so an answer left in the queue would be delivered
    // here; the outcomes are still alive to record it.
    pump([] { return false; }, 0.2);
    for (const Outcome& out : outs) EXPECT_EQ(out.calls, 0);
}

}  // namespace
