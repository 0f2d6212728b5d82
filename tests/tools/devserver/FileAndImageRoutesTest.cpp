/*
 * Checks which files and pictures the development server hands out and which requests it refuses.
 * The file tests build a served folder next to an outside one and request paths that stay inside
 * or try to get out, through the server and through resolveServedPath directly. The image tests
 * cover the mapping from id to path, the generated pictures, and a folder of ready-made ones that
 * replaces them. Folders are filled before a server is started on them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "DevServerTestSupport.h"
#include "ImageRoutes.h"
#include "ServedPath.h"

namespace {

// A served folder beside a secret file outside it, with links both ways.
class FileRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        _outside.write("secret.txt", "secret");
        // The explicit length of 10 carries the zero byte into the file, so the test can tell
        // whether binary content is served whole and not cut after "pack".
        _served.write("packs/core.pack", std::string("pack\0bytes", 10));
        _served.write("packinfos.dat", "list");
        // The first two links lead out of the served folder, one to a file and one to a directory.
        // The third points to a file inside it and must keep working.
        symlink((_outside.path() + "/secret.txt").c_str(), (_served.path() + "/leak.txt").c_str());
        symlink(_outside.path().c_str(), (_served.path() + "/outside").c_str());
        symlink((_served.path() + "/packinfos.dat").c_str(), (_served.path() + "/alias.dat").c_str());
        devserver::DevServerOptions options;
        options.filesFolder = _served.path();
        _running = std::make_unique<devtest::RunningServer>(options);
    }

    brktest::TempFolder _served, _outside;
    // Declared after the folders so that it is destroyed before them.
    std::unique_ptr<devtest::RunningServer> _running;
};

// A link whose target lies inside the folder is served like a normal file, while a directory gives
// 404 just as a missing file does.
TEST_F(FileRoutesTest, ServesFilesInsideTheFolder) {
    devtest::Answer pack = _running->rawGet("/files/packs/core.pack");
    EXPECT_EQ(pack.status, 200);
    EXPECT_EQ(pack.body, std::string("pack\0bytes", 10));
    EXPECT_EQ(_running->get("/files/packinfos.dat").body, "list");
    EXPECT_EQ(_running->get("/files/alias.dat").body, "list");
    EXPECT_EQ(_running->get("/files/missing.pack").status, 404);
    EXPECT_EQ(_running->get("/files/packs").status, 404);
}

// Uses rawGet because a client could tidy the path before sending it. The targets cover plain and
// percent-encoded parent steps, where %2e is a dot and %2F a slash, an absolute path, and links
// leading out.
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
    };
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        devtest::Answer answer = _running->rawGet(target);
        EXPECT_NE(answer.status, 200);
        // The body is checked as well as the status. Since several targets contain the word
        // themselves, an error page that echoed the requested path would also fail.
        EXPECT_EQ(answer.body.find("secret"), std::string::npos);
    }
}

TEST(ServedPath, RefusesWhatWouldLeaveTheRoot) {
    brktest::TempFolder root;
    root.write("a/b.txt", "b");
    EXPECT_FALSE(devserver::resolveServedPath(root.path(), "a/b.txt").empty());
    EXPECT_FALSE(devserver::resolveServedPath(root.path(), "a/./b.txt").empty());
    // An empty result means refusal. "a/../a/b.txt" would end up inside the root, yet it is
    // refused because it contains a parent step, whereas "a/./b.txt" above is accepted. "a" fails
    // because it is a directory.
    for (const char* bad : {"", "/etc/hostname", "..", "a/../a/b.txt", "a/..", "a"})
        EXPECT_TRUE(devserver::resolveServedPath(root.path(), bad).empty()) << bad;
    EXPECT_TRUE(devserver::resolveServedPath("", "a/b.txt").empty());
}

TEST(ImageRoutes, PathsFollowTheImageUrlScheme) {
    struct Case {
        long long id;
        const char* path;
    };
    // The expected folders fit id / 10^10 + 1 and (id % 10^10) / 10^7 + 1 in whole numbers. For
    // 12345678901234 that is 1234 + 1 = 1235 and 567 + 1 = 568; for 9999 both are 1.
    const Case cases[] = {
        {123456789, "1/13/123456789"},
        {9999, "1/1/9999"},
        {10000000000LL, "2/1/10000000000"},
        {12345678901234LL, "1235/568/12345678901234"},
    };
    for (const Case& c : cases) EXPECT_EQ(devserver::ImageRoutes::imagePath(c.id), c.path) << c.id;
}

// The same id must give identical bytes on every request, and a neighbouring id in the same folder
// must give different ones.
TEST(ImageRoutes, GeneratedImagesArePngsUniqueToTheirId) {
    devtest::RunningServer running;
    devtest::Answer first = running.get("/images/1/13/123456789");
    devtest::Answer again = running.get("/images/1/13/123456789");
    devtest::Answer other = running.get("/images/1/13/123456788");
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.contentType, "image/png");
    EXPECT_EQ(first.body.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    EXPECT_GT(first.body.size(), 512u);
    EXPECT_EQ(first.body, again.body);
    EXPECT_NE(first.body, other.body);
    // Folder 12 does not belong to this id, which lives under 13, so the path is refused even
    // though the id is fine. Id 0 is refused although its folders would be right.
    EXPECT_EQ(running.get("/images/1/12/123456789").status, 404);
    EXPECT_EQ(running.get("/images/1/1/0").status, 404);
}

// Files lie flat in the folder as the id plus ".png", while the request uses the nested path
// without an extension. The folders for id 42 are correct, so its 404 shows that no picture is
// generated in place of a missing file.
TEST(ImageRoutes, AnImageFolderServesItsFilesByIdOnly) {
    brktest::TempFolder images;
    images.write("123456789.png", "a picture from the folder");
    devserver::DevServerOptions options;
    options.imagesFolder = images.path();
    devtest::RunningServer running(options);
    EXPECT_EQ(running.get("/images/1/13/123456789").body, "a picture from the folder");
    EXPECT_EQ(running.get("/images/1/1/42").status, 404);
}

}  // namespace
