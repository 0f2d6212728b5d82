/*
 * Plays 200 random turns, restarting whenever a game ends, and checks after each turn that the
 * counters are in range and the grid agrees with the tile nodes. It also relies on the board's own
 * promise: while the status is Playing, at least one direction must move something.
 */
#include <gtest/gtest.h>

#include "BoardFixture.h"

namespace boardtest {
namespace {

class RandomPlayTest : public BoardTest {
protected:
    // A fixed seed makes a failing run repeatable.
    long seed() const override { return 20261222; }

    ::testing::AssertionResult invariants() const {
        // Returns the first broken rule as a message; the grid comparison comes last.
        for (int t = 0; t < BRKCharacter::kTypes; ++t)
            if (board->getCharacter(t)->getNumber() < 0)
                return ::testing::AssertionFailure() << "character " << t << " below 0";
        if (board->getScore() < 0 || board->getGoldShown() < 0 || board->getLevel() < 1)
            return ::testing::AssertionFailure() << "score, gold or level out of range";
        return gridMatchesTiles();
    }
};

TEST_F(RandomPlayTest, TwoHundredRandomTurnsKeepTheBoardConsistent) {
    const BRKBackend::Straight directions[] = {BRKBackend::Up, BRKBackend::Down, BRKBackend::Left, BRKBackend::Right};
    int turns = 0, games = 1, joins = 0;
    while (turns < 200) {
        ASSERT_EQ(board->getStatus(), BRKBackend::Playing);
        // A legal turn: a direction that moves something.
        const int first = static_cast<int>(lrand48() % 4);
        // Starts at a random direction and tries the others in turn until one changes the status.
        // With first = 3 the order is Right, Up, Down, Left.
        for (int k = 0; k < 4 && board->getStatus() == BRKBackend::Playing; ++k)
            board->doMove(directions[(first + k) % 4]);
        ASSERT_EQ(board->getStatus(), BRKBackend::Resolving) << "isLife promised a move at turn " << turns;
        // Counted before finishTurn, while the joins of this move are still listed.
        joins += static_cast<int>(board->getJoins().size());
        finishTurn();
        ++turns;
        ASSERT_TRUE(board->getStatus() == BRKBackend::Playing || board->getStatus() == BRKBackend::Ended);
        ASSERT_TRUE(invariants()) << "after turn " << turns;
        if (board->getStatus() == BRKBackend::Ended) {
            // Gives the game-over report time to arrive before it is counted.
            stepSeconds(4.2f);
            ASSERT_EQ(gameOvers.size(), static_cast<size_t>(games));
            board->start(false);
            step();
            ++games;
            ASSERT_TRUE(invariants()) << "after a restart";
        }
    }
    EXPECT_GT(joins, 50) << "the play exercised joins";
    RecordProperty("games", games);
}

}  // namespace
}  // namespace boardtest
