/*
 * Starts a devserver in this process with a temporary folder as its site and checks the answers
 * over real HTTP. The fixture writes three small files, starts the server on them and then points
 * a client at the port the server reports, so the steps in SetUp cannot be swapped. The last test
 * runs a server with default options to show that the site routes and their headers depend on the
 * folder being set.
 */
#include <gtest/gtest.h>

#include "DevServerTestSupport.h"
#include "TempWritableFolder.h"

namespace {

// The browser build's folder served at "/", as scripts/web --serve runs it.
class SiteRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        _site.write("index.html", "<canvas>");
        // The length is given because the bytes start with a null; built from the bare literal,
        // the string would be empty.
        _site.write("brick-rampart.wasm", std::string("\0asm", 4));
        _site.write("brick-rampart.js", "var Module;");
        devserver::DevServerOptions options;
        options.siteFolder = _site.path();
        _running = std::make_unique<devtest::RunningServer>(options);
        _client = std::make_unique<httplib::Client>("127.0.0.1", _running->server().getPort());
    }

    // Members are destroyed in reverse order: the client goes first, then the server, and the
    // folder last, so the files outlive the server reading them.
    brktest::TempFolder _site;
    std::unique_ptr<devtest::RunningServer> _running;
    std::unique_ptr<httplib::Client> _client;
};

TEST_F(SiteRoutesTest, ServesThePageWithTheTypesABrowserNeeds) {
    struct Case {
        const char* path;
        std::string body;
        const char* type;
    } cases[] = {
        {"/", "<canvas>", "text/html; charset=utf-8"},
        {"/index.html", "<canvas>", "text/html; charset=utf-8"},
        {"/brick-rampart.js", "var Module;", "text/javascript; charset=utf-8"},
        {"/brick-rampart.wasm", std::string("\0asm", 4), "application/wasm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        httplib::Result answer = _client->Get(c.path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, c.body);
        EXPECT_EQ(answer->get_header_value("Content-Type"), c.type);
    }
    EXPECT_EQ(_client->Get("/missing.js")->status, 404);
    // Only the status 200 fails here; which refusal the server picks for a path with a parent step
    // is left open.
    EXPECT_NE(_running->rawGet("/../" + _site.path() + "/index.html").status, 200);
}

// Threads in the page need a cross-origin isolated page: every answer carries the headers, the game's own
// requests included.
TEST_F(SiteRoutesTest, EveryAnswerCarriesCrossOriginIsolation) {
    // One path from the site folder, one from the game's services and one that does not exist, so
    // a header set only on successful file answers would fail.
    for (const char* path : {"/", "/brkdynamic.json", "/missing.js"}) {
        SCOPED_TRACE(path);
        httplib::Result answer = _client->Get(path);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->get_header_value("Cross-Origin-Opener-Policy"), "same-origin");
        EXPECT_EQ(answer->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp");
    }
}

TEST(SiteRoutes, NoSiteAddsNoHeaders) {
    devtest::RunningServer running;
    httplib::Client client("127.0.0.1", running.server().getPort());
    httplib::Result answer = client.Get("/brkdynamic.json");
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->has_header("Cross-Origin-Embedder-Policy"));
    EXPECT_EQ(client.Get("/")->status, 404);
}

}  // namespace
