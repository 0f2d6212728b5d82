#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempWritableFolder.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/scene/Texture2D.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(BRK_BINARY_DIR) + "/brick-rampart";

struct Outcome {
    int status;
    std::string out;  // standard output and error together
};

// Runs the program with `args` (fixed test arguments, after `env` assignments) and no display, in the folder
// `cwd` when one is given.
Outcome run(const std::string& args, const std::string& env = "", const std::string& cwd = "") {
    std::string command = (cwd.empty() ? "" : "cd '" + cwd + "' && ") + "env SDL_VIDEODRIVER=dummy " + env + " '" +
                          kProgram + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, ""};
    char buffer[512];
    std::string text;
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

TEST(Program, HelpListsTheOptionsAndBadCommandLinesExitWithTwo) {
    Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--size", "--writable", "--server", "--offline", "--script", "--shots", "--demo",
                               "--gallery", "--screenshot", "--frames", "--stats", "--help"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    for (const char* bad : {"--no-such-option", "--frames 10", "--screenshot x.png --frames abc", "--size 12"}) {
        Outcome r = run(bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.out.find("--help lists the options"), std::string::npos) << bad << ": " << r.out;
    }
}

TEST(Program, WithoutADisplayTheWindowRunSaysSoAndEndsAtOnce) {
    brktest::TempFolder writableHolder("brk-program");
    const std::string& writable = writableHolder.path();
    Outcome r = run("--writable '" + writable + "'");
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.out.find("no display"), std::string::npos) << r.out;
}

TEST(Program, TheDemoScreenshotRendersOffscreenAndLeavesNoScratchFolder) {
    brktest::TempFolder tmpHolder("brk-program-tmp");
    const std::string& tmp = tmpHolder.path();
    std::string shot = tmp + "/demo_scene.png";
    Outcome r = run("--demo --screenshot '" + shot + "' --frames 30", "TMPDIR='" + tmp + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    RefPtr<Texture2D> picture(Texture2D::createWithFile(shot));
    ASSERT_NE(picture.get(), nullptr);
    EXPECT_EQ(picture->getPixelsWide(), 540);
    EXPECT_EQ(picture->getPixelsHigh(), 960);
    EXPECT_EQ(picture->getPixel(4, 20), Color4B(38, 44, 74, 255)) << "the sky";
    EXPECT_EQ(picture->getPixel(4, 940), Color4B(74, 58, 90, 255)) << "the ground";
    for (const auto& entry : fs::directory_iterator(tmp))
        EXPECT_EQ(entry.path().filename().string().rfind("brick-rampart-demo-", 0), std::string::npos) << entry.path();
    EXPECT_NE(run("--demo --screenshot /nonexistent-folder/x.png --frames 1").status, 0)
        << "a file that cannot be written fails";
}

TEST(Program, ABareScreenshotNameGoesIntoTheBuildScreenshotsFolder) {
    brktest::TempFolder writableHolder("brk-program");
    const std::string& writable = writableHolder.path();
    std::string expected = std::string(BRK_BINARY_DIR) + "/screenshots/program_test_home.png";
    fs::remove(expected);
    Outcome r = run("--writable '" + writable + "' --screenshot program_test_home.png --frames 120");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(expected)) << r.out;
    EXPECT_NE(r.out.find(expected), std::string::npos) << "the path written is told: " << r.out;
    fs::remove(expected);
}

