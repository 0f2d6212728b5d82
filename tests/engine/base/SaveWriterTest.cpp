// The save writer: crash safety at every step of the replace, coalescing, skipping unchanged bytes, failures
// reported on the main thread, readers that see the newest save, and the flushes of background and quit.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "TempWritableFolder.h"
#include "eng/base/Application.h"
#include "eng/base/Director.h"
#include "eng/base/FileUtils.h"
#include "eng/base/HeadlessDriver.h"
#include "eng/base/Log.h"
#include "eng/base/MainThreadQueue.h"
#include "eng/base/SaveWriter.h"
#include "eng/scene/Scene.h"

namespace {

using eng::FileUtils;
using eng::SaveWriter;

// A step of the replace that holds the writer thread until opened.
class Gate {
public:
    // Runs on whichever thread performs the replace. It announces its arrival before it waits, so
    // waitUntilReached() can return while this thread is still held.
    void pass() {
        std::unique_lock<std::mutex> guard(_lock);
        _reached = true;
        _changed.notify_all();
        // The wait gives up the lock, which lets open() take it. The condition also covers a gate
        // opened before anyone arrived: the caller then goes straight through.
        _changed.wait(guard, [this] { return _open; });
    }
    void waitUntilReached() {
        std::unique_lock<std::mutex> guard(_lock);
        _changed.wait(guard, [this] { return _reached; });
    }
    void open() {
        std::lock_guard<std::mutex> guard(_lock);
        _open = true;
        _changed.notify_all();
    }

private:
    std::mutex _lock;
    std::condition_variable _changed;
    // Both flags only ever go from false to true, so a gate holds up one stop. A test that needs a
    // second stop makes a new Gate.
    bool _reached = false;
    bool _open = false;
};

// Read straight from the disk, past FileUtils and its wait for pending saves.
std::string onDisk(const std::string& path) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts files and folders alike, so a leftover temporary file shows up as one entry too many. A
// folder that cannot be opened counts as 0.
int entriesIn(const std::string& folder) {
    int count = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++count;
        closedir(dir);
    }
    return count;
}

// Gives each test a temporary folder and a closed gate, and swaps the replace steps of the shared
// FileUtils. A test installs steps with holdAt(), hands over a save, waits until the writer is
// stuck at the gate, looks at the disk, then opens the gate and flushes.
class SaveWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = temp.path() + "/";
        path = folder + "brk.dat";
        files->setReplaceSteps(FileUtils::systemReplaceSteps());
    }
    // The order matters. The gate opens first, because a test that stopped early may have left the
    // shared writer held, and the flush would then wait for it without end. The system steps come
    // back after that, since the installed ones point into this fixture. The drain runs reports
    // still queued, so they do not turn up in the next test.
    void TearDown() override {
        gate->open();
        SaveWriter::getInstance()->flush();
        files->setReplaceSteps(FileUtils::systemReplaceSteps());
        eng::MainThreadQueue::getInstance()->drain();
    }
    // The replace stops at `step` ("write", "syncFile", "rename", "syncFolder") until the gate opens.
    void holdAt(const std::string& step) {
        FileUtils::ReplaceSteps steps = FileUtils::systemReplaceSteps();
        FileUtils::ReplaceSteps system = FileUtils::systemReplaceSteps();
        // The steps outlive this call and keep plain pointers to the gate and the counter. After a
        // test replaces the gate, no replace may run until holdAt() is called again or the system
        // steps are put back.
        Gate* g = gate.get();
        std::atomic<int>* w = &writes;
        // Capturing by value copies the step name and the system steps, so the lambda does not
        // depend on the locals of holdAt().
        steps.write = [=](int fd, const void* data, size_t size) {
            // Counted whatever the step is, and before the gate, so a write that is being held is
            // already in the count.
            ++*w;
            if (step == "write") g->pass();
            return system.write(fd, data, size);
        };
        if (step == "syncFile")
            steps.syncFile = [=](int fd) {
                g->pass();
                return system.syncFile(fd);
            };
        if (step == "rename")
            steps.rename = [=](const char* from, const char* to) {
                g->pass();
                return system.rename(from, to);
            };
        if (step == "syncFolder")
            steps.syncFolder = [=](int fd) {
                g->pass();
                return system.syncFolder(fd);
            };
        files->setReplaceSteps(steps);
    }

    FileUtils* files = FileUtils::getInstance();
    brktest::TempFolder temp{"brk-saves"};
    std::string folder;
    std::string path;
    std::unique_ptr<Gate> gate = std::make_unique<Gate>();
    // Atomic because the writer thread adds to it while the test thread reads it.
    std::atomic<int> writes{0};
};

