/*
 * Runs eng::Downloader against local servers and compares what it leaves on disk with what was
 * served. A test writes into the served folder, creates tasks whose targets lie in a second
 * folder, then pumps frames until the Record filled in by watch() shows the expected number of
 * finished tasks. Failure and shutdown cases add raw servers that cut an answer short or trickle
 * it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "HttpDevServer.h"
#include "NetTestSupport.h"
#include "eng/base/FileUtils.h"
#include "eng/net/Downloader.h"

using nettest::pumpFrames;

namespace {

// Tally of one Downloader's callbacks. failed and failureCodes grow together, so a task's code
// sits at the same index as its identifier. Progress is summed over all tasks, while lastReceived
// and lastExpected hold the latest report from whichever task made it.
struct Record {
    std::vector<std::string> succeeded;
    std::vector<std::string> failed;
    std::vector<long> failureCodes;
    std::string data;
    int64_t progressSum = 0;
    int64_t lastReceived = 0;
    int64_t lastExpected = 0;
    int progressCalls = 0;
    // Turns false when a progress report arrives after any task has succeeded, so it says
    // something useful only when a single task runs.
    bool progressBeforeSuccess = true;
    size_t finished() const { return succeeded.size() + failed.size(); }
};

// The callbacks capture record by reference, so none may run once it is gone. File and data tasks
// both land in succeeded; only a data task fills data.
void watch(eng::Downloader& downloader, Record& record) {
    downloader.setOnDataSuccess([&](const eng::DownloadTask& task, const std::string& data) {
        record.succeeded.push_back(task.identifier);
        record.data = data;
    });
    downloader.setOnFileSuccess([&](const eng::DownloadTask& task) { record.succeeded.push_back(task.identifier); });
    downloader.setOnProgress([&](const eng::DownloadTask&, int64_t step, int64_t received, int64_t expected) {
        if (!record.succeeded.empty()) record.progressBeforeSuccess = false;
        ++record.progressCalls;
        record.progressSum += step;
        record.lastReceived = received;
        record.lastExpected = expected;
    });
    downloader.setOnError([&](const eng::DownloadTask& task, long code, const std::string&) {
        record.failed.push_back(task.identifier);
        record.failureCodes.push_back(code);
    });
}

// Reads in binary mode; a path that cannot be opened gives an empty string rather than an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// server is asked for it.
void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The seed makes the content repeatable, as mt19937 yields the same sequence for the same seed on
// every platform.
std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = char(random() & 0xff);
    return bytes;
}

// A development server serving a folder of packs.
class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        devserver::DevServerOptions options;
        options.filesFolder = _served.path();
        _dev = std::make_unique<devserver::HttpDevServer>(options);
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_GT(_dev->start(), 0);
    }
    std::string fileUrl(const std::string& name) const { return _dev->getBaseUrl() + "files/" + name; }

    // Declared before _dev, so the server is destroyed before the folder it serves from.
    brktest::TempFolder _served;
    brktest::TempFolder _target;
    std::unique_ptr<devserver::HttpDevServer> _dev;
};

TEST_F(DownloaderTest, AFileTaskStoresTheWholeFileAndReportsProgressUpToTheTotal) {
    std::string pack = randomBytes(700 * 1024, 1);
    writeFile(_served.path() + "/core.pack", pack);
    eng::Downloader downloader(nettest::shortLimits());
    Record record;
    watch(downloader, record);

    std::string target = _target.path() + "/core.pack";
    downloader.createDownloadFileTask(fileUrl("core.pack"), target, "core");
    ASSERT_TRUE(pumpFrames([&] { return record.finished() > 0; }));
    ASSERT_EQ(record.succeeded, std::vector<std::string>{"core"});
    // Comparing inside EXPECT_TRUE keeps 700 KiB of random bytes out of a failure message, where
    // EXPECT_EQ would print them.
    EXPECT_TRUE(readFile(target) == pack);
    EXPECT_EQ(_target.list(), std::vector<std::string>{"core.pack"});
    EXPECT_GT(record.progressCalls, 0);
    EXPECT_TRUE(record.progressBeforeSuccess);
    // Steps are increments: added up they must give 700 * 1024 = 716800, the same figure as the
    // last running total and the expected size.
    EXPECT_EQ(record.progressSum, int64_t(pack.size()));
    EXPECT_EQ(record.lastReceived, int64_t(pack.size()));
    EXPECT_EQ(record.lastExpected, int64_t(pack.size()));
    EXPECT_EQ(downloader.getPendingCount(), 0u);
}

// The commit is the same crash-safe replace as every save: file synced, renamed, then its folder synced.
TEST_F(DownloaderTest, AFileTaskCommitsThroughTheCrashSafeReplace) {
    writeFile(_served.path() + "/core.pack", randomBytes(4096, 3));
    std::vector<std::string> steps;
    eng::FileUtils::ReplaceSteps recorded = eng::FileUtils::systemReplaceSteps();
    // An unchanged copy, which the wrappers below call through and which is put back afterwards.
    eng::FileUtils::ReplaceSteps system = recorded;
    recorded.syncFile = [&](int fd) {
        steps.push_back("sync file");
        return system.syncFile(fd);
    };
    recorded.rename = [&](const char* from, const char* to) {
        steps.push_back("rename");
        return system.rename(from, to);
    };
    recorded.syncFolder = [&](int fd) {
        steps.push_back("sync folder");
        return system.syncFolder(fd);
    };
    eng::FileUtils::getInstance()->setReplaceSteps(recorded);
    eng::Downloader downloader(nettest::shortLimits());
    Record record;
    watch(downloader, record);
    downloader.createDownloadFileTask(fileUrl("core.pack"), _target.path() + "/core.pack", "core");
    bool finished = pumpFrames([&] { return record.finished() > 0; });
    // Restored before any assertion can return from the test, because the wrappers refer to locals
    // that FileUtils would outlive.
    eng::FileUtils::getInstance()->setReplaceSteps(system);
    ASSERT_TRUE(finished);
    EXPECT_EQ(record.succeeded, std::vector<std::string>{"core"});
    EXPECT_EQ(steps, (std::vector<std::string>{"sync file", "rename", "sync folder"}));
}

TEST_F(DownloaderTest, ADataTaskHandsOverTheBytes) {
    // The length 8 is given explicitly, as the string would otherwise stop at the first zero byte.
    std::string list = std::string("\x01\0\0\0\0\0\0\0", 8);
    writeFile(_served.path() + "/packinfos.dat", list);
    eng::Downloader downloader(nettest::shortLimits());
    Record record;
    watch(downloader, record);
    downloader.createDownloadDataTask(fileUrl("packinfos.dat"), "packinfos.dat");
    ASSERT_TRUE(pumpFrames([&] { return record.finished() > 0; }));
    ASSERT_EQ(record.succeeded, std::vector<std::string>{"packinfos.dat"});
    EXPECT_TRUE(record.data == list);
}

// A failed download leaves neither the target nor a temporary file, and an older target stays as it was.
TEST_F(DownloaderTest, AFailedFileTaskLeavesNothingBehind) {
    writeFile(_served.path() + "/big.pack", randomBytes(200 * 1024, 2));
    nettest::RawServer truncated(nettest::RawServer::Behaviour::Truncated);
    eng::HttpLimits limits = nettest::shortLimits();
    // The cap of 102400 bytes lies below the 204800 of big.pack, so that task must fail although
    // the server answers 200.
    limits.maxFileBytes = 100 * 1024;
    eng::Downloader downloader(limits);
    Record record;
    watch(downloader, record);

    struct Case {
        const char* identifier;
        std::string url;
        long code;
    };
    const Case cases[] = {
        {"missing", fileUrl("missing.pack"), 404},
        {"over the cap", fileUrl("big.pack"), 200},
        {"cut short", truncated.url() + "cut.pack", 200},
    };
    writeFile(_target.path() + "/kept", "old version");
    for (const Case& c : cases)
        downloader.createDownloadFileTask(c.url, _target.path() + "/" + c.identifier, c.identifier);
    downloader.createDownloadFileTask(fileUrl("missing.pack"), _target.path() + "/kept", "kept");
    ASSERT_TRUE(pumpFrames([&] { return record.finished() == 4; }));
    EXPECT_TRUE(record.succeeded.empty());
    for (const Case& c : cases) {
        // Failures may arrive in any order, so the code is looked up through the position of the
        // identifier.
        auto it = std::find(record.failed.begin(), record.failed.end(), c.identifier);
        ASSERT_NE(it, record.failed.end()) << c.identifier;
        EXPECT_EQ(record.failureCodes[size_t(it - record.failed.begin())], c.code) << c.identifier;
    }
    EXPECT_EQ(_target.list(), std::vector<std::string>{"kept"});
    EXPECT_EQ(readFile(_target.path() + "/kept"), "old version");
}

TEST_F(DownloaderTest, SeveralTasksRunAtOnce) {
    eng::Downloader downloader(nettest::shortLimits());
    Record record;
    watch(downloader, record);
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        std::string name = "pack" + std::to_string(i);
        // Sizes differ by i bytes, so the progress sum must be 4 * 51200 + 0 + 1 + 2 + 3 = 204806.
        writeFile(_served.path() + "/" + name, randomBytes(50 * 1024 + i, unsigned(i)));
        downloader.createDownloadFileTask(fileUrl(name), _target.path() + "/" + name, name);
        names.push_back(name);
    }
    ASSERT_TRUE(pumpFrames([&] { return record.finished() == names.size(); }));
    // Completion order is not fixed; sorting makes it comparable with names, which was built in
    // ascending order.
    std::sort(record.succeeded.begin(), record.succeeded.end());
    EXPECT_EQ(record.succeeded, names);
    EXPECT_EQ(record.progressSum, int64_t(4 * 50 * 1024 + 6));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(readFile(_target.path() + "/" + names[size_t(i)]), readFile(_served.path() + "/" + names[size_t(i)]));
}

TEST_F(DownloaderTest, DestroyingADownloaderMidTransferRemovesItsTemporaryFile) {
    nettest::RawServer trickle(nettest::RawServer::Behaviour::Trickle);
    Record record;
    {
        eng::Downloader downloader(nettest::shortLimits());
        watch(downloader, record);
        downloader.createDownloadFileTask(trickle.url() + "slow.pack", _target.path() + "/slow.pack", "slow");
        // The temporary file exists once the transfer has started.
        ASSERT_TRUE(pumpFrames([&] { return !_target.list().empty(); }));
        EXPECT_EQ(_target.list().size(), 1u);
    }
    // Frames run on for 0.1 s after the destructor so that a late callback would show up in the
    // record.
    pumpFrames([] { return false; }, 0.1);
    EXPECT_EQ(record.finished(), 0u);
    EXPECT_TRUE(_target.list().empty());
}

}  // namespace