TEST(Program, AScriptPlaysTheGameAndPrintsItsStateLines) {
    brktest::TempFolder folderHolder("brk-program");
    const std::string& folder = folderHolder.path();
    {
        std::ofstream script(folder + "/play.txt");
        script << "# splash, then home\nstate\nwait 1.6\nstate\nshot home\n"
                  "tap 320 10\nback\nstate\n";
    }
    Outcome r = run("--script '" + folder + "/play.txt' --size 360x640 --writable '" + folder + "/w' --shots '" +
                    folder + "/shots'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("{\"screen\":\"SplashScreen\",\"popups\":[],\"music\":true,\"sound\":true,"
                         "\"tutorialPaid\":false,\"opened\":[],\"board\":null}"),
              std::string::npos)
        << r.out;
    size_t home = r.out.find("{\"screen\":\"HomeScreen\"");
    ASSERT_NE(home, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"screen\":\"HomeScreen\"", home + 1), std::string::npos) << "one back press does not quit";
    RefPtr<Texture2D> picture(Texture2D::createWithFile(folder + "/shots/home.png"));
    ASSERT_NE(picture.get(), nullptr);
    EXPECT_EQ(picture->getPixelsWide(), 360);

    {
        std::ofstream script(folder + "/bad.txt");
        script << "wait 0.1\nfly 1 2\n";
    }
    Outcome bad = run("--script '" + folder + "/bad.txt' --writable '" + folder + "/w'");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("script line 2: unknown command 'fly'"), std::string::npos) << bad.out;
    {
        std::ofstream script(folder + "/escape.txt");
        script << "shot ../outside\n";
    }
    Outcome escape =
        run("--script '" + folder + "/escape.txt' --writable '" + folder + "/w' --shots '" + folder + "/shots'");
    EXPECT_EQ(escape.status, 2);
    EXPECT_FALSE(fs::exists(folder + "/outside.png"));
}

}  // namespace

namespace {

TEST(Program, TheScriptedMinuteOfTheRunScriptPlaysTutorialAndAGameToGameOverAndReturnsHome) {
    brktest::TempFolder folder("brk-program");
    Outcome r = run("--script '" + std::string(BRK_SOURCE_DIR) +
                    "/scripts/minute.script' --size 540x960 --seed 4 "
                    "--offline --writable '" +
                    folder.path() + "/w' --shots '" + folder.path() + "/shots'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"tutorialPaid\":true"), std::string::npos) << "the tutorial was played to its end";
    EXPECT_NE(r.out.find("\"popups\":[\"GameOverPopup\"]"), std::string::npos) << "the normal game was lost";
    const std::string last = "{\"screen\":\"HomeScreen\"";
    EXPECT_NE(r.out.rfind(last), std::string::npos);
    EXPECT_GT(r.out.rfind(last), r.out.find("GameOverPopup")) << "home after the game over";
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(folder.path() + "/shots")) pictures += entry.is_regular_file();
    EXPECT_EQ(pictures, 11);
}

}  // namespace

namespace {

TEST(Program, ARelativeWritableFolderKeepsTheProgressAndSettingsFoundThere) {
    brktest::TempFolder folder("brk-program");
    // Gold 4321, king level 1, reward paid: check word, king level, experience, gold, reward, best.
    const int32_t progress[6] = {1 ^ 4321 ^ 1, 1, 0, 4321, 1, 0};
    folder.write("saves/brk.dat", std::string(reinterpret_cast<const char*>(progress), sizeof progress));
    folder.write("saves/UserDefault.json", "{\"Music\":false}");
    folder.write("board.txt", "wait 1\nstate\n");
    Outcome r = run("--board --script board.txt --offline --writable saves", "", folder.path());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"music\":false"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"tutorialPaid\":true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"goldStored\":4321"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(folder.path() + "/saves/brk.dat"));
    EXPECT_FALSE(fs::exists(folder.path() + "/saves/saves")) << "nothing lands beside it";
}

TEST(Program, BoardOpensTheBoardScreenAtOnceAndTutorialStartsItsFirstStep) {
    brktest::TempFolder folder("brk-program");
    folder.write("board.txt", "wait 1\nstate\n");
    for (bool tutorial : {false, true}) {
        Outcome r = run(std::string("--board") + (tutorial ? " --tutorial" : "") + " --script '" + folder.path() +
                        "/board.txt' --writable '" + folder.path() + "/w'");
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("{\"screen\":\"BoardScreen\""), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(tutorial ? "\"tutorialStep\":1}" : "\"tutorialStep\":11}"), std::string::npos) << r.out;
    }
    EXPECT_EQ(run("--tutorial").status, 2) << "--tutorial goes with --board";
}

}  // namespace
