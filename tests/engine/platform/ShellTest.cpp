/*
 * Runs the built program as a child process and judges it from outside, by its exit status, its
 * printed text and the picture it writes. Both tests start it through run() and are skipped when
 * the binary does not exist.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "eng/base/AutoreleasePool.h"
#include "eng/scene/Texture2D.h"

using namespace eng;

namespace {

const std::string kProgram = std::string(BRK_BINARY_DIR) + "/brick-rampart";

// Runs the program with `args` (fixed test arguments) and returns its exit status and standard output.
int run(const std::string& args, std::string* out = nullptr) {
    // The quotes keep a program path with spaces in one piece, but `args` goes to the shell as it
    // is, so callers quote their own paths. Standard error is merged into the same pipe.
    FILE* pipe = popen(("'" + kProgram + "' " + args + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    std::string text;
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    int status = pclose(pipe);
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Shell, ScreenshotModeRendersTheDemoOffscreen) {
    if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << "brick-rampart is not built";
    std::string dir = std::string(BRK_BINARY_DIR) + "/screenshots/";
    std::filesystem::create_directories(dir);
    std::string shot = dir + "demo_scene.png";
    // A picture left by an earlier run would pass the checks below even if this run wrote nothing.
    std::filesystem::remove(shot);
    ASSERT_EQ(run("--screenshot '" + shot + "' --frames 30"), 0);
    RefPtr<Texture2D> picture(Texture2D::createWithFile(shot));
    ASSERT_NE(picture.get(), nullptr);
    EXPECT_EQ(picture->getPixelsWide(), 540);
    EXPECT_EQ(picture->getPixelsHigh(), 960);
    EXPECT_EQ(picture->getPixel(4, 20), Color4B(38, 44, 74, 255)) << "the sky";
    EXPECT_EQ(picture->getPixel(4, 940), Color4B(74, 58, 90, 255)) << "the ground";
    int distinct = 0;
    Color4B last;
    // Counts colour changes between neighbouring samples, not different colours. A flat row scores
    // at most 1, for its first sample, so more than 10 needs glyph edges.
    for (int x = 0; x < 540; x += 3) {
        Color4B c = picture->getPixel(x, 70);  // through the title
        distinct += c != last ? 1 : 0;
        last = c;
    }
    EXPECT_GT(distinct, 10) << "the title is drawn";
}

TEST(Shell, WithoutAModeItSaysTheGameIsNotBuiltAndSucceeds) {
    if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << "brick-rampart is not built";
    std::string out;
    EXPECT_EQ(run("", &out), 0);
    EXPECT_NE(out.find("not built yet"), std::string::npos) << out;
    EXPECT_EQ(run("--no-such-option"), 2);
    EXPECT_NE(run("--screenshot /nonexistent-folder/x.png --frames 1"), 0) << "a file that cannot be written fails";
}

}  // namespace