// The process killed while the writer is at any step leaves a whole file: the old one until the rename, the
// new one after it, and never a stray temporary file once the writer is done.
TEST_F(SaveWriterTest, AKillAtAnyStepOfTheReplaceLeavesTheOldOrTheNewFile) {
    struct Case {
        const char* step;
        // True when the stop lies after the rename: the path then already names the new file,
        // although the folder has not been synced yet.
        bool renamed;
    };
    for (Case c : {Case{"write", false}, Case{"syncFile", false}, Case{"rename", false}, Case{"syncFolder", true}}) {
        SCOPED_TRACE(c.step);
        // The round before left the new bytes in the file, so each round puts the old ones back.
        // The system steps are in place here, so this write meets no gate.
        ASSERT_TRUE(files->writeStringToFile("old-bytes", path));
        {
            // A writer of its own for each round starts its counts at zero, which is why written
            // is 1 every time.
            SaveWriter writer;
            holdAt(c.step);
            writer.save(path, std::string("the-new-bytes"));
            gate->waitUntilReached();
            // Here the save has been handed over and the writer is mid-way: what a kill would leave.
            EXPECT_EQ(onDisk(path), c.renamed ? "the-new-bytes" : "old-bytes");
            gate->open();
            ASSERT_TRUE(writer.flush());
            EXPECT_EQ(writer.getStats().written, 1);
        }
        EXPECT_EQ(onDisk(path), "the-new-bytes");
        EXPECT_EQ(entriesIn(folder), 1) << "no temporary file left";
        // The steps still point at this round's gate, so they are taken out before the gate is
        // destroyed by the assignment below.
        files->setReplaceSteps(FileUtils::systemReplaceSteps());
        gate = std::make_unique<Gate>();
    }
}

TEST_F(SaveWriterTest, ABurstOfSavesWritesFarFewerTimesAndEndsWithTheLast) {
    SaveWriter writer;
    holdAt("write");
    writer.save(path, std::string("save 0"));
    // Without this wait, save 0 could still be pending and be replaced by a later one, and the
    // count of writes would not be certain.
    gate->waitUntilReached();
    // These 999 saves arrive while the writer is held, and each one replaces the pending one
    // before it. Saves 1 to 998 never reach the disk: 1000 handed over, 2 written.
    for (int i = 1; i < 1000; ++i) writer.save(path, "save " + std::to_string(i));
    gate->open();
    ASSERT_TRUE(writer.flush());

    SaveWriter::Stats stats = writer.getStats();
    EXPECT_EQ(stats.handed, 1000);
    EXPECT_EQ(stats.written, 2) << "the one in progress and the newest of the rest";
    EXPECT_EQ(writes.load(), 2);
    EXPECT_EQ(onDisk(path), "save 999");
}

// Unchanged bytes are compared with the file itself, so a file changed behind the writer's back is rewritten.
TEST_F(SaveWriterTest, BytesTheFileAlreadyHoldsAreNotWrittenAgain) {
    SaveWriter writer;
    // Installed for its count of writes, which shows whether a save touched the disk.
    holdAt("");
    writer.save(path, std::string("state"));
    ASSERT_TRUE(writer.flush());
    writer.save(path, std::string("state"));
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(writes.load(), 1);
    EXPECT_EQ(writer.getStats().skipped, 1);

    // The stream is a temporary, closed at the end of this statement, so the edit is in the file
    // before the next save is handed over.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "edited";
    writer.save(path, std::string("state"));
    ASSERT_TRUE(writer.flush());
    // One write for the first save, none for the repeated one, and one more after the edit.
    EXPECT_EQ(writes.load(), 2);
    EXPECT_EQ(onDisk(path), "state");
}

