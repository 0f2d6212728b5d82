#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "TempWritableFolder.h"

namespace {

const std::string kProgram = std::string(BRK_BINARY_DIR) + "/brick-rampart";

// The board part of a state line, or "" when the line has none. Gold and the king's level are the player's
// progress, kept in its own file, which a kill can leave one turn before or after the game's.
std::string boardOf(const std::string& line) {
    const size_t at = line.find("\"board\":{");
    if (at == std::string::npos) return std::string();
    std::string board = line.substr(at);
    for (const char* key : {"\"goldShown\":", "\"goldStored\":", "\"kingLevel\":"})
        for (size_t from = board.find(key); from != std::string::npos; from = board.find(key, from)) {
            size_t end = from + std::strlen(key);
            while (end < board.size() && board[end] >= '0' && board[end] <= '9') ++end;
            if (end < board.size() && board[end] == ',') ++end;
            board.erase(from, end - from);
        }
    return board;
}

// Starts the program on `script` with no display; its standard output and error come through `out`.
pid_t start(const std::string& script, const std::string& writable, FILE*& out) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        execl(kProgram.c_str(), kProgram.c_str(), "--script", script.c_str(), "--writable", writable.c_str(),
              "--offline", "--size", "540x960", "--seed", "5", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    out = fdopen(fds[0], "r");
    return pid;
}

std::string readLine(FILE* out) {
    std::string line;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, out)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') break;
    }
    return line;
}

// The play script: splash, home, play, "No, thanks", then `swipes` swipes round the four directions, each followed
// by the state once its turn has closed and a tap that dismisses a new item's hint.
void writePlay(const std::string& file, int swipes) {
    std::ofstream play(file);
    play << "wait 1.7\ntap 320 484\nwait 0.5\ntap 178 472\nwait 1.5\nstate\n";
    const char* directions[] = {"245 658 95 658", "320 733 320 583", "245 658 395 658", "320 583 320 733"};
    for (int i = 0; i < swipes; ++i) play << "swipe " << directions[i % 4] << "\nwait 0.6\nstate\ntap 320 1000\n";
}

// A game killed (SIGKILL) at a random turn goes on at the next start, through "continue" on the home screen,
// with a board it had at the end of one of its turns (tiles, strengths, score, level): the saves are whole,
// never torn, never lost altogether, and the game's record goes on with it.
TEST(ResumeAfterKill, AKilledGameGoesOnWithABoardItHadAtATurnsEnd) {
    brktest::TempFolder folder("brk-resume");
    const std::string play = folder.path() + "/play.txt";
    {
        std::ofstream resume(folder.path() + "/resume.txt");
        resume << "wait 1.7\ntap 500 304\nwait 1.5\nstate\n";
    }
    // The same seed plays the same game: a first run to the end gives every board the game has at a turn's end,
    // printed or not (a kill can land after a turn's save and before its state line), and how many swipes it takes
    // before the game is lost; the killed runs stop short of that, so a game is always kept.
    writePlay(play, 100);
    std::vector<std::string> every;
    {
        FILE* out = nullptr;
        const pid_t pid = start(play, folder.path() + "/dry", out);
        ASSERT_GT(pid, 0);
        bool lost = false;
        for (std::string line = readLine(out); !line.empty(); line = readLine(out)) {
            lost = lost || line.find("GameOverPopup") != std::string::npos ||
                   line.find("\"status\":4") != std::string::npos;
            if (!lost && !boardOf(line).empty()) every.push_back(boardOf(line));
        }
        fclose(out);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    const int swipes = static_cast<int>(every.size()) - 2;
    ASSERT_GT(swipes, 10) << "the game lasts some turns";
    writePlay(play, swipes);

    std::mt19937 random(29);
    std::uniform_int_distribution<int> turns(1, swipes);
    for (int round = 0; round < 3; ++round) {
        const int killAfter = turns(random);
        SCOPED_TRACE("killed after " + std::to_string(killAfter) + " state lines");
        const std::string writable = folder.path() + "/w" + std::to_string(round);
        FILE* out = nullptr;
        const pid_t pid = start(play, writable, out);
        ASSERT_GT(pid, 0);
        std::vector<std::string> boards;
        while (static_cast<int>(boards.size()) < killAfter) {
            const std::string line = readLine(out);
            if (line.empty()) break;
            if (!boardOf(line).empty()) boards.push_back(boardOf(line));
        }
        ASSERT_EQ(static_cast<int>(boards.size()), killAfter) << "the game ended before the kill";
        kill(pid, SIGKILL);
        // What it printed before it died (it may run ahead of this reader) is a board it had too.
        for (std::string line = readLine(out); !line.empty(); line = readLine(out))
            if (!boardOf(line).empty()) boards.push_back(boardOf(line));
        fclose(out);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_FALSE(boards.empty());

        const pid_t again = start(folder.path() + "/resume.txt", writable, out);
        ASSERT_GT(again, 0);
        std::string resumed, text;
        for (std::string line = readLine(out); !line.empty(); line = readLine(out)) {
            text += line;
            if (!boardOf(line).empty()) resumed = boardOf(line);
        }
        fclose(out);
        waitpid(again, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
        ASSERT_FALSE(resumed.empty()) << "the board opened: " << text;
        // One of the boards it printed, or the next one, whose turn was saved before its line was printed.
        bool found = false;
        for (size_t i = 0; i <= boards.size() && i < every.size(); ++i) found = found || every[i] == resumed;
        EXPECT_TRUE(found) << resumed << "\nlast printed: " << boards.back();
        for (size_t i = 0; i < boards.size() && i < every.size(); ++i)
            EXPECT_EQ(boards[i], every[i]) << "the seeded game plays the same in every run";
        EXPECT_EQ(text.find("ignoring the saved game"), std::string::npos) << text;
        // It goes on recorded, unless the kill fell between the files one turn saves.
        if (text.find("unrecorded") != std::string::npos) {
            EXPECT_TRUE(text.find("another turn") != std::string::npos ||
                        text.find("another king level") != std::string::npos ||
                        text.find("more gold") != std::string::npos)
                << text;
        }
    }
}

}  // namespace
