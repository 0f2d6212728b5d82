/*
 * Runs download tasks against a listener that stands in for a screen. In the first test the
 * reports travel from the packer through its forward pointer to the listener, which passes them to
 * its tasks; the other tests call the listener or the task directly. A task that is done or has
 * failed leaves the listener's list, while a monitoring one stays until it is stopped.
 */
#include <gtest/gtest.h>

#include "PackTestSupport.h"
#include "data/NvDownload.h"
#include "eng/base/AutoreleasePool.h"

using packtest::PackTest;

namespace {

class NvDownloadTest : public PackTest {};

TEST_F(NvDownloadTest, WaitsForItsPacksAndReportsProgressUpToTheirSize) {
    packer::BuildOptions options;
    // As optional packs these don't hold up the packer's own run, so it can finish before the task
    // asks for "a" and "b".
    options.optional = {"a", "b", "c"};
    publish({{"a", {{"a.txt", std::string(3000, 'a')}}},
             {"b", {{"b.txt", std::string(5000, 'b')}}},
             {"c", {{"c.txt", "unused"}}}},
            options);
    auto packer = makePacker();
    NvListener screen;
    screen.setPacker(packer.get());
    // Set before startWork, since the packer hands reports on only while forward is set.
    packer->forward = &screen;
    packer->startWork();
    ASSERT_TRUE(pumpUntil([&] { return packer->isFinished(); }));

    int done = 0, bytes = 0, expected = 0;
    NvDownload* task = screen.createDownloadTask();
    task->add("a")->add("b")->add("a");
    task->setOnDone([&] { ++done; })->setOnProgress([&](int so, int of) {
        bytes = so;
        expected = of;
    });
    EXPECT_EQ(task->getNames().size(), 2u);
    task->execute();
    ASSERT_TRUE(pumpUntil([&] { return done == 1; }));
    // The repeated "a" is counted once and "c" not at all, so the total is the listed sizes of "a"
    // and "b".
    EXPECT_EQ(expected, listing[0].size + listing[1].size);
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(screen.getDownloadTasks().empty());
    EXPECT_TRUE(packer->isDownloaded("a") && packer->isDownloaded("b"));
    EXPECT_FALSE(packer->isDownloaded("c"));
}

TEST_F(NvDownloadTest, AFailureOfItsPackEndsTheTask) {
    auto packer = makePacker();
    NvListener screen;
    screen.setPacker(packer.get());
    std::vector<std::string> failed;
    NvDownload* task = screen.createDownloadTask();
    task->add("x")->setOnFailure([&](const std::string& name) { failed.push_back(name); });
    NvDownload* monitor = screen.createDownloadTask();
    monitor->setMonitoring(true)->setOnFailure([&](const std::string& name) { failed.push_back("monitor " + name); });
    screen.onDataFailure("other");
    screen.onDataFailure("x");
    // Newest first; the monitor hears every failure and stays.
    EXPECT_EQ(failed, (std::vector<std::string>{"monitor other", "monitor x", "x"}));
    EXPECT_EQ(screen.getDownloadTasks(), std::vector<NvDownload*>{monitor});
    screen.stopAllTask();
    EXPECT_TRUE(screen.getDownloadTasks().empty());
}

TEST_F(NvDownloadTest, ATaskWithNoNamesIsDoneAtOnce) {
    NvListener screen;
    int done = 0;
    NvDownload* task = screen.createDownloadTask();
    task->setOnDone([&] { ++done; });
    // One of the two references counted below; the pool drops the other.
    task->retain();
    task->check();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(screen.getDownloadTasks().empty());
    // Left to the end of the frame, then freed with the pool.
    EXPECT_EQ(task->getReferenceCount(), 2u);
    task->release();
}

}  // namespace
