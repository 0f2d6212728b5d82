#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "NetTestSupport.h"
#include "eng/net/Downloader.h"

namespace {

// 2.4 s of a steady 20 KB/s: well above the low-speed floor, longer than a 1 s total limit.
constexpr int kChunks = 24;
constexpr size_t kChunkBytes = 2048;

TEST(DownloaderTimeLimit, FileTasksOutliveTheTotalLimitWhileDataKeepsFlowing) {
    EXPECT_EQ(eng::HttpLimits().fileTotalTimeoutSeconds, 0);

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
    ASSERT_TRUE(nettest::pumpFrames([&] { return succeeded.size() + failed.size() == 2; }, 10));
    EXPECT_EQ(succeeded, std::vector<std::string>{"file"});
    EXPECT_EQ(failed, std::vector<std::string>{"data"});
    EXPECT_EQ(target.list(), std::vector<std::string>{"pack"});
}

}  // namespace
