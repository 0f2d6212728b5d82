// Fuzzes the local leaderboard file: whatever it holds, the boards read best first, and once a score is saved
// they read again to the same entries.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/entry.h"
#include "eng/base/MainThreadQueue.h"
#include "eng/plugins/LocalLeaderboard.h"

namespace {

// The names looked up on both sides of the comparison; the empty one is included as an edge case.
const char* const kBoards[] = {"", "best", "level", "a"};

// Equal means the same players and scores in the same order, and the same rank for the local
// player, on each board in kBoards.
bool sameBoards(const eng::LocalLeaderboard& a, const eng::LocalLeaderboard& b) {
    for (const char* board : kBoards) {
        auto x = a.getTopScores(board, 1000), y = b.getTopScores(board, 1000);
        if (x.size() != y.size() || a.getPlayerRank(board) != b.getPlayerRank(board)) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i].player != y[i].player || x[i].score != y[i].score) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static const std::string path = "/dev/shm/brk-fuzz-leaderboard-" + std::to_string(getpid()) + ".json";
    if (!entry::writeFile(path, reinterpret_cast<const char*>(data), static_cast<int>(size))) return 0;
    eng::LocalLeaderboard boards(path, "me");
    boards.signIn();
    for (const char* board : kBoards) {
        std::vector<eng::LocalLeaderboard::Entry> top = boards.getTopScores(board, 1000);
        // Ties pass, as only a lower score ahead of a higher one aborts: 50, 42, 42 is fine, 42,
        // 50 is not. Starting at 1 lets an empty or one-entry board through.
        for (size_t i = 1; i < top.size(); ++i)
            if (top[i - 1].score < top[i].score) std::abort();
    }
    boards.submitScore("best", 42);
    // A second instance on the same path and player starts from the file alone, so a mismatch with
    // the first one's state means the save or the reading back changed something.
    eng::LocalLeaderboard again(path, "me");
    again.signIn();
    if (!sameBoards(boards, again)) std::abort();
    eng::MainThreadQueue::getInstance()->drain();
    return 0;
}
