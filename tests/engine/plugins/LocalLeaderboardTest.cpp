/*
 * Checks a leaderboard kept in a JSON file: the order and ranks it gives, what it tells its
 * listener and how it reads damaged files. Calls change the board at once, but reports wait in the
 * main-thread queue, so the tests call step() before they look at the listener. Submitted scores
 * reach the file through SaveWriter, which must be flushed before another board reads that file.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PluginTestSupport.h"
#include "eng/base/SaveWriter.h"
#include "eng/plugins/LocalLeaderboard.h"

using eng::LeaderboardListener;
using eng::LocalLeaderboard;

namespace {

// Keeps one list for each kind of report, in order of arrival. The order between different kinds
// is not recorded.
struct RecordingListener : LeaderboardListener {
    void onConnectionStatusChanged(Status status) override { statuses.push_back(status); }
    void onMyScore(const std::string& board, int timeSpan, int collection, long long score) override {
        myScores.push_back({board, timeSpan, collection, score});
    }
    void onScoreSubmitted(const std::string& board, long long score) override { submitted.push_back(score); }
    void onLeaderboardError(const std::string& board, const std::string& message) override {
        errors.push_back(message);
    }
    struct MyScore {
        std::string board;
        int timeSpan, collection;
        long long score;
    };
    std::vector<Status> statuses;
    std::vector<MyScore> myScores;
    std::vector<long long> submitted;
    std::vector<std::string> errors;
};

class LocalLeaderboardTest : public PluginTest {
protected:
    std::string path() const { return folder + LocalLeaderboard::kFileName; }
    RecordingListener listener;
};

TEST_F(LocalLeaderboardTest, ReportsArriveOnTheNextFrameAndFollowTheConnection) {
    LocalLeaderboard board(path(), "Ann");
    board.setListener(&listener);
    board.signIn();
    EXPECT_TRUE(board.isConnected());
    EXPECT_TRUE(listener.statuses.empty()) << "reported from the main-thread queue, not inside the call";
    step();
    ASSERT_EQ(listener.statuses.size(), 1u);
    EXPECT_EQ(listener.statuses[0], LeaderboardListener::Status::Connected);

    // Already signed in, so this adds no report. The sign-out adds the second status, and the
    // score submitted after it is answered with an error, all in the same step.
    board.signIn();
    board.signOut();
    board.submitScore("weekly", 10);
    step();
    EXPECT_EQ(listener.statuses.back(), LeaderboardListener::Status::Disconnected);
    EXPECT_EQ(listener.statuses.size(), 2u) << "signing in twice is one change";
    EXPECT_EQ(listener.errors, std::vector<std::string>{"not signed in"});
    EXPECT_TRUE(board.getTopScores("weekly", 20).empty());
}

TEST_F(LocalLeaderboardTest, KeepsEachPlayersBestRanksThePlayerAndSurvivesARestart) {
    ASSERT_TRUE(files->writeStringToFile(
        R"({"main":[{"player":"Bob","score":300},{"player":"Cy","score":100},{"player":"Ann","score":50}]})", path()));
    {
        // This board is destroyed at the end of the block, so the one built after it can know the
        // scores only from the file, as after a restart.
        LocalLeaderboard board(path(), "Ann");
        board.setListener(&listener);
        board.signIn();
        EXPECT_EQ(board.getPlayerRank("main"), 3);
        board.submitScore("main", 200);
        board.submitScore("main", 150);  // lower than the player's own: kept out
        board.submitScore("other", 7);
        // Without the flush the second board could read the file before the new scores are in it.
        eng::SaveWriter::getInstance()->flush();
        step();
        // The 150 is reported as submitted although the board keeps the player's 200.
        EXPECT_EQ(listener.submitted, (std::vector<long long>{200, 150, 7}));
    }
    LocalLeaderboard board(path(), "Ann");
    board.setListener(&listener);
    board.signIn();
    std::vector<LocalLeaderboard::Entry> top = board.getTopScores("main", 20);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].player, "Bob");
    EXPECT_EQ(top[1].player, "Ann");
    EXPECT_EQ(top[1].score, 200);
    // Ann's 200 now lies between Bob's 300 and Cy's 100, so she moves from rank 3 to 2. Ranks
    // start at 1, and 0 means the player has no score on that board.
    EXPECT_EQ(board.getPlayerRank("main"), 2);
    EXPECT_EQ(board.getTopScores("main", 1).size(), 1u);
    EXPECT_EQ(board.getPlayerRank("other"), 1);
    EXPECT_EQ(board.getPlayerRank("none"), 0);

    board.requestMyScore("main", -1, 0);
    // A board without a score is answered with an error instead of onMyScore, which is why just
    // one score arrives below.
    board.requestMyScore("none", -1, 0);
    step();
    ASSERT_EQ(listener.myScores.size(), 1u);
    EXPECT_EQ(listener.myScores[0].board, "main");
    EXPECT_EQ(listener.myScores[0].timeSpan, -1);
    EXPECT_EQ(listener.myScores[0].score, 200);
    EXPECT_EQ(listener.errors, std::vector<std::string>{"no score yet"});
}

TEST_F(LocalLeaderboardTest, DamagedFilesReadAsEmptyBoardsOrSkipTheirBadEntries) {
    // 100,000 unclosed brackets: a parser that recurses for each level without a limit would run
    // out of stack.
    const std::string deep = "{\"main\":" + std::string(100000, '[');
    // In the last case Bob has no score, one entry has no player, one has a number as its player,
    // one is a bare string and Cy's score is not whole. Only Ann's entry is left, so the count is
    // 1.
    struct Case {
        std::string text;
        size_t entries;
    } cases[] = {
        {deep, 0},
        {"", 0},
        {"not json {", 0},
        {"[1, 2]", 0},
        {R"({"main": 5})", 0},
        {R"({"main":[{"player":"Bob"},{"score":3},{"player":7,"score":1},"x",{"player":"Cy","score":2.5},)"
         R"({"player":"Ann","score":9}]})",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 16));
        ASSERT_TRUE(files->writeStringToFile(c.text, path()));
        LocalLeaderboard board(path(), "Ann");
        board.signIn();
        EXPECT_TRUE(board.isConnected());
        EXPECT_EQ(board.getTopScores("main", 20).size(), c.entries);
    }
}

TEST_F(LocalLeaderboardTest, ShowingABoardGoesToTheOverlayHook) {
    LocalLeaderboard board(path(), "Ann");
    board.setListener(&listener);
    std::vector<std::string> shown;
    board.setOnShow([&](const std::string& name) { shown.push_back(name); });
    // Not signed in yet: this call must end in an error and leave the hook alone, so `shown` gets
    // its single entry from the second call.
    board.showLeaderboard("main");
    board.signIn();
    board.showLeaderboard("main");
    step();
    EXPECT_EQ(shown, std::vector<std::string>{"main"});
    EXPECT_EQ(listener.errors, std::vector<std::string>{"not signed in"});
}

TEST_F(LocalLeaderboardTest, NoReportReachesAListenerAfterTheBoardIsGone) {
    {
        LocalLeaderboard board(path(), "Ann");
        board.setListener(&listener);
        board.signIn();
    }
    // The status report was still queued when the board was destroyed. The listener is a fixture
    // member and still alive, so a stray report would be recorded here.
    step();
    EXPECT_TRUE(listener.statuses.empty());
}

}  // namespace
