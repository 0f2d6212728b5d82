#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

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

// A reload asks with the validators it was given and gets 304 without the bytes; a changed file is sent again.
TEST_F(SiteRoutesTest, ValidatorsLetAReloadMoveNothing) {
    httplib::Result first = _client->Get("/brick-rampart.js");
    ASSERT_TRUE(first);
    const std::string tag = first->get_header_value("ETag");
    const std::string modified = first->get_header_value("Last-Modified");
    ASSERT_FALSE(tag.empty());
    ASSERT_FALSE(modified.empty());
    EXPECT_EQ(first->get_header_value("Cache-Control"), "no-cache");
    httplib::Result again = _client->Get("/brick-rampart.js", {{"If-None-Match", tag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
    EXPECT_EQ(_client->Get("/brick-rampart.js", {{"If-Modified-Since", modified}})->status, 304);
    EXPECT_EQ(_client->Get("/brick-rampart.js", {{"If-None-Match", "\"other\""}})->status, 200);
    _site.write("brick-rampart.js", "var Module = {};");
    httplib::Result changed = _client->Get("/brick-rampart.js", {{"If-None-Match", tag}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_EQ(changed->body, "var Module = {};");
    EXPECT_NE(changed->get_header_value("ETag"), tag);
}

// One byte range is answered as 206 with its exact length, one past the end as 416 with the real size, several
// ranges are ignored (the whole file with its real length).
TEST_F(SiteRoutesTest, RangesAreServedExactlyOrIgnored) {
    _site.write("ten.bin", "0123456789");
    struct Case {
        const char* range;
        int status;
        const char* body;
        const char* contentRange;
    } cases[] = {
        {"bytes=0-3", 206, "0123", "bytes 0-3/10"},
        {"bytes=7-", 206, "789", "bytes 7-9/10"},
        {"bytes=-3", 206, "789", "bytes 7-9/10"},
        {"bytes=-30", 206, "0123456789", "bytes 0-9/10"},
        {"bytes=2-99999999999999", 206, "23456789", "bytes 2-9/10"},
        {"bytes=10-", 416, nullptr, "bytes */10"},
        {"bytes=0-1,4-5", 200, "0123456789", ""},
        // Malformed: refused whole, before any route sees it.
        {"bytes=5-2", 416, nullptr, ""},
        {"items=0-3", 416, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        httplib::Result answer = _client->Get("/ten.bin", {{"Range", c.range}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        if (c.body) {
            EXPECT_EQ(answer->body, c.body);
        }
        EXPECT_EQ(answer->get_header_value("Content-Range"), c.contentRange);
        EXPECT_EQ(answer->get_header_value("Content-Length"), std::to_string(answer->body.size()));
    }
    // A range of another version of the file is the whole current file.
    httplib::Result stale = _client->Get("/ten.bin", {{"Range", "bytes=0-3"}, {"If-Range", "\"old\""}});
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->status, 200);
    EXPECT_EQ(stale->body, "0123456789");
}

// A gzip copy built beside a file goes to clients that take gzip, with the file's own type; others, range
// requests, and a copy older than its file get the plain bytes.
TEST_F(SiteRoutesTest, AGzipCopyIsSentToClientsThatTakeIt) {
    _site.write("brick-rampart.js.gz", "gzip bytes");
    _client->set_decompress(false);
    httplib::Result packed = _client->Get("/brick-rampart.js", {{"Accept-Encoding", "gzip, deflate, br"}});
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->body, "gzip bytes");
    EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(packed->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(packed->get_header_value("Vary"), "Accept-Encoding");
    httplib::Result plain = _client->Get("/brick-rampart.js", {{"Accept-Encoding", "identity"}});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->body, "var Module;");
    EXPECT_FALSE(plain->has_header("Content-Encoding"));
    EXPECT_NE(plain->get_header_value("ETag"), packed->get_header_value("ETag"));
    httplib::Result part = _client->Get("/brick-rampart.js", {{"Accept-Encoding", "gzip"}, {"Range", "bytes=0-2"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->body, "var");
    std::filesystem::last_write_time(
        _site.path() + "/brick-rampart.js.gz",
        std::filesystem::last_write_time(_site.path() + "/brick-rampart.js") - std::chrono::hours(1));
    EXPECT_EQ(_client->Get("/brick-rampart.js", {{"Accept-Encoding", "gzip"}})->body, "var Module;");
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
