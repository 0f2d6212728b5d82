/*
 * Starts the built game program as a separate process through the shell and judges it by its exit
 * status, the text it prints and the files it leaves. Every test goes through run(), which returns
 * the status and the merged output. The tests expect status 0 for a finished run, 1 for a failed
 * write or a refused record, 2 for a bad command line or script, and 3 for a missing display.
 * Record tests chain several runs: one plays and writes records, the next ones verify or replay
 * them, and BRKRecord is used in between to build altered copies.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PictureCompare.h"
#include "TempWritableFolder.h"
#include "board/BRKRecord.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/scene/Texture2D.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

const std::string kProgram = std::string(BRK_BINARY_DIR) + "/brick-rampart";

// A status of -1 means that no exit status was had: the pipe could not be opened, or the shell
// itself did not exit normally. No test expects -1, so such a run fails its status check.
struct Outcome {
    int status;
    std::string out;  // standard output and error together
};

// Runs the program with `args` (fixed test arguments, after `env` assignments) and no display, in the folder
// `cwd` when one is given.
Outcome run(const std::string& args, const std::string& env = "", const std::string& cwd = "") {
    // The shell reads this line, so each path stands in single quotes and must not hold one
    // itself. The redirection of standard error comes after `args`: when these hold their own
    // `>/dev/full`, standard output is moved first and standard error follows it there. When the
    // `cd` fails, `&&` keeps the program from starting in the wrong folder.
    std::string command = (cwd.empty() ? "" : "cd '" + cwd + "' && ") + "env SDL_VIDEODRIVER=dummy " + env + " '" +
                          kProgram + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, ""};
    char buffer[512];
    // The output is read to its end before pclose, since a program with much to print would
    // otherwise block on a full pipe or be ended by writing to a closed one.
    std::string text;
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    // pclose gives a wait status, not an exit code, so it is taken apart: exit code 2 arrives as
    // 512 on Linux and only WEXITSTATUS turns it back into 2.
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

TEST(Program, HelpListsTheOptionsAndBadCommandLinesExitWithTwo) {
    Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--size", "--writable", "--server", "--offline", "--script", "--shots", "--demo",
                               "--gallery", "--screenshot", "--frames", "--stats", "--help"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    // One case for each kind of mistake: an unknown option, frames without a screenshot, a count
    // that is no number, and a size without its second half. All must end with the same pointer to
    // --help.
    for (const char* bad : {"--no-such-option", "--frames 10", "--screenshot x.png --frames abc", "--size 12"}) {
        Outcome r = run(bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.out.find("--help lists the options"), std::string::npos) << bad << ": " << r.out;
    }
}

TEST(Program, WithoutADisplayTheWindowRunSaysSoAndEndsAtOnce) {
    brktest::TempFolder writableHolder("brk-program");
    const std::string& writable = writableHolder.path();
    // With neither script nor screenshot the program wants a window, which the dummy video driver
    // set by run() cannot give.
    Outcome r = run("--writable '" + writable + "'");
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.out.find("no display"), std::string::npos) << r.out;
}

TEST(Program, TheDemoScreenshotRendersOffscreenAndLeavesNoScratchFolder) {
    brktest::TempFolder tmpHolder("brk-program-tmp");
    const std::string& tmp = tmpHolder.path();
    std::string shot = tmp + "/demo_scene.png";
    // TMPDIR points into the test's own folder, so that a scratch folder left behind by the demo
    // would show up in the listing below.
    Outcome r = run("--demo --screenshot '" + shot + "' --frames 30", "TMPDIR='" + tmp + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    RefPtr<Texture2D> picture(Texture2D::createWithFile(shot));
    ASSERT_NE(picture.get(), nullptr);
    EXPECT_EQ(picture->getPixelsWide(), 540);
    EXPECT_EQ(picture->getPixelsHigh(), 960);
    // Rows count from the top: 20 lies in the sky and 940 of 960 in the ground. A picture saved
    // upside down would swap the two colours and fail here.
    EXPECT_EQ(picture->getPixel(4, 20), Color4B(38, 44, 74, 255)) << "the sky";
    EXPECT_EQ(picture->getPixel(4, 940), Color4B(74, 58, 90, 255)) << "the ground";
    // rfind with position 0 can match only at the start of the name, so this asks whether an entry
    // begins with the prefix.
    for (const auto& entry : fs::directory_iterator(tmp))
        EXPECT_EQ(entry.path().filename().string().rfind("brick-rampart-demo-", 0), std::string::npos) << entry.path();
    EXPECT_NE(run("--demo --screenshot /nonexistent-folder/x.png --frames 1").status, 0)
        << "a file that cannot be written fails";
}

TEST(Program, ABareScreenshotNameGoesIntoTheBuildScreenshotsFolder) {
    brktest::TempFolder writableHolder("brk-program");
    const std::string& writable = writableHolder.path();
    std::string expected = std::string(BRK_BINARY_DIR) + "/screenshots/program_test_home.png";
    // The picture lands in the build tree and not in a temporary folder. One left by an earlier
    // run that failed would make the existence check pass without a new picture, so it is removed
    // first, and again at the end.
    fs::remove(expected);
    Outcome r = run("--writable '" + writable + "' --screenshot program_test_home.png --frames 120");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(expected)) << r.out;
    EXPECT_NE(r.out.find(expected), std::string::npos) << "the path written is told: " << r.out;
    fs::remove(expected);
}

// A screenshot's frames wait for the game's loading as a script's do, so both show the same board.
TEST(Program, ABoardScreenshotShowsTheBoardAScriptShowsAfterAsManyFrames) {
    brktest::TempFolder folder("brk-program");
    folder.write("board.txt", "wait 1\nshot board.png\n");
    // The string ends inside an open single quote, which each caller closes after adding its
    // subfolder: `/a'` or `/b'`. The two runs get separate writable folders so that the second
    // does not start from what the first saved, while the seed and size are the same for both.
    const std::string common = " --board --size 540x960 --offline --seed 3 --writable '" + folder.path();
    Outcome shot = run("--screenshot '" + folder.path() + "/screenshot.png'" + common + "/a'");
    ASSERT_EQ(shot.status, 0) << shot.out;
    Outcome script = run("--script '" + folder.path() + "/board.txt' --shots '" + folder.path() + "'" + common + "/b'");
    ASSERT_EQ(script.status, 0) << script.out;
    brktest::Picture screenshot, scripted;
    ASSERT_TRUE(brktest::loadPicture(folder.path() + "/screenshot.png", screenshot));
    ASSERT_TRUE(brktest::loadPicture(folder.path() + "/board.png", scripted));
    brktest::PictureDifference d = brktest::compare(screenshot, scripted);
    // The pictures may differ slightly on average, so this is no test for equal bytes. farOff is a
    // share of 1 and is multiplied by 100 for the message.
    EXPECT_LT(d.mean, 0.5) << "far off " << 100 * d.farOff << "%";
}

TEST(Program, AScriptPlaysTheGameAndPrintsItsStateLines) {
    brktest::TempFolder folderHolder("brk-program");
    const std::string& folder = folderHolder.path();
    {
        // The inner block closes the stream, so the whole script is on disk before the program
        // opens it.
        std::ofstream script(folder + "/play.txt");
        script << "# splash, then home\nstate\nwait 1.6\nstate\nshot home\n"
                  "tap 320 10\nback\nstate\n";
    }
    Outcome r = run("--script '" + folder + "/play.txt' --size 360x640 --writable '" + folder + "/w' --shots '" +
                    folder + "/shots'");
    ASSERT_EQ(r.status, 0) << r.out;
    // The first `state` comes before any wait, so the splash screen must still be up. The whole
    // line is compared, which also pins the order of the keys and the values of a fresh player.
    EXPECT_NE(r.out.find("{\"screen\":\"SplashScreen\",\"popups\":[],\"music\":true,\"sound\":true,"
                         "\"tutorialPaid\":false,\"opened\":[],\"board\":null}"),
              std::string::npos)
        << r.out;
    size_t home = r.out.find("{\"screen\":\"HomeScreen\"");
    ASSERT_NE(home, std::string::npos) << r.out;
    // The search starts one character after the first home line, so only a second one can match:
    // the `state` after `back` was still answered, on the home screen.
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
    // The shots folder is `folder/shots`, so `../outside` would end up as `folder/outside.png`.
    // That is the path checked below.
    Outcome escape =
        run("--script '" + folder + "/escape.txt' --writable '" + folder + "/w' --shots '" + folder + "/shots'");
    EXPECT_EQ(escape.status, 2);
    EXPECT_FALSE(fs::exists(folder + "/outside.png"));
}

// Scripts that are not short texts are refused without being held, and a bad line is quoted only in part.
TEST(Program, ScriptsAreShortRegularFilesAndErrorsQuoteLittle) {
    brktest::TempFolder folderHolder("brk-program");
    const std::string& folder = folderHolder.path();
    {
        std::ofstream script(folder + "/long.txt");
        // 2 << 20 is 2,097,152 characters: far over the 1024 bytes for a line, yet under the 16
        // MiB for a file, so the line limit is the one that must answer.
        script << "wait 0.1\nstate " << std::string(2 << 20, 'x') << "\n";
    }
    {
        std::ofstream script(folder + "/word.txt");
        // 600 characters stay under the line limit, so this line is read as a command and refused
        // as unknown, not as too long.
        script << std::string(600, 'y') << "\n";
    }
    std::ofstream(folder + "/huge.txt").close();
    // One byte over the limit: 16 x 1,048,576 + 1 = 16,777,217. Resizing sets the length without
    // writing the content, so the test stays quick.
    fs::resize_file(folder + "/huge.txt", (16u << 20) + 1);
    struct Case {
        std::string script;
        const char* said;
    };
    // `/dev/zero` never ends, so reading it to find its length would not return; it has to be
    // refused by its kind. The folder is refused for the same reason.
    const Case cases[] = {
        {folder + "/long.txt", "script line 2: longer than 1024 bytes: 'state xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
        {folder + "/word.txt", "script line 1: unknown command 'yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy...'"},
        {folder + "/huge.txt", "is longer than 16 MiB"},
        {"/dev/zero", "the script /dev/zero is not a regular file"},
        {folder, "is not a regular file"},
    };
    for (const Case& c : cases) {
        Outcome r = run("--script '" + c.script + "' --writable '" + folder + "/w'");
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out.substr(0, 400);
        // The 600 characters of word.txt alone would break this bound, so an error that quoted the
        // full line fails even when its wording is right.
        EXPECT_LT(r.out.size(), 400u) << c.script;
    }
}

// State lines sent to a full disk fail the run instead of ending it as done.
TEST(Program, StateLinesThatCannotBeWrittenFailTheScript) {
    brktest::TempFolder folderHolder("brk-program");
    const std::string& folder = folderHolder.path();
    // The unnamed stream is destroyed at the end of the statement, which closes the file before
    // the run reads it.
    std::ofstream(folder + "/state.txt") << "state\n";
    // The redirection travels inside `args` and so stands before the one run() adds. Both streams
    // go to the full device, nothing reaches the pipe, and the status is all there is to check.
    Outcome r = run("--script '" + folder + "/state.txt' --writable '" + folder + "/w' >/dev/full");
    EXPECT_EQ(r.status, 1) << "1 is the write failure (its message goes to /dev/full too)";
}

// A shot whose name is already a symbolic link replaces the link and leaves what it pointed to alone.
TEST(Program, AShotNeverWritesThroughALink) {
    brktest::TempFolder folderHolder("brk-program");
    const std::string& folder = folderHolder.path();
    fs::create_directories(folder + "/shots");
    std::ofstream(folder + "/precious.txt") << "keep me";
    // The link must carry the exact name the shot will get: `shot home` writes `home.png`. With
    // another name the test would pass without meeting a link.
    fs::create_symlink(folder + "/precious.txt", folder + "/shots/home.png");
    std::ofstream(folder + "/shot.txt") << "wait 0.2\nshot home\n";
    Outcome r = run("--script '" + folder + "/shot.txt' --size 90x160 --writable '" + folder + "/w' --shots '" +
                    folder + "/shots'");
    ASSERT_EQ(r.status, 0) << r.out;
    std::ifstream precious(folder + "/precious.txt");
    std::string kept((std::istreambuf_iterator<char>(precious)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "keep me");
    EXPECT_FALSE(fs::is_symlink(folder + "/shots/home.png"));
    RefPtr<Texture2D> picture(Texture2D::createWithFile(folder + "/shots/home.png"));
    ASSERT_NE(picture.get(), nullptr);
    EXPECT_EQ(picture->getPixelsWide(), 90);
    // The folder must hold home.png alone, so a helper file used while replacing the link has to
    // be gone by the end.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder + "/shots"), fs::directory_iterator{}), 1)
        << "no temporary left";
}

}  // namespace

namespace {

TEST(Program, TheScriptedMinuteOfTheRunScriptPlaysTutorialAndAGameToGameOverAndReturnsHome) {
    brktest::TempFolder folder("brk-program");
    // The fixed seed makes the game repeatable, which the script needs: its steps are written down
    // beforehand, and the checks below rely on that game being lost within them.
    Outcome r = run("--script '" + std::string(BRK_SOURCE_DIR) +
                    "/scripts/minute.script' --size 540x960 --seed 4 "
                    "--offline --writable '" +
                    folder.path() + "/w' --shots '" + folder.path() + "/shots'");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"tutorialPaid\":true"), std::string::npos) << "the tutorial was played to its end";
    EXPECT_NE(r.out.find("\"popups\":[\"GameOverPopup\"]"), std::string::npos) << "the normal game was lost";
    const std::string last = "{\"screen\":\"HomeScreen\"";
    EXPECT_NE(r.out.rfind(last), std::string::npos);
    // The last home line is compared with the first mention of the popup. The home screen before
    // the game also prints such a line, so finding one anywhere would not prove the return.
    EXPECT_GT(r.out.rfind(last), r.out.find("GameOverPopup")) << "home after the game over";
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(folder.path() + "/shots")) pictures += entry.is_regular_file();
    // This number belongs to the script: adding or removing a shot there changes it.
    EXPECT_EQ(pictures, 11);
}

}  // namespace

namespace {

TEST(Program, ARelativeWritableFolderKeepsTheProgressAndSettingsFoundThere) {
    brktest::TempFolder folder("brk-program");
    // Gold 4321, king level 1, reward paid: check word, king level, experience, gold, reward, best.
    const int32_t progress[6] = {1 ^ 4321 ^ 1, 1, 0, 4321, 1, 0};
    // The six numbers go out as 24 raw bytes in the machine's own order. In the check word the two
    // ones cancel, 1 ^ 4321 ^ 1 = 4321; a changed gold, level or reward needs it worked out again.
    folder.write("saves/brk.dat", std::string(reinterpret_cast<const char*>(progress), sizeof progress));
    folder.write("saves/UserDefault.json", "{\"Music\":false}");
    folder.write("board.txt", "wait 1\nstate\n");
    // The program starts inside the temporary folder, so both `board.txt` and `saves` are relative
    // to it.
    Outcome r = run("--board --script board.txt --offline --writable saves", "", folder.path());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"music\":false"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"tutorialPaid\":true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"goldStored\":4321"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(folder.path() + "/saves/brk.dat"));
    // `saves/saves` would appear if the relative folder were applied twice, once as the working
    // folder and once as part of the path.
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
        // The closing brace belongs to the search: without it, `"tutorialStep":1` would also be
        // found in `"tutorialStep":11`, and a board without the tutorial would pass for its first
        // step.
        EXPECT_NE(r.out.find(tutorial ? "\"tutorialStep\":1}" : "\"tutorialStep\":11}"), std::string::npos) << r.out;
    }
    EXPECT_EQ(run("--tutorial").status, 2) << "--tutorial goes with --board";
}

std::string readAll(const std::string& path) {
    // A file that cannot be opened gives an empty string. Binary mode keeps the bytes of a record
    // as they are.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The number after `"key": ` in a line of JSON.
long figure(const std::string& json, const std::string& key) {
    const size_t at = json.find("\"" + key + "\": ");
    // The 4 covers the two quotes, the colon and the space. In `"score": 120` the key has 5
    // letters, so the number starts 9 characters after the opening quote, and stol stops at the
    // first character that is no digit. A missing key gives -1, which no score or turn count
    // equals.
    return at == std::string::npos ? -1 : std::stol(json.substr(at + key.size() + 4));
}

// Each recorded game, on the board and on the rules alone, verifies to the score the autoplay reported.
TEST(Program, RecordedGamesVerifyToTheScoresTheyReached) {
    brktest::TempFolder folder("brk-program");
    for (const std::string mode : {"--policy greedy", "--policy random --rules-only"}) {
        // The length tells the modes apart: `--policy greedy` has 15 characters, the one with
        // `--rules-only` has 28. Each mode needs a folder of its own, as both name their files
        // game-0001 to game-0003. A further mode would need another way to choose.
        const std::string dir = folder.path() + "/" + (mode.size() > 16 ? "rules" : "board");
        Outcome played = run("--autoplay 3 --seed 8 --json " + mode + " --record '" + dir + "'");
        ASSERT_EQ(played.status, 0) << played.out;
        for (int game = 1; game <= 3; ++game) {
            char name[32];
            std::snprintf(name, sizeof name, "/game-%04d.brkrec", game);
            Outcome verified = run("--verify '" + dir + name + "' --json");
            EXPECT_EQ(verified.status, 0) << mode << " game " << game << ": " << verified.out;
            EXPECT_NE(verified.out.find("\"valid\": true"), std::string::npos) << verified.out;
            // The table row of this game: number, turns, seconds, score.
            char row[16];
            // The number is right-aligned in five columns, so game 1 is searched as a line break,
            // four spaces, `1` and a space. The line break ties the match to the first column,
            // where a score or turn count cannot stand.
            std::snprintf(row, sizeof row, "\n%5d ", game);
            const size_t at = played.out.find(row);
            ASSERT_NE(at, std::string::npos) << played.out;
            int number = 0, turns = 0, score = 0;
            double seconds = 0;
            // sscanf skips the line break and the padding by itself. All four fields must be read,
            // or the zeros set above would be compared as if they were results.
            ASSERT_EQ(std::sscanf(played.out.c_str() + at, "%d %d %lf %d", &number, &turns, &seconds, &score), 4);
            EXPECT_EQ(figure(verified.out, "score"), score) << mode << " game " << game;
            EXPECT_EQ(figure(verified.out, "turns"), turns) << mode << " game " << game;
        }
    }
}

// A record that was changed, cut, is of another game or is no record at all is refused with a reason.
TEST(Program, VerifyRefusesChangedCutAndForeignRecords) {
    brktest::TempFolder folder("brk-program");
    ASSERT_EQ(run("--autoplay 1 --seed 4 --rules-only --record '" + folder.path() + "/r'").status, 0);
    const std::string good = readAll(folder.path() + "/r/game-0001.brkrec");
    BRKRecord record;
    ASSERT_TRUE(BRKRecord::decode(good.data(), good.size(), &record, nullptr));
    BRKRecord::Result forged = record.getResult();
    forged.score += 10;
    BRKRecord higher = record;
    // Finishing and encoding the copy anew gives it a matching check word, so the forged score is
    // found only by playing the moves and comparing.
    higher.finish(forged);
    BRKRecord reseeded = record;
    reseeded.begin(record.getSeed() + 1, record.getStartGold(), record.getStartKingLevel(), record.getStartKingExp());
    // After begin with the next seed, the skill costs and the moves are put in again in their old
    // order, so that only the seed differs from the good record.
    for (int i = 0; i < BRKRecord::kSkills; ++i) reseeded.setSkillCost(i, record.getSkillCost(i));
    for (const BRKRecord::Move& move : record.getMoves()) {
        if (move.kind == BRKRecord::Swipe) reseeded.addSwipe(move.value);
        if (move.kind == BRKRecord::Skill) reseeded.addSkill(move.value);
    }
    reseeded.finish(record.getResult());
    std::string changed = good;
    // Flipping one bit with ^= is sure to change the byte, whatever it held; assigning a fixed
    // value might not.
    changed[good.size() / 2] ^= 0x10;
    // The first two records are encoded properly and must be refused by the replay itself; the
    // next two have damaged bytes and fail before it. The last is the PNG signature, which is not
    // taken for a record at all.
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"a forged score", higher.encode(), "claims score"},
        {"another seed's game", reseeded.encode(), "turn "},
        {"one byte changed", changed, "check word"},
        {"cut short", good.substr(0, good.size() / 2), "check word"},
        {"a picture", "\x89PNG\r\n\x1a\n", "not a game record"},
    };
    for (const Case& c : cases) {
        folder.write("bad.brkrec", c.bytes);
        Outcome r = run("--verify '" + folder.path() + "/bad.brkrec'");
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.out;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << c.what << ": " << r.out;
    }
    Outcome missing = run("--verify '" + folder.path() + "/none.brkrec'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("cannot read"), std::string::npos) << missing.out;
    // Without a file name the command line is wrong, which gives 2; a file that is named but
    // missing gives 1, as a bad record does.
    EXPECT_EQ(run("--verify").status, 2);
}

}  // namespace

namespace {

// Offscreen, a record plays back on the board to the score it claims, with a picture every 10 turns and the
// final board; a record the board cannot follow ends the replay with the reason.
TEST(Program, AReplayPlaysTheRecordBackToItsScoreWithPictures) {
    brktest::TempFolder folder("brk-program");
    ASSERT_EQ(run("--autoplay 1 --seed 2 --policy greedy --record '" + folder.path() + "/r'").status, 0);
    const std::string file = folder.path() + "/r/game-0001.brkrec";
    const std::string good = readAll(file);
    BRKRecord record;
    ASSERT_TRUE(BRKRecord::decode(good.data(), good.size(), &record, nullptr));
    Outcome r = run("--replay '" + file + "' --shots '" + folder.path() + "/shots' --size 270x480");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("replayed " + std::to_string(record.getTurns()) + " turns: score " +
                         std::to_string(record.getResult().score)),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(fs::exists(folder.path() + "/shots/final.png"));
    // This picture exists only if the game lasts at least 10 turns, which the fixed seed has to
    // provide.
    EXPECT_TRUE(fs::exists(folder.path() + "/shots/turn-0010.png"));

    // The same moves from another seed stop at the first swipe that no longer moves, or end elsewhere.
    BRKRecord reseeded = record;
    reseeded.begin(record.getSeed() + 1, record.getStartGold(), record.getStartKingLevel(), record.getStartKingExp());
    for (int i = 0; i < BRKRecord::kSkills; ++i) reseeded.setSkillCost(i, record.getSkillCost(i));
    // Only swipes are copied, which loses nothing here: the record comes from the greedy player,
    // and that one never uses skills.
    for (const BRKRecord::Move& move : record.getMoves())
        if (move.kind == BRKRecord::Swipe) reseeded.addSwipe(move.value);
    reseeded.finish(record.getResult());
    folder.write("other.brkrec", reseeded.encode());
    Outcome other = run("--replay '" + folder.path() + "/other.brkrec' --shots '" + folder.path() + "/shots2'");
    EXPECT_EQ(other.status, 1) << other.out;
    // Nine bytes are enough to be taken for a record, so the complaint is about the check word and
    // not about a foreign file.
    folder.write("cut.brkrec", good.substr(0, 9));
    Outcome cut = run("--replay '" + folder.path() + "/cut.brkrec' --shots '" + folder.path() + "/shots3'");
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.out.find("check word"), std::string::npos) << cut.out;
}

}  // namespace
