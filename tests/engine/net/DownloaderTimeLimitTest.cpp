#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "NetTestSupport.h"
#include "eng/net/Downloader.h"

namespace {

// 2.4 s of a steady 20 KB/s: well above the low-speed floor, longer than a 1 s total limit.
constexpr int kChunks = 24;
constexpr size_t kChunkBytes = 2048;

TEST(DownloaderTimeLimit, FileTasksOutliveTheTotalLimitWhileDataKeepsFlowing) {
    nettest::LocalHttpServer server;
    server.routes().Get("/steady", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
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
    downloader.createDownloadFileTask(server.url() + "steady", target.path() + "/pack", "file");
    downloader.createDownloadDataTask(server.url() + "steady", "data");
    ASSERT_TRUE(nettest::pumpFrames([&] { return succeeded.size() + failed.size() == 2; }));
    EXPECT_EQ(succeeded, std::vector<std::string>{"file"});
    EXPECT_EQ(failed, std::vector<std::string>{"data"});
    EXPECT_EQ(target.list(), std::vector<std::string>{"pack"});
}

// A server that sends just over the low-speed floor cannot hold the pack queue for ever: a file task's total time
// grows with the size announced, and without an announced size the cap holds.
TEST(DownloaderTimeLimit, AFileTrickledJustAboveTheFloorEndsAtItsTotalTime) {
    constexpr size_t kTotal = 60 * 1024;
    nettest::LocalHttpServer server;
    auto trickle = [](size_t offset, httplib::DataSink& sink) {
        if (offset >= kTotal) {
            sink.done();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::string chunk(2048, 't');  // 20 KB/s, far above the floor
        return sink.write(chunk.data(), chunk.size());
    };
    server.routes().Get("/announced", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(kTotal, "application/octet-stream",
                                 [&](size_t offset, size_t, httplib::DataSink& sink) { return trickle(offset, sink); });
    });
    server.routes().Get("/unannounced", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", trickle);
    });
    server.start();
    brktest::TempFolder target{"brk-trickle"};

    EXPECT_GT(eng::HttpLimits().fileTotalTimeoutSeconds, 0) << "no file task runs without a limit by default";
    struct Case {
        const char* path;
        long cap;
    } cases[] = {
        // 60 KB announced at 1 MiB/s on top of 1 s: about a second in all, whatever the cap.
        {"announced", 100},
        {"unannounced", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        eng::HttpLimits limits = nettest::shortLimits();
        limits.fileBaseSeconds = 1;
        limits.fileMinBytesPerSecond = 1 << 20;
        limits.fileTotalTimeoutSeconds = c.cap;
        eng::Downloader downloader(limits);
        int succeeded = 0, failed = 0;
        downloader.setOnFileSuccess([&](const eng::DownloadTask&) { ++succeeded; });
        downloader.setOnError([&](const eng::DownloadTask&, long, const std::string&) { ++failed; });
        downloader.createDownloadFileTask(server.url() + c.path, target.path() + "/p.pack", c.path);
        ASSERT_TRUE(nettest::pumpFrames([&] { return succeeded + failed == 1; }));
        EXPECT_EQ(failed, 1);
        EXPECT_TRUE(target.list().empty());
    }
}

}  // namespace
