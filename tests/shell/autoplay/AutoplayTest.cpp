// A few whole games per player on the real board, checked turn by turn, and the trace they write.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "TempWritableFolder.h"

namespace {

// A folder of its own for each test, removed by the test.
std::string scratch(const char* name) { return brktest::makeTempFolder("brk-autoplay-test") + "/" + name; }

class AutoplayPolicyTest : public ::testing::TestWithParam<const char*> {};

// Each game ends by one of the two losses, numbers never go negative, grid and tiles agree, and every turn does
// what the rules predict (the run counts a mismatch when the board and the model of its rules part).
TEST_P(AutoplayPolicyTest, WholeGamesKeepTheRules) {
    AutoplayOptions options;
    options.games = 3;
    options.seed = 17;
    options.policy = GetParam();
    options.trace = scratch("trace.jsonl");
    Autoplay autoplay(options);
    std::string error;
    ASSERT_TRUE(autoplay.start(BRK_ASSETS_DIR, &error)) << error;
    int kingLevel = 1;
    for (int g = 0; g < options.games; ++g) {
        const GameRecord game = autoplay.playGame();
        // Named by how the board ended: the castle fallen, or no swipe left to move anything.
        BRKBackend* board = autoplay.getPlayer()->getBoard();
        ASSERT_EQ(board->getStatus(), BRKBackend::Ended);
        const bool castleFell = board->getCharacter(BRKCharacter::Castle)->getNumber() == 0;
        EXPECT_EQ(game.loss, castleFell ? "castle_score_zero" : "no_move_remain");
        EXPECT_GT(game.turns, 0);
        EXPECT_GT(game.gameSeconds, 0);
        EXPECT_GE(game.score, 0);
        EXPECT_GE(game.gold, 0);
        EXPECT_GE(game.kingLevel, kingLevel) << "the king's progress carries over";
        kingLevel = game.kingLevel;
    }
    EXPECT_EQ(autoplay.getFigures().faults, 0) << autoplay.getFirstProblem();
    EXPECT_EQ(autoplay.getFigures().mismatches, 0) << autoplay.getFirstProblem();
    EXPECT_GT(kingLevel, 1);
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(options.trace).parent_path(), ignored);
}

// The thinking player's games run to thousands of turns; its choices are tested on set positions instead.
INSTANTIATE_TEST_SUITE_P(Players, AutoplayPolicyTest, ::testing::Values("random", "greedy"));

// A board whose tiles change their lock mid-turn (the kinds as predicted) is a turn the rules did not predict.
TEST(AutoplayCheckTest, ALockFlagTheRulesDidNotPredictIsAMismatch) {
    AutoplayOptions options;
    options.games = 1;
    options.seed = 17;
    options.policy = "greedy";
    Autoplay autoplay(options);
    std::string error;
    ASSERT_TRUE(autoplay.start(BRK_ASSETS_DIR, &error)) << error;
    BoardPlayer* player = autoplay.getPlayer();
    bool flipped = false;
    player->setFrameObserver([&](double, bool) {
        BRKBackend* board = player->getBoard();
        if (flipped || board->getStatus() != BRKBackend::Resolving) return;
        flipped = true;
        for (int col = 0; col < BRKBackend::kCols; ++col)
            for (int row = 0; row < BRKBackend::kRows; ++row)
                if (BRKBlock* tile = board->getTile(col, row)) tile->setMovable(!tile->canMove());
    });
    autoplay.playGame();
    ASSERT_TRUE(flipped);
    EXPECT_EQ(autoplay.getFigures().mismatches, 1) << autoplay.getFirstProblem();
    EXPECT_EQ(autoplay.getFirstProblem().find("turn 1 did not do what the rules predict"), 0u)
        << autoplay.getFirstProblem();
}

