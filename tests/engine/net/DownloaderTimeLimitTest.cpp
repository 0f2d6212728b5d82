/*
 * Checks which time limit ends a transfer. A data task obeys the total limit, while a file task
 * may run past it as long as data flows, up to a cap of its own and subject to a low-speed floor.
 * Local servers pace their answers by sleeping between chunks, and the chunk size decides which
 * limit is met first. Each test pumps frames until its tasks have reported, then looks at what the
 * target folder holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "NetTestSupport.h"
#include "eng/net/Downloader.h"

namespace {

// 2.4 s of a steady 20 KB/s: well above the low-speed floor, longer than a 1 s total limit.
constexpr int kChunks = 24;
// At one chunk every 0.1 s, 24 chunks of 2048 bytes make 49152 bytes in about 2.4 s.
constexpr size_t kChunkBytes = 2048;

TEST(DownloaderTimeLimit, FileTasksOutliveTheTotalLimitWhileDataKeepsFlowing) {
    nettest::LocalHttpServer server;
    server.routes().Get("/steady", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
            // offset counts the bytes already sent, so the provider needs no state of its own and
            // can serve both tasks at once.
            if (offset >= kChunks * kChunkBytes) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::string chunk(kChunkBytes, 'd');
            return sink.write(chunk.data(), chunk.size());
        });
    });
    server.start();
    brktest::TempFolder target;

    eng::HttpLimits limits = nettest::shortLimits();
    limits.totalTimeoutSeconds = 1;
    eng::Downloader downloader(limits);
    std::vector<std::string> succeeded, failed;
    downloader.setOnFileSuccess([&](const eng::DownloadTask& task) { succeeded.push_back(task.identifier); });
    downloader.setOnDataSuccess(
        [&](const eng::DownloadTask& task, const std::string&) { succeeded.push_back(task.identifier); });
    downloader.setOnError(
        [&](const eng::DownloadTask& task, long, const std::string&) { failed.push_back(task.identifier); });
    // Both tasks fetch the same route under the same limits, so only their kind can account for
    // the different endings.
    downloader.createDownloadFileTask(server.url() + "steady", target.path() + "/pack", "file");
    downloader.createDownloadDataTask(server.url() + "steady", "data");
    ASSERT_TRUE(nettest::pumpFrames([&] { return succeeded.size() + failed.size() == 2; }));
    EXPECT_EQ(succeeded, std::vector<std::string>{"file"});
    EXPECT_EQ(failed, std::vector<std::string>{"data"});
    EXPECT_EQ(target.list(), std::vector<std::string>{"pack"});
}

// A trickling server cannot hold the pack queue for ever: under the low-speed floor a file task ends after the
// low-speed time, and above it at the total cap, whatever size the server announces (a pack announced as 256 MiB
// is given no more time than any other).
TEST(DownloaderTimeLimit, ATrickledFileEndsAtTheLowSpeedTimeOrTheTotalCap) {
    // 256 << 20 is 268435456 bytes; even at 2048 bytes every 0.1 s that takes more than three and
    // a half hours, so a limit has to end the transfer.
    constexpr size_t kAnnounced = 256u << 20;
    nettest::LocalHttpServer server;
    // Chunks of `bytes` every 0.1 s until the announced size (never, in these tests).
    auto trickle = [](size_t bytes) {
        // bytes is captured by value because the returned lambda outlives the call to trickle.
        return [bytes](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset >= kAnnounced) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::string chunk(bytes, 't');
            return sink.write(chunk.data(), chunk.size());
        };
    };
    server.routes().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(kAnnounced, "application/octet-stream", trickle(20));  // 200 B/s
    });
    server.routes().Get("/steady", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(kAnnounced, "application/octet-stream", trickle(2048));  // 20 KB/s
    });
    server.routes().Get("/unannounced", [&](const httplib::Request&, httplib::Response& res) {
        auto send = trickle(2048);
        // A chunked answer tells the client no length, so this case covers the cap without an
        // announced size. The 0 fills a parameter that trickle ignores.
        res.set_chunked_content_provider("application/octet-stream", [send](size_t offset, httplib::DataSink& sink) {
            return send(offset, 0, sink);
        });
    });
    server.start();
    brktest::TempFolder target{"brk-trickle"};

    EXPECT_GT(eng::HttpLimits().fileTotalTimeoutSeconds, 0) << "no file task runs without a limit by default";
    struct Case {
        const char* path;
        const char* said;
    } cases[] = {
        {"slow", "too slow"},
        {"steady", "longer than its 3 s"},
        {"unannounced", "longer than its 3 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        eng::HttpLimits limits = nettest::shortLimits();  // under 1 KiB/s for 2 s
        // The cap of 3 s lies above the 2 s low-speed time, so the slow case ends by its speed
        // first and the other two by the cap.
        limits.fileTotalTimeoutSeconds = 3;
        eng::Downloader downloader(limits);
        int succeeded = 0;
        std::vector<std::string> errors;
        downloader.setOnFileSuccess([&](const eng::DownloadTask&) { ++succeeded; });
        downloader.setOnError(
            [&](const eng::DownloadTask&, long, const std::string& error) { errors.push_back(error); });
        downloader.createDownloadFileTask(server.url() + c.path, target.path() + "/p.pack", c.path);
        ASSERT_TRUE(nettest::pumpFrames([&] { return succeeded + errors.size() == 1; }));
        ASSERT_EQ(errors.size(), 1u);
        // The message tells the two limits apart, which the mere fact of a failure would not.
        EXPECT_NE(errors[0].find(c.said), std::string::npos) << errors[0];
        EXPECT_TRUE(target.list().empty());
    }
}

}  // namespace
