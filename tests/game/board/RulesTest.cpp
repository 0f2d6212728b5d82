/*
 * Checks the rule functions of BRKRules on bare tile kinds, with no screen or board behind them.
 * Lines are slid, joins valued and grids searched for a move, mostly from tables whose expected
 * results are written out by hand. Amounts are also pushed to the ends of the int range, where
 * they must stop instead of wrapping round.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "board/BRKRules.h"

namespace {

constexpr int N = BRKRules::kNone;
// BRKRules receives these as plain ints, so the order here must match its own numbering of the
// kinds.
enum Kind { Castle, Dragon, Human, Catapult, Gold, Axe, DoubleAxe, Knight, King, Stone, Crystal, Tower };

// Tiles slide towards index 0. `to` gives the landing cell of the tile at each index, `mainOf` the
// index of the main tile that takes it in, and `joins` the indices of those main tiles; the
// indices in the last two are positions before the slide.
struct SlideCase {
    const char* name;
    std::vector<BRKRules::Tile> line;
    std::vector<int> to;
    std::vector<int> mainOf;
    std::vector<int> joins;
    bool moved;
};

// The main tile nearest the far end takes the run, even if an item lies beyond it: in Castle,
// Castle, Tower, Dragon the castle at 1 takes in both 0 and 2, the join lands in cell 0, and the
// dragon closes up to cell 1.
TEST(RulesTest, SlideLineClosesUpRunsAndJoinsOnTheLastMainTile) {
    const BRKRules::Tile locked{Human, false};
    const SlideCase cases[] = {
        {"gap closes", {{}, {Dragon}, {}, {Human}}, {N, 0, N, 1}, {N, N, N, N}, {}, true},
        {"two groups side by side stay", {{Dragon}, {Human}, {}, {}}, {0, 1, N, N}, {N, N, N, N}, {}, false},
        {"two mains join on the farther", {{Castle}, {}, {Castle}, {}}, {0, N, 0, N}, {2, N, N, N}, {2}, true},
        {"an item joins its main", {{Axe}, {Dragon}, {}, {}}, {0, 0, N, N}, {1, N, N, N}, {1}, true},
        {"items without a main only close up", {{Axe}, {DoubleAxe}, {}, {Stone}}, {0, 1, N, 2}, {N, N, N, N}, {}, true},
        {"a locked tile stays and takes the run behind it",
         {{Dragon}, {}, locked, {}, {Human}},
         {0, N, 2, N, 2},
         {N, N, 4, N, N},
         {4},
         true},
        {"a locked tile alone does not move", {{}, locked, {}, {}}, {N, 1, N, N}, {N, N, N, N}, {}, false},
        {"three tiles make one join", {{Castle}, {Castle}, {Tower}, {Dragon}}, {0, 0, 0, 1}, {1, N, 1, N}, {1}, true},
        {"joins in two runs",
         {{Dragon}, {Dragon}, {Gold}, {Crystal}, {Gold}},
         {0, 0, 1, 1, 1},
         {1, N, 4, 4, N},
         {1, 4},
         true},
    };
    for (const SlideCase& c : cases) {
        const int length = static_cast<int>(c.line.size());
        const BRKRules::Slide slide = BRKRules::slideLine(c.line.data(), length);
        // The result's arrays are read up to the line's length, and its joins up to joinCount.
        EXPECT_EQ(std::vector<int>(slide.to, slide.to + length), c.to) << c.name;
        EXPECT_EQ(std::vector<int>(slide.mainOf, slide.mainOf + length), c.mainOf) << c.name;
        EXPECT_EQ(std::vector<int>(slide.joins, slide.joins + slide.joinCount), c.joins) << c.name;
        EXPECT_EQ(slide.moved, c.moved) << c.name;
    }
}

TEST(RulesTest, JoinValuesFollowTheItemTakenIn) {
    struct Case {
        const char* name;
        int main;
        std::vector<int> absorbed;
        int level, dragon;
        BRKRules::Join expected;
    };
    // A plain join is worth ten times the level, so level 3 gives 30. The double axe adds 95 / 10
    // = 9 to level 1, and 10 scales to 100; the tower adds 5 times 4 to level 4, and 24 scales to
    // 240. Taking in two tiles makes a big join, worth 0 and without a line clear.
    const Case cases[] = {
        {"main with main", Castle, {Castle}, 3, 0, {30, false, N}},
        {"axe doubles", Dragon, {Axe}, 2, 0, {40, false, N}},
        {"stone doubles", Catapult, {Stone}, 1, 0, {20, false, N}},
        {"double axe adds a tenth of the dragon", Dragon, {DoubleAxe}, 1, 95, {100, false, N}},
        {"tower adds five levels", Castle, {Tower}, 4, 0, {240, false, N}},
        {"gold is not scaled", Gold, {Crystal}, 2, 0, {1002, false, N}},
        {"knight clears lines", Human, {Knight}, 1, 0, {10, false, Knight}},
        {"king clears lines", Human, {King}, 2, 0, {20, false, King}},
        {"three tiles are worth nothing", Castle, {Castle, Tower}, 5, 0, {0, true, N}},
        {"no item effect in a big join", Human, {Knight, Human}, 1, 0, {0, true, N}},
        {"a double axe on the strongest dragon stops at the top", Dragon, {DoubleAxe}, 3, INT_MAX, {INT_MAX, false, N}},
        {"a tower at a huge level stops at the top", Castle, {Tower}, INT_MAX / 2, 0, {INT_MAX, false, N}},
        {"gold at a huge level stops at the top", Gold, {Crystal}, INT_MAX, 0, {INT_MAX, false, N}},
    };
    for (const Case& c : cases) {
        const BRKRules::Join join =
            BRKRules::joinOf(c.main, c.absorbed.data(), static_cast<int>(c.absorbed.size()), c.level, c.dragon);
        EXPECT_EQ(join.value, c.expected.value) << c.name;
        EXPECT_EQ(join.big, c.expected.big) << c.name;
        EXPECT_EQ(join.lineClear, c.expected.lineClear) << c.name;
    }
}

TEST(RulesTest, ScaledCountsAndSkillAmountsStopAtTheIntRange) {
    EXPECT_EQ(BRKRules::scaleScore(30), 300);
    // 214748365 times ten is 2147483650, just 3 above INT_MAX, so this is the first input that has
    // to be capped.
    EXPECT_EQ(BRKRules::scaleScore(INT_MAX / 10 + 1), INT_MAX);
    EXPECT_EQ(BRKRules::scaleScore(INT_MIN / 10 - 1), INT_MIN);
    // 3 times 2.5 is cut to 7 before the scaling, hence 70 and not 75.
    EXPECT_EQ(BRKRules::skillAmount(3, 2.5f), 70);
    EXPECT_EQ(BRKRules::skillAmount(INT_MAX, 1000.f), INT_MAX);
    EXPECT_EQ(BRKRules::towerBonus(INT_MAX), INT_MAX);
}

TEST(RulesTest, LineClearsTakeCatapultsAndAKingTakesDragonsToo) {
    EXPECT_TRUE(BRKRules::lineClearTakes(Knight, Catapult));
    EXPECT_FALSE(BRKRules::lineClearTakes(Knight, Dragon));
    EXPECT_TRUE(BRKRules::lineClearTakes(King, Catapult));
    EXPECT_TRUE(BRKRules::lineClearTakes(King, Dragon));
    EXPECT_FALSE(BRKRules::lineClearTakes(King, Castle));
    EXPECT_FALSE(BRKRules::lineClearTakes(King, Stone));
    EXPECT_FALSE(BRKRules::lineClearTakes(King, N));
}

class HasMoveTest : public ::testing::Test {
protected:
    static constexpr int kCols = 5, kRows = 4;
    // A full grid in which no two neighbours share a colour group.
    void SetUp() override {
        // A step in col changes the kind by 1 and a step in row by 2, modulo 5, so neighbours
        // differ.
        for (int col = 0; col < kCols; ++col)
            for (int row = 0; row < kRows; ++row) at(col, row) = {(col + 2 * row) % 5};
    }
    // Cells are stored column by column, so 1,0 is index 4; hasMove is handed the same array.
    BRKRules::Tile& at(int col, int row) { return cells[col * kRows + row]; }
    bool hasMove() const { return BRKRules::hasMove(cells, kCols, kRows); }
    BRKRules::Tile cells[kCols * kRows];
};

TEST_F(HasMoveTest, AFullGridMovesOnlyWhereAMainTileMeetsItsGroup) {
    EXPECT_FALSE(hasMove());
    at(1, 0) = {Tower};  // beside the castle in 0,0
    EXPECT_TRUE(hasMove());
    // These two replace the castle and the tower, and the tiles next to them are humans and a
    // catapult, so no dragon can take the axes.
    at(0, 0) = {Axe};
    at(1, 0) = {DoubleAxe};  // one group, but no main tile
    EXPECT_FALSE(hasMove());
    at(0, 3) = {Gold};  // on the gold in 0,2, column-wise
    EXPECT_TRUE(hasMove());
}

TEST_F(HasMoveTest, AFreeCellCountsOnlyBesideAMovableTile) {
    // The full grid offers no join, so with its tiles locked just the free cell and its neighbours
    // decide the result.
    for (BRKRules::Tile& tile : cells) tile.movable = false;
    at(2, 1) = {};
    EXPECT_FALSE(hasMove());
    at(2, 2).movable = true;
    EXPECT_TRUE(hasMove());
}

}  // namespace