// One line per swipe that moved: each grid holds 20 cells, a tile keeps its number from one line to the next,
// the spawn is a new tile in the cell it names, and the last line of a game names its loss.
TEST(AutoplayTraceTest, LinesFollowTheTilesFromSwipeToSwipe) {
    AutoplayOptions options;
    options.games = 1;
    options.seed = 5;
    options.policy = "greedy";
    options.trace = scratch("trace.jsonl");
    std::string error;
    int turns = 0;
    {
        Autoplay autoplay(options);
        ASSERT_TRUE(autoplay.start(BRK_ASSETS_DIR, &error)) << error;
        turns = autoplay.playGame().turns;
    }
    std::ifstream in(options.trace);
    std::string line;
    int lines = 0;
    rapidjson::Document document, previousAfter;
    while (std::getline(in, line)) {
        ++lines;
        document.Parse(line.c_str());
        ASSERT_FALSE(document.HasParseError()) << line;
        const std::string dir = document["dir"].GetString();
        EXPECT_TRUE(dir == "Left" || dir == "Right" || dir == "Up" || dir == "Down");
        const rapidjson::Value& before = document["before"];
        const rapidjson::Value& after = document["after"];
        ASSERT_EQ(before.Size(), 20u);
        ASSERT_EQ(after.Size(), 20u);
        std::set<int> beforeIds;
        for (const auto& cell : before.GetArray()) {
            if (cell.IsNull()) continue;
            EXPECT_TRUE(beforeIds.insert(cell[2].GetInt()).second) << "one number, one tile";
        }
        // Without skills nothing happens between two swipes.
        if (lines > 1) {
            EXPECT_TRUE(previousAfter == before) << "line " << lines;
        }
        const rapidjson::Value& spawn = document["spawn"];
        if (!spawn.IsNull()) {
            const rapidjson::Value& cell = after[spawn["col"].GetInt() * 4 + spawn["row"].GetInt()];
            ASSERT_TRUE(cell.IsArray());
            EXPECT_EQ(cell[0].GetInt(), spawn["kind"].GetInt());
            EXPECT_EQ(beforeIds.count(cell[2].GetInt()), 0u) << "the spawn is a new tile";
        }
        EXPECT_EQ(document["chars"].Size(), 4u);
        EXPECT_EQ(document["chars_after"].Size(), 4u);
        EXPECT_GE(document["score_after"].GetInt(), document["score"].GetInt());
        const rapidjson::Value& loss = document["loss"];
        if (!loss.IsNull()) {
            const std::string cause = loss.GetString();
            EXPECT_TRUE(cause == "castle_score_zero" || cause == "no_move_remain");
        }
        previousAfter.CopyFrom(after, previousAfter.GetAllocator());
    }
    EXPECT_EQ(lines, turns);
    EXPECT_FALSE(document["loss"].IsNull()) << "the game's last swipe lost it";
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(options.trace).parent_path(), ignored);
}

}  // namespace

// On the rules alone: every game ends by one of the two losses with sound figures, the king's progress carries
// over, the thinking player buys skills with its gold, and a seed plays the same games again.
TEST(AutoplayRulesOnlyTest, GamesEndByALossAndASeedRepeatsThem) {
    auto run = [](const char* policy, int games) {
        AutoplayOptions options;
        options.games = games;
        options.seed = 23;
        options.policy = policy;
        options.rulesOnly = true;
        Autoplay autoplay(options);
        std::string error;
        EXPECT_TRUE(autoplay.start(BRK_ASSETS_DIR, &error)) << error;
        std::vector<GameRecord> records;
        for (int g = 0; g < games; ++g) records.push_back(autoplay.playGame());
        return records;
    };
    const std::vector<GameRecord> greedy = run("greedy", 20);
    int kingLevel = 1;
    for (const GameRecord& game : greedy) {
        EXPECT_TRUE(game.loss == "castle_score_zero" || game.loss == "no_move_remain") << game.loss;
        EXPECT_GT(game.turns, 0);
        EXPECT_GT(game.score, 0);
        EXPECT_GE(game.gold, 0);
        EXPECT_GE(game.level, 1);
        EXPECT_GE(game.kingLevel, kingLevel);
        kingLevel = game.kingLevel;
    }
    EXPECT_GT(kingLevel, 1);
    const std::vector<GameRecord> again = run("greedy", 20);
    for (size_t g = 0; g < greedy.size(); ++g)
        EXPECT_TRUE(again[g].turns == greedy[g].turns && again[g].score == greedy[g].score &&
                    again[g].loss == greedy[g].loss)
            << "game " << g;
    const std::vector<GameRecord> thinking = run("lookahead", 1);
    EXPECT_GT(thinking[0].skills, 0);
    EXPECT_GT(thinking[0].goldSpent, 0);
}

// A trace that cannot be written (a full disk) fails the run instead of ending it as if all were kept.
TEST(AutoplayTraceTest, ATraceThatCannotBeWrittenFailsTheRun) {
    AutoplayOptions options;
    options.games = 1;
    options.seed = 5;
    options.policy = "greedy";
    options.trace = "/dev/full";
    Autoplay autoplay(options);
    std::string error;
    ASSERT_TRUE(autoplay.start(BRK_ASSETS_DIR, &error)) << error;
    autoplay.playGame();
    EXPECT_FALSE(autoplay.closeTrace());
}
