/*
 * Checks file lookup, writing and folder handling on real files below a temporary folder.
 * FileUtils is a single shared object, so the fixture points its paths into that folder before
 * each test and puts them back afterwards. Reads resolve relative names through the search paths,
 * then the resource root, then the writable path. Writes go through replaceable steps, which lets
 * tests make one step fail or write slowly and then look at what is left on disk. Some tests also
 * change the working folder or the environment, which belong to the whole process.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FailingReplaceSteps.h"
#include "TempWritableFolder.h"
#include "eng/base/FileUtils.h"

namespace {

using eng::FileUtils;

class FileUtilsTest : public ::testing::Test {
protected:
    // The folder exists already, as temp is a member and is built before this runs. The writable
    // folder itself is not created here, so tests that need it directly on disk must make it.
    void SetUp() override {
        root = temp.path() + "/";
        files = FileUtils::getInstance();
        files->setWritablePath(root + "writable");
        files->setSearchPaths({root + "a", root + "b"});
        files->setReplaceSteps(FileUtils::systemReplaceSteps());
    }
    // The steps go back first, as a test may have installed ones that refer to its own local
    // variables. The paths are cleared so that the next user of the shared object does not search
    // a folder of this test.
    void TearDown() override {
        files->setReplaceSteps(FileUtils::systemReplaceSteps());
        files->setSearchPaths({});
        files->setWritablePath("");
    }
    // Needs a path with a slash, since the part before the last one is created as the folder. A
    // failed assertion leaves only this helper; the calling test goes on.
    void put(const std::string& path, const std::string& text) {
        files->createDirectory(path.substr(0, path.find_last_of('/')));
        ASSERT_TRUE(files->writeStringToFile(text, path));
    }
    // Lists names in whatever order the system gives, so callers compare folders that hold a
    // single entry. Names starting with a dot are left out, among them the folder itself and its
    // parent. A folder that cannot be opened gives an empty list.
    std::vector<std::string> entries(const std::string& folder) {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.c_str());
        if (!dir) return names;
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(dir);
        return names;
    }

    brktest::TempFolder temp{"brk-files"};
    std::string root;
    FileUtils* files = nullptr;
};

TEST_F(FileUtilsTest, RelativeNamesResolveThroughSearchPathsInOrderThenTheWritablePath) {
    put(root + "a/shared.txt", "from a");
    put(root + "b/shared.txt", "from b");
    put(root + "b/only-b.txt", "b");
    put(files->getWritablePath() + "saved.dat", "saved");

    EXPECT_EQ(files->getStringFromFile("shared.txt"), "from a");
    EXPECT_EQ(files->fullPathForFilename("only-b.txt"), root + "b/only-b.txt");
    EXPECT_EQ(files->getStringFromFile("saved.dat"), "saved");
    EXPECT_EQ(files->fullPathForFilename("missing.txt"), "");
    EXPECT_FALSE(files->isFileExist("missing.txt"));
    EXPECT_EQ(files->getFileSize("missing.txt"), -1);
    EXPECT_TRUE(files->getDataFromFile("missing.txt").empty());
    EXPECT_EQ(files->getFileSize("shared.txt"), 6);
    // An absolute name skips the search: the copy in a would win if this were looked up by its
    // relative name.
    EXPECT_EQ(files->fullPathForFilename(root + "b/shared.txt"), root + "b/shared.txt");

    files->addSearchPath(root + "b", true);  // already listed: stays where it was
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{root + "a/", root + "b/"}));
    // With true a new path goes to the front, so c now comes before a.
    files->addSearchPath(root + "c", true);
    // The file appears only after shared.txt was already resolved to a, so an answer remembered
    // from before would be noticed below.
    put(root + "c/shared.txt", "from c");
    EXPECT_EQ(files->getStringFromFile("shared.txt"), "from c");
}

TEST_F(FileUtilsTest, TheResourceRootIsSearchedAfterTheSearchPathsAndSurvivesTheirReplacement) {
    put(root + "res/asset.txt", "bundled");
    put(root + "res/shared.txt", "bundled");
    put(root + "a/shared.txt", "from a");
    // The same name also lies in the writable folder, so the reads show which of the two places is
    // asked first.
    put(files->getWritablePath() + "asset.txt", "saved");
    files->setResourceRoot(root + "res");
    files->setSearchPaths({});
    EXPECT_EQ(files->getStringFromFile("asset.txt"), "bundled");
    files->setSearchPaths({root + "a"});
    EXPECT_EQ(files->getStringFromFile("shared.txt"), "from a");
    // The root is cleared here because TearDown does not touch it. With it gone, the same name
    // falls through to the writable folder.
    files->setResourceRoot("");
    EXPECT_EQ(files->getStringFromFile("asset.txt"), "saved");
}

TEST_F(FileUtilsTest, ARelativeWritablePathIsTakenFromTheWorkingFolderAndNotSearched) {
    // The search paths hold a folder of the same name: a saved file must never be looked for there.
    put(root + "a/saves/brk.dat", "an asset");
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);
    // The working folder is reported with symbolic links resolved, so the expected path must be
    // resolved too or the comparison fails where the temporary folder lies behind a link.
    const std::string here = std::filesystem::canonical(root).string() + "/";
    for (const char* name : {"saves", "./saves/"}) {
        files->setWritablePath(name);
        EXPECT_EQ(files->getWritablePath(), here + "saves/") << name;
    }
    ASSERT_TRUE(files->writeStringToFile("progress", files->getWritablePath() + "brk.dat"));
    // Moving away shows that the path was made absolute when it was set; a relative one would now
    // point below the root folder.
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(files->getStringFromFile(files->getWritablePath() + "brk.dat"), "progress") << "from any folder";
    EXPECT_TRUE(files->isDirectoryExist(files->getWritablePath()));
    // The working folder is shared by the whole process, so later tests would otherwise start from
    // a different one.
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(FileUtilsTest, WritablePathDefaultsToXdgDataHomeThenHomeAndIsCreatedOnDemand) {
    // An empty path means no choice was made, so getWritablePath works out the default from the
    // environment, and creates the folder, when it is called.
    files->setWritablePath("");
    std::string xdg = root + "xdg";
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    EXPECT_EQ(files->getWritablePath(), xdg + "/brick-rampart/");
    EXPECT_TRUE(files->isDirectoryExist(xdg + "/brick-rampart"));

    unsetenv("XDG_DATA_HOME");
    // The value is copied into a string because the pointer from getenv may become invalid once
    // setenv changes the variable.
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", (root + "home").c_str(), 1);
    EXPECT_EQ(files->getWritablePath(), root + "home/.local/share/brick-rampart/");
    EXPECT_TRUE(files->isDirectoryExist(root + "home/.local/share/brick-rampart"));
    setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(FileUtilsTest, WriteReplacesWholeBinaryContentAndLeavesNoTemporaryFile) {
    std::string path = files->getWritablePath() + "blob.bin";
    // Zero bytes in the data show that the length comes from the size argument and not from a
    // terminator.
    const unsigned char first[] = {0, 1, 2, 0, 255, 7};
    ASSERT_TRUE(files->writeDataToFile(first, sizeof first, path));
    EXPECT_EQ(files->getDataFromFile(path), std::vector<unsigned char>(first, first + sizeof first));
    // One byte replaces six, so old bytes left at the end would show in the next read.
    ASSERT_TRUE(files->writeStringToFile("x", path));
    EXPECT_EQ(files->getStringFromFile(path), "x");
    EXPECT_EQ(entries(files->getWritablePath()), std::vector<std::string>{"blob.bin"});
    // Writing does not create missing parent folders; it fails instead.
    EXPECT_FALSE(files->writeStringToFile("x", root + "no/such/folder/file"));
}

TEST_F(FileUtilsTest, AFailedStepKeepsTheOldOrTheNewContentAndCleansUp) {
    struct Case {
        const char* step;
        const char* survivor;
    };
    // Only syncFolder fails after the rename, so the new content is already in place although the
    // write reports failure. A false result therefore does not promise that the old content is
    // still there.
    for (const Case& c :
         {Case{"write", "old"}, Case{"syncFile", "old"}, Case{"rename", "old"}, Case{"syncFolder", "new content"}}) {
        SCOPED_TRACE(c.step);
        std::string folder = files->getWritablePath();
        std::string path = folder + "state.json";
        // The working steps return at the start of each round, otherwise the failing step of the
        // round before would stop the old content from being written.
        files->setReplaceSteps(FileUtils::systemReplaceSteps());
        ASSERT_TRUE(files->writeStringToFile("old", path));

        files->setReplaceSteps(failingReplaceSteps(c.step));

        EXPECT_FALSE(files->writeStringToFile("new content", path));
        EXPECT_EQ(files->getStringFromFile(path), c.survivor);
        EXPECT_EQ(entries(folder), std::vector<std::string>{"state.json"});
    }
}

TEST_F(FileUtilsTest, ShortAndInterruptedWritesStillWriteEverything) {
    FileUtils::ReplaceSteps steps = FileUtils::systemReplaceSteps();
    int calls = 0;
    // Odd calls fail with EINTR and even calls write one byte, so the six letters need twelve
    // calls. The writer has to try again after an interruption and go on from the byte it reached.
    steps.write = [&calls](int fd, const void* data, size_t) -> ssize_t {
        if (++calls % 2) {
            errno = EINTR;
            return -1;
        }
        return ::write(fd, data, 1);
    };
    files->setReplaceSteps(steps);
    std::string path = files->getWritablePath() + "slow.txt";
    ASSERT_TRUE(files->writeStringToFile("abcdef", path));
    EXPECT_EQ(files->getStringFromFile(path), "abcdef");
}

TEST_F(FileUtilsTest, FoldersAreMadeWithParentsAndRemovedWithoutFollowingLinks) {
    std::string deep = root + "x/y/z";
    ASSERT_TRUE(files->createDirectory(deep));
    EXPECT_TRUE(files->isDirectoryExist(deep));
    put(deep + "/f.txt", "f");
    put(root + "outside/keep.txt", "keep");
    // The link lies inside the tree to be removed and points outside it. Removal must delete the
    // link itself and leave its target alone.
    ASSERT_EQ(symlink((root + "outside").c_str(), (root + "x/y/link").c_str()), 0);

    EXPECT_TRUE(files->removeDirectory(root + "x"));
    EXPECT_FALSE(files->isDirectoryExist(root + "x"));
    EXPECT_EQ(files->getStringFromFile(root + "outside/keep.txt"), "keep");
    // A second removal fails because the folder is gone, and the next line shows that a plain file
    // is not accepted as a folder.
    EXPECT_FALSE(files->removeDirectory(root + "x"));
    EXPECT_FALSE(files->removeDirectory(root + "outside/keep.txt"));
    EXPECT_TRUE(files->removeFile(root + "outside/keep.txt"));
    EXPECT_FALSE(files->isFileExist(root + "outside/keep.txt"));
}

// The browser writes its saves back whenever the count moves: every change must move it, and a failed or
// idle call must not (or a save would be lost, or written back for nothing every frame).
TEST_F(FileUtilsTest, TheChangeCountMovesWithEveryChangeAndOnlyThen) {
    std::string folder = files->getWritablePath();
    std::string path = folder + "brk.dat";
    FileUtils::ReplaceSteps failing = FileUtils::systemReplaceSteps();
    // Fails at the rename, after the new content was written to a temporary file, so the case
    // shows that this unfinished work does not count as a change.
    failing.rename = [](const char*, const char*) {
        errno = EXDEV;
        return -1;
    };
    struct Step {
        const char* what;
        std::function<void()> run;
        bool changes;
    } steps[] = {
        {"a new folder", [&] { files->createDirectory(folder + "packs/a"); }, true},
        {"a folder already there", [&] { files->createDirectory(folder + "packs/a"); }, false},
        {"a written file", [&] { files->writeStringToFile("one", path); }, true},
        {"a replaced file", [&] { files->writeStringToFile("two", path); }, true},
        {"a read", [&] { files->getStringFromFile(path); }, false},
        {"a failed replacement",
         [&] {
             files->setReplaceSteps(failing);
             files->writeStringToFile("three", path);
             // Put back within the step, so the steps after it work on normal files again.
             files->setReplaceSteps(FileUtils::systemReplaceSteps());
         },
         false},
        {"a removed file", [&] { files->removeFile(path); }, true},
        {"a missing file", [&] { files->removeFile(path); }, false},
        {"a removed folder", [&] { files->removeDirectory(folder + "packs"); }, true},
        {"a noted change", [&] { files->noteChange(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        uint64_t before = files->getChangeCount();
        step.run();
        // Only a difference is checked, not by how much: one call may move the count more than
        // once.
        EXPECT_EQ(files->getChangeCount() != before, step.changes);
    }
}

TEST_F(FileUtilsTest, NonRegularFilesReadAsEmpty) {
    // Reading this device never reaches an end, so it must be refused by its type before anything
    // is read. A folder likewise reads as empty and reports the size of a missing file.
    EXPECT_TRUE(files->getDataFromFile("/dev/zero").empty());
    EXPECT_TRUE(files->getDataFromFile(root).empty());
    EXPECT_EQ(files->getFileSize(root), -1);
}

TEST_F(FileUtilsTest, AFifoNamedLikeASavedFileIsRefusedWithoutWaitingForAWriter) {
    // The writable folder does not exist yet, and mkfifo does not create parents.
    ASSERT_TRUE(files->createDirectory(root + "writable"));
    std::string fifo = root + "writable/brk.dat";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A read that blocks in open is released by a writer after a while, and the test fails.
    std::atomic<bool> returned{false}, released{false};
    std::thread guard([&] {
        // Waits up to 500 times 10 ms, about five seconds, and stops early once the read has
        // returned.
        for (int i = 0; i < 500 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Without this return the open below would wait for a reader that has already left, and
        // the join would never finish.
        if (returned) return;
        released = true;
        int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd >= 0) ::close(fd);
    });
    // The relative name is found through the writable path, the way a saved file would be. The
    // full path is tried at the end, when no guard is running any more.
    std::vector<unsigned char> bytes = files->getDataFromFile("brk.dat");
    returned = true;
    guard.join();
    EXPECT_FALSE(released);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(files->getStringFromFile(fifo), "");
}

}  // namespace
