/*
 * Tests how the development server turns request paths into files and pictures, both over HTTP and
 * by calling the path functions directly. The file tests build a served folder with links that
 * lead out of it and check that nothing outside is returned, even while a folder on the path is
 * being swapped. The image tests check how an id maps to its path, that pictures generated for ids
 * are repeatable, and that a configured folder takes the place of generation.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "DevServerTestSupport.h"
#include "ImageRoutes.h"
#include "ServedPath.h"

namespace {

// A served folder beside a secret file outside it, with links both ways.
class FileRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        _outside.write("secret.txt", "secret");
        // The length is given because of the zero byte inside: 4 + 1 + 5 = 10. It shows that
        // binary content arrives whole.
        _served.write("packs/core.pack", std::string("pack\0bytes", 10));
        _served.write("packinfos.dat", "list");
        symlink((_outside.path() + "/secret.txt").c_str(), (_served.path() + "/leak.txt").c_str());
        symlink(_outside.path().c_str(), (_served.path() + "/outside").c_str());
        symlink((_served.path() + "/packinfos.dat").c_str(), (_served.path() + "/alias.dat").c_str());
        devserver::DevServerOptions options;
        options.filesFolder = _served.path();
        _running = std::make_unique<devtest::RunningServer>(options);
    }

    // Declared before the server so that they outlive it: members are destroyed in reverse order,
    // and the server stops before its folders go.
    brktest::TempFolder _served, _outside;
    std::unique_ptr<devtest::RunningServer> _running;
};

TEST_F(FileRoutesTest, ServesFilesInsideTheFolder) {
    devtest::Answer pack = _running->rawGet("/files/packs/core.pack");
    EXPECT_EQ(pack.status, 200);
    EXPECT_EQ(pack.body, std::string("pack\0bytes", 10));
    EXPECT_EQ(_running->get("/files/packinfos.dat").body, "list");
    EXPECT_EQ(_running->get("/files/missing.pack").status, 404);
    EXPECT_EQ(_running->get("/files/packs").status, 404);
}

TEST_F(FileRoutesTest, PathsNeverLeaveTheFolder) {
    const std::string secretDir = _outside.path();
    const std::string targets[] = {
        "/files/../secret.txt",
        "/files/packs/../../secret.txt",
        "/files/%2e%2e/secret.txt",
        "/files/packs/%2E%2E%2F%2E%2E%2Fsecret.txt",
        "/files/" + secretDir + "/secret.txt",
        "/files/leak.txt",
        "/files/outside/secret.txt",
        "/files/alias.dat",  // no symlink is followed, even one that stays inside
    };
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        devtest::Answer answer = _running->rawGet(target);
        // The status check is what catches alias.dat, since its target holds "list" and the search
        // for "secret" would miss it.
        EXPECT_NE(answer.status, 200);
        EXPECT_EQ(answer.body.find("secret"), std::string::npos);
    }
}

// Reads through the descriptor already opened, not by path, so it shows the file that was really
// opened. The file must be open, and at most 64 bytes are returned. A read error looks the same as
// an empty file.
std::string contentOf(const devserver::ServedFile& file) {
    char buffer[64];
    ssize_t n = pread(*file.fd, buffer, sizeof(buffer), 0);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

TEST(ServedPath, OpensOnlyRegularFilesInsideTheRoot) {
    brktest::TempFolder root;
    root.write("a/b.txt", "b");
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a
    // blocking open would hang the test.
    mkfifo((root.path() + "/pipe").c_str(), 0600);
    EXPECT_EQ(contentOf(devserver::openServedFile(root.path(), "a/b.txt")), "b");
    EXPECT_EQ(contentOf(devserver::openServedFile(root.path(), "a/./b.txt")), "b");
    EXPECT_EQ(contentOf(devserver::openServedFile(root.path(), "a//b.txt")), "b");
    // Parent steps are refused even when they'd end up inside, as in "a/../a/b.txt", while "." and
    // doubled slashes are accepted above.
    for (const char* bad : {"", "/etc/hostname", "..", "a/../a/b.txt", "a/..", "a", "pipe", "a/b.txt/"})
        EXPECT_FALSE(devserver::openServedFile(root.path(), bad)) << bad;
    EXPECT_FALSE(devserver::openServedFile("", "a/b.txt"));
}

// A folder on the path swapped for a symlink to the outside while files are opened: no open lands outside.
TEST(ServedPath, AFolderSwappedForASymlinkNeverLeadsOutside) {
    brktest::TempFolder root, outside;
    root.write("a/b.txt", "inside");
    outside.write("b.txt", "secret");
    const std::string a = root.path() + "/a", swap = root.path() + "/swap";
    ASSERT_EQ(symlink(outside.path().c_str(), swap.c_str()), 0);
    std::atomic<bool> done{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!done) {
            // The exchange is atomic, so both names exist at every moment and `a` is either the
            // real folder or the link. Renaming in two steps would leave gaps where the path is
            // simply missing.
            if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
        }
    });
    int opened = 0, leaked = 0;
    for (int i = 0; i < 20000; ++i) {
        devserver::ServedFile file = devserver::openServedFile(root.path(), "a/b.txt");
        // A refused open is expected whenever `a` happens to be the link.
        if (!file) continue;
        ++opened;
        if (contentOf(file) != "inside") ++leaked;
    }
    // Must come before the join, or the swapping loop would never end. The loop above has no fatal
    // assertion, because leaving the test with the thread still joinable would terminate the
    // program.
    done = true;
    swapper.join();
    // Without at least one swap and one successful open, the zero leaks below would prove nothing.
    EXPECT_GT(swaps.load(), 0);
    EXPECT_GT(opened, 0);
    EXPECT_EQ(leaked, 0);
}

TEST(ImageRoutes, PathsFollowTheImageUrlScheme) {
    struct Case {
        long long id;
        const char* path;
    };
    // The expected paths fit id / 10^10 + 1, then id / 10^7 % 1000 + 1, then the id itself. For
    // 12345678901234 that is 1234 + 1 and 567 + 1, and 10000000000 is the first id in folder 2.
    const Case cases[] = {
        {123456789, "1/13/123456789"},
        {9999, "1/1/9999"},
        {10000000000LL, "2/1/10000000000"},
        {12345678901234LL, "1235/568/12345678901234"},
    };
    for (const Case& c : cases) EXPECT_EQ(devserver::ImageRoutes::imagePath(c.id), c.path) << c.id;
}

TEST(ImageRoutes, GeneratedImagesArePngsUniqueToTheirId) {
    devtest::RunningServer running;
    devtest::Answer first = running.get("/images/1/13/123456789");
    devtest::Answer again = running.get("/images/1/13/123456789");
    devtest::Answer other = running.get("/images/1/13/123456788");
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.contentType, "image/png");
    // The first eight bytes are the PNG signature.
    EXPECT_EQ(first.body.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    EXPECT_GT(first.body.size(), 512u);
    EXPECT_EQ(first.body, again.body);
    EXPECT_NE(first.body, other.body);
    // The folders must agree with the id: 123456789 belongs under 13, not 12. Id 0 is refused even
    // though its folders would fit.
    EXPECT_EQ(running.get("/images/1/12/123456789").status, 404);
    EXPECT_EQ(running.get("/images/1/1/0").status, 404);
}

TEST(ImageRoutes, AnImageFolderServesItsFilesByIdOnly) {
    brktest::TempFolder images;
    images.write("123456789.png", "a picture from the folder");
    devserver::DevServerOptions options;
    options.imagesFolder = images.path();
    devtest::RunningServer running(options);
    EXPECT_EQ(running.get("/images/1/13/123456789").body, "a picture from the folder");
    // With a folder configured, an id that has no file there gives 404 and no generated picture.
    EXPECT_EQ(running.get("/images/1/1/42").status, 404);
}

}  // namespace
