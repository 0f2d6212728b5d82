// The players' choices on set positions: the greedy one takes the biggest join even when the battle it starts
// brings the castle down; the thinking one sees that, and pays for a skill only when it saves the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "HeadlessGame.h"
#include "Policy.h"

namespace {

using B = BRKBackend;

constexpr int kCatapult = 3, kDragon = 1, kStone = 9;

// The level curve comes from the built configuration, which the headless game loads.
class PolicyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game = new HeadlessGame();
        std::string error;
        ASSERT_TRUE(game->start(BRK_ASSETS_DIR, "", &error)) << error;
    }
    static void TearDownTestSuite() {
        delete game;
        game = nullptr;
    }
    static HeadlessGame* game;
};

HeadlessGame* PolicyTest::game = nullptr;

// An empty board at level 1 with these castle and catapult numbers; dragon and human at 100.
Policy::Situation position(int castle, int catapult) {
    Policy::Situation s;
    s.model.numbers[BRKCharacter::Castle] = castle;
    s.model.numbers[BRKCharacter::Dragon] = 100;
    s.model.numbers[BRKCharacter::Human] = 100;
    s.model.numbers[BRKCharacter::Catapult] = catapult;
    return s;
}

Policy::Decision decide(const char* name, const Policy::Situation& s) { return Policy::create(name, 1)->decide(s); }

// Right joins a catapult into the locked stone (twice the value) and the catapult then overwhelms the castle;
// Down joins two dragons and is safe.
Policy::Situation catapultTrap() {
    Policy::Situation s = position(100, 200);
    s.model.cells[0 * B::kRows + 0] = {kCatapult, true};
    s.model.cells[1 * B::kRows + 0] = {kStone, false};
    s.model.cells[4 * B::kRows + 1] = {kDragon, true};
    s.model.cells[4 * B::kRows + 2] = {kDragon, true};
    return s;
}

TEST_F(PolicyTest, GreedyTakesTheBiggestJoinAndTheLookaheadSeesTheBattleBehindIt) {
    const Policy::Situation s = catapultTrap();
    BoardModel right = s.model;
    BoardModel::Turn turn;
    ASSERT_TRUE(right.swipe(B::Right, &turn));
    ASSERT_TRUE(turn.castleDown) << "the trap is real";
    EXPECT_EQ(decide("greedy", s).direction, B::Right);
    const Policy::Decision thought = decide("lookahead", s);
    EXPECT_EQ(thought.skill, -1);
    BoardModel after = s.model;
    ASSERT_TRUE(after.swipe(thought.direction, &turn));
    EXPECT_FALSE(turn.castleDown);
}

// Catapults in the four corners of columns 0 and 1: every swipe joins catapults and loses the castle.
Policy::Situation everySwipeLoses() {
    Policy::Situation s = position(100, 150);
    for (int col : {0, 1})
        for (int row : {0, 3}) s.model.cells[col * B::kRows + row] = {kCatapult, true};
    return s;
}

TEST_F(PolicyTest, TheLookaheadBuysACastleBoostOnlyWhenItSavesTheGame) {
    Policy::Situation doomed = everySwipeLoses();
    for (B::Straight d : {B::Left, B::Right, B::Up, B::Down}) {
        BoardModel copy = doomed.model;
        BoardModel::Turn turn;
        ASSERT_TRUE(copy.swipe(d, &turn));
        ASSERT_TRUE(turn.castleDown) << "every swipe loses";
    }
    doomed.skills[0] = {true, 200, 1000};
    EXPECT_EQ(decide("lookahead", doomed).skill, 0);
    EXPECT_EQ(decide("greedy", doomed).skill, -1) << "the greedy player never uses skills";

    // The castle far above the catapult: the boost buys nothing a few turns can use.
    Policy::Situation safe = position(1000, 100);
    safe.model.cells[4 * B::kRows + 1] = {kDragon, true};
    safe.model.cells[4 * B::kRows + 2] = {kDragon, true};
    safe.skills[0] = {true, 200, 1000};
    EXPECT_EQ(decide("lookahead", safe).skill, -1) << "gold is not spent on a game that goes on anyway";
}

TEST_F(PolicyTest, GreedyRanksTheScoreBeforeTheGold) {
    constexpr int kCastle = 0, kGold = 4;
    // Up or down joins two gold tiles (gold, no score); left or right joins two castles (score, no gold).
    Policy::Situation s = position(1000, 100);
    for (int row : {0, 2}) s.model.cells[0 * B::kRows + row] = {kGold, true};
    for (int col : {2, 4}) s.model.cells[col * B::kRows + 3] = {kCastle, true};
    struct Outcome {
        B::Straight d;
        BoardModel::Turn turn;
    };
    std::vector<Outcome> outcomes;
    for (B::Straight d : {B::Left, B::Right, B::Up, B::Down}) {
        BoardModel copy = s.model;
        BoardModel::Turn turn;
        if (copy.swipe(d, &turn)) outcomes.push_back({d, turn});
    }
    auto most = [&](auto key) {
        return std::max_element(outcomes.begin(), outcomes.end(),
                                [&](const Outcome& a, const Outcome& b) { return key(a) < key(b); })
            ->d;
    };
    const B::Straight richest = most([](const Outcome& o) { return o.turn.gold; });
    const B::Straight best = most([](const Outcome& o) { return o.turn.score; });
    ASSERT_NE(richest, best) << "the position sets gold against score";
    ASSERT_GT(
        std::find_if(outcomes.begin(), outcomes.end(), [&](const Outcome& o) { return o.d == richest; })->turn.gold, 0);
    EXPECT_EQ(decide("greedy", s).direction, best);
}

TEST_F(PolicyTest, TheRandomPlayerOnlyPicksSwipesThatMove) {
    Policy::Situation s = position(100, 100);
    // Left and Down move nothing: the tile already sits in the bottom-left corner.
    s.model.cells[0] = {kDragon, true};
    auto policy = Policy::create("random", 3);
    for (int i = 0; i < 20; ++i) {
        const B::Straight d = policy->decide(s).direction;
        EXPECT_TRUE(d == B::Right || d == B::Up) << d;
    }
}

}  // namespace
