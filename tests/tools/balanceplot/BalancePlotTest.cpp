/*
 * Runs the balance plotting program as a child process and checks its exit status, its printed
 * figures and the SVG files it leaves. game() builds the JSON for one played game, the tests write
 * such records into a temporary folder, and run() hands the program that folder followed by
 * NAME=FILE arguments. Input files have to be closed before run() is called, since another process
 * reads them.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "TempWritableFolder.h"

namespace {

// A status of -1 means the program couldn't be started or didn't exit normally.
struct Outcome {
    int status;
    std::string out;
};

// The command goes through the shell with the arguments unquoted, so a path with a space would be
// split. Errors are merged into the output so that a failed check can show them.
Outcome run(const std::string& arguments) {
    FILE* pipe = popen((std::string(BALANCEPLOT_PROGRAM) + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe) return {-1, ""};
    std::string out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// `uses` is inserted as raw JSON and must be a whole array such as "[1, 0, 0, 0]", while `loss`
// gets its quotes here.
std::string game(double seconds, int score, int king, const char* loss, int open, const char* uses) {
    std::ostringstream g;
    g << "{\"turns\": 10, \"game_seconds\": " << seconds << ", \"score\": " << score << ", \"level\": 3, \"gold\": 5, "
      << "\"skills\": 2, \"king_level\": " << king << ", \"gold_spent\": 0, \"skill_uses\": " << uses
      << ", \"skills_open\": " << open << ", \"item_kinds\": 3, \"loss\": \"" << loss << "\"}";
    return g.str();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Four games of one player: two lost by the castle, the first skill unlocked in the second game, the best ten
// times the median; the figures are printed and the four pictures drawn from them.
TEST(BalancePlot, PrintsTheAimsFiguresAndDrawsTheFourPictures) {
    brktest::TempFolder folder("brk-balanceplot");
    {
        // The inner block closes the stream, which flushes the file before the program opens it.
        std::ofstream doc(folder.path() + "/greedy.json");
        doc << "{\"games\": [" << game(120, 100, 1, "castle_score_zero", 0, "[0, 0, 0, 0]") << ", "
            << game(480, 300, 2, "no_move_remain", 1, "[1, 0, 0, 0]") << ", "
            << game(600, 500, 4, "castle_score_zero", 4, "[2, 1, 0, 3]") << ", "
            << game(900, 4000, 6, "no_move_remain", 4, "[4, 1, 2, 1]") << "], \"summary\": {}}";
    }
    // With four games a median is the mean of the middle two: (480 + 600) / 2 = 540 s or 9.0 min,
    // and (300 + 500) / 2 = 400 points. Skill uses count just the last two games, so skill 0 gives
    // (2 + 4) / 2 = 3.0. There is no tenth game, hence the king level 0 in that place.
    const Outcome r =
        run(folder.path() + " greedy=" + folder.path() + "/greedy.json king-greedy=" + folder.path() + "/greedy.json");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* figure :
         {"median game 9.0 min, median score 400, best 4000 (10.0x the median)", "castle fell in 2 of 4 games (50 %)",
          "first skill unlocked by the end of game 2", "king level after games 1, 2, 10: 1, 2, 0",
          "median uses of skills 0-3 in the 2 games with all four unlocked: 3.0, 1.0, 1.0, 2.0"})
        EXPECT_NE(r.out.find(figure), std::string::npos) << figure << "\n" << r.out;
    for (const char* picture : {"length.svg", "score.svg", "loss.svg", "king.svg"})
        EXPECT_NE(readFile(folder.path() + "/" + picture).find("</svg>"), std::string::npos) << picture;
    EXPECT_NE(readFile(folder.path() + "/loss.svg").find("greedy: castle fell 50 %"), std::string::npos);
}

TEST(BalancePlot, RefusesAFileWithoutGamesAndABadArgument) {
    brktest::TempFolder folder("brk-balanceplot");
    // Each unnamed stream is destroyed at the end of its statement, so the files are complete
    // before the first run.
    std::ofstream(folder.path() + "/empty.json") << "{\"games\": []}";
    std::ofstream(folder.path() + "/broken.json") << "{\"games\": [";
    std::ofstream(folder.path() + "/partial.json") << "{\"games\": [{\"score\": 5}]}";
    EXPECT_EQ(run(folder.path() + " greedy=" + folder.path() + "/empty.json").status, 1);
    EXPECT_EQ(run(folder.path() + " greedy=" + folder.path() + "/broken.json").status, 1);
    EXPECT_EQ(run(folder.path() + " greedy=" + folder.path() + "/missing.json").status, 1);
    EXPECT_EQ(run(folder.path() + " greedy=" + folder.path() + "/partial.json").status, 1);
    // Status 2 marks a wrong command line, as opposed to 1 for a file that can't be used.
    EXPECT_EQ(run(folder.path() + " " + folder.path() + "/empty.json").status, 2) << "not NAME=FILE";
}

}  // namespace
