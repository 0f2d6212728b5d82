// The autoplay's copy of the board adds a turn up as the board does, stopping at the int range.
#include <gtest/gtest.h>

#include <climits>

#include "BoardModel.h"
#include "HeadlessGame.h"

namespace {

using B = BRKBackend;

constexpr int kDragon = 1, kDoubleAxe = 6;

TEST(BoardModelTest, TwoDoubleAxesOnTheStrongestDragonStopAtTheIntRange) {
    HeadlessGame game;  // the level curve comes from the built configuration
    std::string error;
    ASSERT_TRUE(game.start(BRK_ASSETS_DIR, "", &error)) << error;
    BoardModel model;
    model.numbers[BRKCharacter::Castle] = 100;
    model.numbers[BRKCharacter::Dragon] = INT_MAX;
    for (int row : {0, 1}) {
        model.cells[0 * B::kRows + row] = {kDragon, true};
        model.cells[1 * B::kRows + row] = {kDoubleAxe, true};
    }
    BoardModel::Turn turn;
    ASSERT_TRUE(model.swipe(B::Left, &turn));
    EXPECT_EQ(turn.score, INT_MAX);
    EXPECT_EQ(model.numbers[BRKCharacter::Dragon], INT_MAX);
    EXPECT_EQ(model.numbers[BRKCharacter::Human], 0);
    EXPECT_FALSE(turn.castleDown);
}

}  // namespace