TEST_F(SaveWriterTest, TheOutcomeReachesTheCallerOnTheMainThreadAndTheNextSaveRetries) {
    SaveWriter writer;
    FileUtils::ReplaceSteps failing = FileUtils::systemReplaceSteps();
    // Fails the way the system call does, with -1 and the cause in errno.
    failing.write = [](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    files->setReplaceSteps(failing);
    int outcomes = 0;
    bool last = true;
    std::thread::id caller = std::this_thread::get_id(), reported;
    // Plain variables are enough here: the callback runs inside drain(), on this same thread.
    auto record = [&](bool ok) {
        ++outcomes;
        last = ok;
        reported = std::this_thread::get_id();
    };
    writer.save(path, std::string("first"), record);
    // True although the write failed: flush() tells that the writer has finished, not that the
    // bytes were stored. The result of the save comes from the callback and from the counts.
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(outcomes, 0) << "reported only when the main thread drains its queue";
    eng::MainThreadQueue::getInstance()->drain();
    EXPECT_EQ(outcomes, 1);
    EXPECT_FALSE(last);
    EXPECT_EQ(reported, caller);
    EXPECT_EQ(writer.getStats().failed, 1);
    // The failed replace has cleaned up its temporary file and has not created the target.
    EXPECT_EQ(entriesIn(folder), 0);

    files->setReplaceSteps(FileUtils::systemReplaceSteps());
    // The same writer is used on purpose of the check: a failure must not keep it from storing the
    // next save.
    writer.save(path, std::string("second"), record);
    ASSERT_TRUE(writer.flush());
    eng::MainThreadQueue::getInstance()->drain();
    EXPECT_EQ(outcomes, 2);
    EXPECT_TRUE(last);
    EXPECT_EQ(onDisk(path), "second");
}

// Each cause fails the save, is logged once for the run of failures it starts, and the save that follows its end
// works.
TEST_F(SaveWriterTest, AFailingSaveIsLoggedOnceWithItsCauseAndRetried) {
    struct Case {
        const char* what;
        const char* cause;
        // Brings the cause about and returns whether it really holds on this system; false leaves
        // the case out. mend undoes it and is also called after a false.
        std::function<bool()> fail;
        std::function<void()> mend;
    };
    const Case cases[] = {
        {"brk.dat is a folder", "Is a directory", [&] { return files->createDirectory(path); },
         [&] { files->removeDirectory(path); }},
        {"the disk is full", "No space left on device",
         [&] {
             FileUtils::ReplaceSteps full = FileUtils::systemReplaceSteps();
             full.write = [](int, const void*, size_t) -> ssize_t {
                 errno = ENOSPC;
                 return -1;
             };
             files->setReplaceSteps(full);
             return true;
         },
         [&] { files->setReplaceSteps(FileUtils::systemReplaceSteps()); }},
        // Root writes into a read-only folder: there the case shows nothing and is left out.
        {"the folder is read-only", "Permission denied",
         [&] { return ::chmod(folder.c_str(), 0555) == 0 && ::access(folder.c_str(), W_OK) != 0; },
         [&] { ::chmod(folder.c_str(), 0755); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mutex lock;
        std::vector<std::string> warnings;
        eng::log::Sink previous = eng::log::setSink([&](const std::string& m) {
            // The sink can be called from the writer thread, so the list is guarded.
            std::lock_guard<std::mutex> guard(lock);
            warnings.push_back(m);
        });
        {
            SaveWriter writer;
            if (!c.fail()) {
                // The case may have been set up in part, as when chmod worked but root can still
                // write, so it is undone before moving on. The sink goes back too, because it
                // refers to locals of this round.
                c.mend();
                eng::log::setSink(previous);
                continue;
            }
            // A flush after each save keeps the three from merging into one, so there are exactly
            // three failures in a row.
            for (const char* bytes : {"one", "two", "three"}) {
                writer.save(path, std::string(bytes));
                ASSERT_TRUE(writer.flush());
            }
            EXPECT_EQ(writer.getStats().failed, 3);
            c.mend();
            writer.save(path, std::string("four"));
            ASSERT_TRUE(writer.flush());
            EXPECT_EQ(writer.getStats().written, 1);
        }
        // Put back only after the writer's scope has ended, so warnings up to that point are still
        // collected.
        eng::log::setSink(previous);
        EXPECT_EQ(onDisk(path), "four");
        // Four saves give two messages: one for the first of the three failures, and one when
        // "four" gets through.
        ASSERT_EQ(warnings.size(), 2u);
        EXPECT_NE(warnings[0].find(path), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.cause), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[1].find("works again"), std::string::npos) << warnings[1];
        eng::MainThreadQueue::getInstance()->drain();
        // The next case needs the path to be free again.
        ASSERT_TRUE(files->removeFile(path));
    }
}

// What a kill in the middle of a save leaves is removed at the next start; a save still being written is not.
TEST_F(SaveWriterTest, StaleTemporariesAreRemovedAndALiveOneIsKept) {
    // Only the first two names are stale temporaries: ".tmp-" followed by six letters or digits.
    // "notes.tmp-1" is too short, and "x.tmp-ab!d12" has six characters but one is a "!".
    for (const char* name : {"brk.dat.tmp-Ab12Cd", "settings.xml.tmp-000000", "brk.dat", "notes.tmp-1", "x.tmp-ab!d12"})
        ASSERT_TRUE(files->writeStringToFile("bytes", folder + name));
    // The name fits the pattern, but it is a folder, and those are kept.
    ASSERT_TRUE(files->createDirectory(folder + "kept.tmp-abcdef"));
    // Five files and one folder make 6. With two removed and the live temporary added, 5 are
    // expected below.
    const int before = entriesIn(folder);

    SaveWriter writer;
    holdAt("write");
    writer.save(folder + "live.dat", std::string("live"));
    // The writer has created its temporary file by the time it reaches the write step, so the
    // cleanup below runs while that file is in use.
    gate->waitUntilReached();
    EXPECT_EQ(files->removeStaleTemporaries(folder), 2);
    EXPECT_EQ(entriesIn(folder), before - 2 + 1) << "the live save's temporary is still there";
    for (const char* name : {"brk.dat", "notes.tmp-1", "x.tmp-ab!d12", "kept.tmp-abcdef"})
        EXPECT_EQ(::access((folder + name).c_str(), F_OK), 0) << name;
    gate->open();
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(onDisk(folder + "live.dat"), "live");
    EXPECT_EQ(files->removeStaleTemporaries(folder + "no-such-folder"), 0);
}

TEST_F(SaveWriterTest, AFolderRemovedWhileTheProgramRunsIsMadeAgain) {
    files->setWritablePath(folder + "data");
    const std::string saved = files->getWritablePath() + "brk.dat";
    // The folder goes away after the path was set and before the save, so the writer itself has to
    // make it again.
    ASSERT_TRUE(files->removeDirectory(folder + "data"));
    SaveWriter writer;
    writer.save(saved, std::string("kept"));
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(onDisk(saved), "kept");
    EXPECT_EQ(writer.getStats().failed, 0);
    // FileUtils is shared by the tests, so the folder set above must not stay in force after this
    // one.
    files->setWritablePath("");
}

// Reads and writes of a path through FileUtils wait for the save handed over before them.
TEST_F(SaveWriterTest, FileCallsOnAPathSeeTheSaveHandedOverBeforeThem) {
    ASSERT_TRUE(files->writeStringToFile("old", path));
    SaveWriter* writer = SaveWriter::getInstance();
    holdAt("rename");
    writer->save(path, std::string("handed over"));
    gate->waitUntilReached();
    // The read below blocks this thread until the save has landed, so another thread has to open
    // the gate.
    std::thread opener([this] { gate->open(); });
    EXPECT_EQ(files->getStringFromFile(path), "handed over");
    opener.join();

    gate = std::make_unique<Gate>();
    // Points the steps at the new gate; until this call they still refer to the one just
    // destroyed.
    holdAt("rename");
    writer->save(path, std::string("older"));
    gate->waitUntilReached();
    std::thread opener2([this] { gate->open(); });
    // This write goes through the same steps. It waits for "older" to land, finds the gate open,
    // and replaces the file last.
    ASSERT_TRUE(files->writeStringToFile("newest", path));
    opener2.join();
    ASSERT_TRUE(writer->flush());
    EXPECT_EQ(onDisk(path), "newest") << "the earlier save does not land on top";
}

// Just enough of an application for the driver to launch: an empty scene, with the animation
// stopped in the background and started again in the foreground.
class IdleApp : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        eng::Director::getInstance()->runWithScene(eng::Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override { eng::Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { eng::Director::getInstance()->startAnimation(); }
};

// Going to the background and quitting both return only once the writer has stored what it was given.
TEST_F(SaveWriterTest, BackgroundAndQuitWaitForTheWriter) {
    for (const char* moment : {"background", "quit"}) {
        SCOPED_TRACE(moment);
        eng::Director* director = eng::Director::getInstance();
        director->reset();
        IdleApp app;
        eng::HeadlessDriver driver(app, eng::Size(640.f, 960.f));
        ASSERT_TRUE(driver.launch());
        driver.runFrames(1, 1.f / 60.f);

        holdAt("write");
        // The bytes differ in the two rounds. If they were equal, the second save would be skipped
        // as unchanged and never reach the gate.
        SaveWriter::getInstance()->save(path, std::string(moment));
        gate->waitUntilReached();
        // Both ways out below block this thread until the save is stored, so the gate is opened
        // from another one.
        std::thread opener([this] { gate->open(); });
        if (std::string(moment) == "background") {
            driver.enterBackground();
        } else {
            director->end();
            // end() only asks for the stop; the next frame carries it out, and the wait for the
            // writer with it.
            driver.runFrames(1, 1.f / 60.f);
            EXPECT_TRUE(director->isEnded());
        }
        // Read without a flush, so the bytes can only be there if the call above waited for them.
        EXPECT_EQ(onDisk(path), moment);
        opener.join();
        director->reset();
        gate = std::make_unique<Gate>();
    }
}

}  // namespace
