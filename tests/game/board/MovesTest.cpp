/*
 * Checks the rules of a single turn on a board of five columns and four rows. Most tests start
 * from an emptied board, place chosen tiles, make a move or swipe, and read back the joins, the
 * grid, the status and the sounds. Later tests cover which tile comes next, where it spawns, when
 * no move is left, and how a new game is laid out. Several depend on shared configuration or on
 * the board's random stream, so they restore the first and copy the second.
 */
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "board/BRKRandom.h"
#include "data/Obj.h"
#include "widgets/NvLabelImage.h"

namespace boardtest {
namespace {

using B = BRKBlock;

class MovesTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        emptyBoard();
        step();
        // Reading the sounds also clears them, so this drops whatever setup played and lets each
        // test compare the complete list.
        sounds();
    }
};

TEST_F(MovesTest, DragonGapDragonJoinsIntoTheLeftCellWithTheFartherDragonAsMain) {
    BRKBlock* first = put(B::Dragon, 0, 0);
    BRKBlock* second = put(B::Dragon, 2, 0);
    board->doMove(BRKBackend::Left);

    ASSERT_EQ(board->getJoins().size(), 1u);
    const BRKBackend::Join& join = board->getJoins()[0];
    // The scan starts at the edge moved to, so column 0 is met first and column 2 last. The last
    // main tile met becomes the join's main tile, yet it lands in the cell where the run began.
    EXPECT_EQ(join.main.get(), second);
    ASSERT_EQ(join.absorbed.size(), 1u);
    EXPECT_EQ(join.absorbed[0].get(), first);
    EXPECT_EQ(board->getTile(0, 0), second);
    EXPECT_EQ(board->getTile(2, 0), nullptr);
    // The absorbed tile has left the grid, but it keeps its column.
    EXPECT_EQ(first->getCol(), 0);
    EXPECT_EQ(sounds(), std::vector<std::string>{"match.ogg"});
    EXPECT_EQ(board->getStatus(), BRKBackend::Resolving);
}

// The axe is an item of the dragon's group, so columns 0 to 2 form one run that lands on column 0.
// The humans at 3 and 4 form the next run, which lands on column 1, the first cell after it.
TEST_F(MovesTest, ARunTakesEveryTileOfOneGroupAndTheNextGroupJoinsBesideIt) {
    BRKBlock* dragon0 = put(B::Dragon, 0, 1);
    BRKBlock* axe = put(B::Axe, 1, 1);
    BRKBlock* dragon2 = put(B::Dragon, 2, 1);
    BRKBlock* human3 = put(B::Human, 3, 1);
    BRKBlock* human4 = put(B::Human, 4, 1);
    board->doMove(BRKBackend::Left);

    ASSERT_EQ(board->getJoins().size(), 2u);
    const BRKBackend::Join& dragons = board->getJoins()[0];
    EXPECT_EQ(dragons.main.get(), dragon2);
    ASSERT_EQ(dragons.absorbed.size(), 2u);
    EXPECT_EQ(dragons.absorbed[0].get(), dragon0);
    EXPECT_EQ(dragons.absorbed[1].get(), axe);
    const BRKBackend::Join& humans = board->getJoins()[1];
    EXPECT_EQ(humans.main.get(), human4);
    EXPECT_EQ(humans.absorbed[0].get(), human3);
    EXPECT_EQ(board->getTile(0, 1), dragon2);
    EXPECT_EQ(board->getTile(1, 1), human4);
    for (int col = 2; col < 5; ++col) EXPECT_EQ(board->getTile(col, 1), nullptr);
}

// A join needs a main tile in the run. Axe and double axe are both items of the dragon's group, so
// they only close up to columns 0 and 1.
TEST_F(MovesTest, TwoItemsOfOneGroupSlideWithoutJoining) {
    BRKBlock* a = put(B::Axe, 2, 3);
    BRKBlock* b = put(B::DoubleAxe, 3, 3);
    board->doMove(BRKBackend::Left);
    EXPECT_TRUE(board->getJoins().empty());
    EXPECT_EQ(board->getTile(0, 3), a);
    EXPECT_EQ(board->getTile(1, 3), b);
    EXPECT_EQ(sounds(), std::vector<std::string>{"slide.ogg"});
    EXPECT_EQ(board->getStatus(), BRKBackend::Resolving) << "a slide is a move";
}

TEST_F(MovesTest, LockedTilesStartARunAtTheirOwnCell) {
    // The stone is locked by the configuration's "movable" table.
    BRKBlock* stone = put(B::Stone, 2, 0);
    // The rest of the test relies on the configuration locking this kind, so a changed table stops
    // it here and not in a confusing later check.
    ASSERT_FALSE(stone->canMove());
    BRKBlock* catapult = put(B::Catapult, 4, 0);
    // A locked main tile and a movable item of its group.
    BRKBlock* lockedMain = put(B::Catapult, 2, 2, true);
    BRKBlock* item = put(B::Stone, 4, 2);
    item->setMovable(true);
    board->doMove(BRKBackend::Left);

    // In row 0 the locked stone is an item, so the catapult is the main tile and travels to column
    // 2. In row 2 the locked catapult is the only main tile, so it stays main and absorbs the
    // stone that slides to it. The join is in the locked tile's cell both times.
    ASSERT_EQ(board->getJoins().size(), 2u);
    EXPECT_EQ(board->getJoins()[0].main.get(), catapult);
    EXPECT_EQ(board->getJoins()[0].absorbed[0].get(), stone);
    EXPECT_EQ(board->getTile(2, 0), catapult);
    EXPECT_EQ(board->getJoins()[1].main.get(), lockedMain);
    EXPECT_EQ(board->getJoins()[1].absorbed[0].get(), item);
    EXPECT_EQ(board->getTile(2, 2), lockedMain);
    EXPECT_EQ(board->getTile(4, 2), nullptr);
}

TEST_F(MovesTest, ATileOfAnotherGroupStopsNextToALockedTile) {
    BRKBlock* tower = put(B::Tower, 2, 1);
    ASSERT_FALSE(tower->canMove());
    BRKBlock* dragon = put(B::Dragon, 4, 1);
    BRKBlock* human = put(B::Human, 0, 1);
    // The locked tower splits the row: the dragon can slide only from column 4 to 3, and the gap
    // at column 1 stays open because nothing may pass the tower to fill it.
    board->doMove(BRKBackend::Left);
    EXPECT_TRUE(board->getJoins().empty());
    EXPECT_EQ(board->getTile(0, 1), human);
    EXPECT_EQ(board->getTile(2, 1), tower);
    EXPECT_EQ(board->getTile(3, 1), dragon);
    EXPECT_TRUE(gridMatchesTiles());
}

TEST_F(MovesTest, VerticalMovesScanColumnsFromTheEdgeTheyMoveTo) {
    BRKBlock* low = put(B::Gold, 1, 0);
    put(B::Gold, 1, 2);
    BRKBlock* castle = put(B::Castle, 3, 1);
    // Up leads to row 3, so the scan goes from row 3 down to row 0 and meets the gold at row 2
    // before the one at row 0.
    board->doMove(BRKBackend::Up);
    ASSERT_EQ(board->getJoins().size(), 1u);
    EXPECT_EQ(board->getJoins()[0].main.get(), low) << "scanning from the top, the lower gold comes last";
    EXPECT_EQ(board->getTile(1, 3), low);
    EXPECT_EQ(board->getTile(3, 3), castle);
    // Absorbed tiles are still in the container until the turn resolves, so the grid and the
    // container are compared only afterwards.
    finishTurn();
    EXPECT_TRUE(gridMatchesTiles()) << "absorbed tiles leave with the turn";
}

TEST_F(MovesTest, ASwipeThatMovesNothingPlaysSlideAndTakesNoTurn) {
    put(B::Castle, 0, 0);
    put(B::Dragon, 1, 0);
    // A turn that counted would spawn a tile, so an unchanged number of children a second later
    // shows that none was taken.
    const size_t tiles = board->getTileContainer()->getChildrenCount();
    board->doMove(BRKBackend::Left);
    EXPECT_EQ(sounds(), std::vector<std::string>{"slide.ogg"});
    EXPECT_EQ(board->getStatus(), BRKBackend::Playing);
    stepSeconds(1.f);
    EXPECT_EQ(board->getTileContainer()->getChildrenCount(), tiles) << "no turn, so no spawn";
}

TEST_F(MovesTest, SwipesBecomeOneDirectionPastTheThresholdWithDiagonalsVertical) {
    struct Case {
        eng::Vec2 delta;
        int col, row;  // where a tile from (2, 1) ends
    };
    // The threshold is 50 on either axis and reaching it is enough, as {50, 0} shows. When both
    // axes are equal the vertical one wins, so {60, 60} moves the tile up from row 1 to row 3, and
    // {-50, -50} moves it down to row 0.
    const Case cases[] = {
        {{80, 10}, 4, 1},   {{-80, 30}, 0, 1}, {{10, -70}, 2, 0}, {{60, 60}, 2, 3},
        {{-60, -60}, 2, 0}, {{50, 0}, 4, 1},   {{0, 50}, 2, 3},   {{-50, -50}, 2, 0},
    };
    for (const Case& c : cases) {
        emptyBoard();
        BRKBlock* tile = put(B::Castle, 2, 1);
        // Waiting longer than the tenth of a second required between swipes keeps one case from
        // blocking the next.
        stepSeconds(0.2f);
        swipe({320, 300}, c.delta);
        EXPECT_EQ(board->getTile(c.col, c.row), tile) << c.delta.x << "," << c.delta.y;
        finishTurn();
    }
    emptyBoard();
    BRKBlock* tile = put(B::Castle, 2, 1);
    stepSeconds(0.2f);
    sounds();
    swipe({320, 300}, {49, -49});
    EXPECT_EQ(board->getTile(2, 1), tile) << "below the threshold on both axes";
    EXPECT_EQ(board->getStatus(), BRKBackend::Playing);
    EXPECT_TRUE(sounds().empty());
}

// At 524288 seconds, which is 2 to the 19th, neighbouring float values are 0.0625 seconds apart.
// Adding a sixtieth of a second, about 0.017, rounds back to the same value, so the interval
// between swipes would never seem to pass.
TEST_F(MovesTest, ASecondSwipeWithinATenthOfASecondIsIgnored) {
    // Also after 146 hours of game time, where a frame no longer moved a float clock and every swipe was refused.
    entry::_currentTime = 524288.;
    BRKBlock* tile = put(B::Castle, 0, 0);
    stepSeconds(0.5f);
    swipe({320, 300}, {-80, 0}, 1);  // accepted, moves nothing
    EXPECT_EQ(sounds(), std::vector<std::string>{"slide.ogg"});
    // The first swipe moved nothing and left the board Playing, so only the interval can refuse
    // this one. An accepted swipe starts the interval even when it takes no turn.
    swipe({320, 300}, {80, 0}, 1);
    EXPECT_EQ(board->getTile(0, 0), tile) << "too soon after the last swipe";
    EXPECT_TRUE(sounds().empty());
    stepSeconds(0.1f);
    swipe({320, 300}, {80, 0}, 1);
    EXPECT_EQ(board->getTile(4, 0), tile);
}

TEST_F(MovesTest, OnlyPlayingAndTheTutorialsDirectionsAcceptSwipes) {
    BRKBlock* tile = put(B::Castle, 2, 0);
    board->setTutorial(true, BRKBackend::Right);
    // During a tutorial a wrong direction is dropped before any move is tried, which is why not
    // even the slide sound of a fruitless swipe is heard.
    board->doMove(BRKBackend::Left);
    EXPECT_EQ(board->getTile(2, 0), tile);
    EXPECT_TRUE(sounds().empty()) << "ignored entirely";
    board->setTutorial(false, 0);

    // The status is set by hand, so no move is under way and the refusal can come only from the
    // status itself.
    board->setStatus(BRKBackend::Resolving);
    stepSeconds(0.2f);
    swipe({320, 300}, {-80, 0});
    EXPECT_EQ(board->getTile(2, 0), tile);
    board->setStatus(BRKBackend::Playing);
}

TEST_F(MovesTest, MovedTilesAnimateToTheirCellInOneMoveTime) {
    BRKBlock* tile = put(B::Human, 4, 2);
    board->doMove(BRKBackend::Left);
    EXPECT_NE(tile->getActionByTag(BRKBackend::kMoveTag), nullptr);
    step(6);
    EXPECT_EQ(tile->getPosition(), board->getLocation(0, 2));
    // Cells are 90 apart and the board is centred on the origin: x is (col - 2) * 90, so column 0
    // gives -180, and y is (row - 1.5) * 90, so row 3 gives 135. Fractional columns are accepted,
    // and -0.5 gives -225, the board's left edge.
    EXPECT_FLOAT_EQ(board->getLocation(0, 0).x, -180.f);
    EXPECT_FLOAT_EQ(board->getLocation(4, 3).y, 135.f);
    EXPECT_FLOAT_EQ(board->getLocation(-0.5f, 0).x, -225.f);
}

// A touchable node that takes every touch and counts the moves it hears.
class Catcher : public eng::Node, public NvTouch {
public:
    // autorelease gives up the creator's reference, so the node must be added to a parent that
    // keeps it for as long as the test reads it.
    static Catcher* create() {
        auto* catcher = new Catcher();
        catcher->init();
        catcher->autorelease();
        return catcher;
    }
    // Returning true claims the touch, so the moves that follow come here and not to the board.
    bool onTouchBegan(eng::Touch*) override { return true; }
    void onTouchMoved(eng::Touch*) override { ++moves; }
    void onTouchEnded(eng::Touch*) override {}
    void onTouchCancelled(eng::Touch*) override {}
    int moves = 0;
};

TEST_F(MovesTest, ATouchThatAButtonOnALayerTakesIsNoSwipe) {
    BRKBlock* tile = put(B::Castle, 2, 0);
    Catcher* button = Catcher::create();
    board->getHudLayer()->addChild(button);
    stepSeconds(0.2f);
    swipe({320, 300}, {-80, 0});
    EXPECT_GT(button->moves, 0);
    EXPECT_EQ(board->getTile(2, 0), tile);
    // The button is still on the layer; turning the layer off is enough to keep touches from
    // everything on it.
    board->getHudLayer()->setEnable(false);
    swipe({320, 300}, {-80, 0});
    EXPECT_EQ(board->getTile(0, 0), tile) << "with the layer's touches off, the swipe reaches the board";
}

// --- next tile, spawning, moves left, first appearance -----------------------------------------------------

class AppearTable {
public:
    // Swaps the shared "appear" entry for a small table while this object lives. The old entry is
    // saved in an object of its own before add replaces it, and the destructor puts it back, so a
    // failed check that leaves the scope early still restores the configuration.
    explicit AppearTable(int segment, std::vector<std::vector<int>> rows) {
        Obj* config = ConfigManager::getInstance();
        _saved = new Obj(config->at("appear"));
        Obj* appear = Obj::create(Obj::Map);
        appear->add("segment", segment);
        Obj* data = Obj::create(Obj::Array);
        for (auto& row : rows) {
            Obj* line = Obj::create(Obj::Array);
            for (int v : row) line->add(v);
            data->add(line);
        }
        appear->add("data", data);
        config->add("appear", appear);
    }
    ~AppearTable() {
        // The saved entry is handed to the configuration before this object's own reference is
        // released; the other order could destroy it first.
        ConfigManager::getInstance()->add("appear", _saved);
        _saved->release();
    }

private:
    Obj* _saved;
};

TEST_F(MovesTest, NextTileRowsFollowTheLevelAndTheTowerTakesTheRemainder) {
    {
        // The row is the level divided by the segment: level 1 gives row 1, all dragons. Higher
        // levels run past the two rows and stay on the last one.
        AppearTable table(1, {{100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
        EXPECT_EQ(board->getNextID(), B::Dragon) << "level 1 / segment 1 is row 1";
        raiseLevel(4);
        EXPECT_EQ(board->getNextID(), B::Dragon) << "past the table: the last row";
    }
    {
        // A segment of 0 cannot be a divisor, so it means that the level is ignored.
        AppearTable table(0, {{100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
        EXPECT_EQ(board->getNextID(), B::Castle) << "segment 0 keeps the first row";
    }
    {
        AppearTable table(0, {{0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0}});
        // A draw of 0 stops at the first kind.
        int castle = 0, gold = 0, tower = 0;
        // Gold has a weight of 20 in 100, about 80 of the 400 draws, and the remaining 80 in 100
        // go almost wholly to towers, about 320. The limits below are wide enough to allow for
        // chance.
        for (int i = 0; i < 400; ++i) {
            B::ID id = board->getNextID();
            castle += id == B::Castle;
            gold += id == B::Gold;
            tower += id == B::Tower;
        }
        EXPECT_EQ(castle + gold + tower, 400);
        EXPECT_LT(castle, 20);
        EXPECT_GT(tower, 260) << "the draws the row leaves over are towers";
        EXPECT_GT(gold, 40);
    }
}

TEST_F(MovesTest, SpawningFillsTheFirstFreeCellFromRandomOffsetsWithThePreview) {
    for (int row = 0; row < 4; ++row) put(B::Castle, 3, row);
    put(B::Castle, 4, 1);
    const int preview = board->getNext()->getTag();
    // This is a copy, so drawing from it foretells the board's next two numbers without using them
    // up.
    BRKRandom stream = board->getRandom();
    const long r1 = stream.next(), r2 = stream.next();
    // The expected cell: columns from r1, rows from r2, skipping occupied cells.
    int expectCol = -1, expectRow = -1;
    for (int i = 0; i < 5 && expectCol < 0; ++i)
        for (int j = 0; j < 4; ++j) {
            // With r1 equal to 7 the columns are tried in the order 2, 3, 4, 0, 1. Column 3 is
            // full and is passed over whole, and in column 4 only row 1 is skipped.
            int c = (i + r1) % 5, r = (j + r2) % 4;
            if (!board->getTile(c, r)) {
                expectCol = c;
                expectRow = r;
                // This leaves only the row loop; the column loop stops through its own test on
                // expectCol.
                break;
            }
        }
    BRKBlock* tile = board->spawnTile();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(board->getTile(expectCol, expectRow), tile);
    EXPECT_EQ(static_cast<int>(tile->getBRKID()), preview);
    EXPECT_FLOAT_EQ(tile->getScale(), 0.5f);
    step(6);
    EXPECT_FLOAT_EQ(tile->getScale(), 1.f);
    EXPECT_EQ(tile->getNumber(), tile->isMain() ? 1 : 0);
}

TEST_F(MovesTest, SpawningScansDownTheStartingColumnBeforeMovingToTheNext) {
    BRKRandom stream = board->getRandom();
    // The declarations are evaluated from left to right, so the first number drawn is the column
    // and the second the row, as in spawnTile.
    const int col = static_cast<int>(stream.next() % 5), row = static_cast<int>(stream.next() % 4);
    // The starting cell is taken; the cell beside it is free, so only the scan order decides.
    put(B::Castle, col, row);
    BRKBlock* tile = board->spawnTile();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(board->getTile(col, (row + 1) % 4), tile) << "the next row of the same column";
    EXPECT_EQ(board->getTile((col + 1) % 5, row), nullptr);
}

TEST_F(MovesTest, AFullBoardSpawnsNothingAndIsLifeDecides) {
    // Alternating groups: no neighbours join.
    for (int col = 0; col < 5; ++col)
        for (int row = 0; row < 4; ++row) put((col + row) % 2 ? B::Dragon : B::Castle, col, row);
    // Nothing is free to spawn into, and although these tiles can move, no neighbours match, so
    // the game has no move left.
    EXPECT_EQ(board->spawnTile(), nullptr);
    EXPECT_FALSE(board->isLife());
    board->removeItem(board->getTile(2, 2));
    board->clearTiles();
    EXPECT_TRUE(board->isLife()) << "an empty board";
}

TEST_F(MovesTest, IsLifeNeedsAMovableTileBesideAGapOrAJoinablePair) {
    struct Cell {
        int col, row;
        int kind;  // -1: empty
        bool locked;
    };
    struct Case {
        const char* what;
        std::vector<Cell> cells;
        bool life;
    };
    // Cells that a case does not list hold a locked castle or catapult in a checkerboard, where no
    // neighbours can join. Kinds 5 and 6 are both items of the group whose main tile is kind 1.
    // The last case has life although both its tiles are locked, since a pair that can join counts
    // as a move.
    const Case cases[] = {
        {"a locked checkerboard", {}, false},
        {"a movable tile next to a gap", {{3, 2, -1, false}, {2, 2, 2, false}}, true},
        {"locked tiles next to a gap", {{3, 2, -1, false}}, false},
        {"two items of one group", {{1, 1, 5, true}, {2, 1, 6, true}}, false},
        {"an item beside a main tile of its group", {{1, 1, 5, true}, {2, 1, 1, true}}, true},
    };
    for (const Case& c : cases) {
        board->clearTiles();
        for (int col = 0; col < 5; ++col)
            for (int row = 0; row < 4; ++row) {
                auto it = std::find_if(c.cells.begin(), c.cells.end(),
                                       [&](const Cell& cell) { return cell.col == col && cell.row == row; });
                if (it == c.cells.end())
                    put((col + row) % 2 ? B::Castle : B::Catapult, col, row, true);
                else if (it->kind >= 0)
                    put(B::idOfKind(it->kind), col, row, it->locked);
            }
        EXPECT_EQ(board->isLife(), c.life) << c.what;
    }
}

TEST_F(MovesTest, EachKindIsNewExactlyOnceAndTheMaskIsStored) {
    // Asking also marks the kind as seen, so the first call answers false and the second true.
    for (int kind = 0; kind < B::kKinds; ++kind) {
        EXPECT_FALSE(board->isTileShowed(B::idOfKind(kind))) << kind;
        EXPECT_TRUE(board->isTileShowed(B::idOfKind(kind))) << kind;
    }
    // Twelve kinds set bits 0 to 11, which makes 0xFFF.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("existed", 0), 0xFFF);
    // A new board reads the mask back.
    BRKBackend* again = BRKBackend::create();
    EXPECT_EQ(again->getExisted(), 0xFFFu);
    EXPECT_TRUE(again->isTileShowed(B::Tower));
}

TEST_F(MovesTest, ANewGameLaysTheConfiguredStartingTilesAndAPreview) {
    board->start(false);
    EXPECT_EQ(board->getTileContainer()->getChildrenCount(), 6u) << "\"block\" starting tiles";
    EXPECT_TRUE(gridMatchesTiles());
    const int preview = board->getNext()->getTag();
    EXPECT_EQ(B::getIcon(preview).empty(), false) << "a tile identifier";
    Obj* initial = progress()->at("config")->at("initNumber");
    for (int type = 0; type < BRKCharacter::kTypes; ++type)
        EXPECT_EQ(board->getCharacter(type)->getNumber(), BRKBackend::scaleScore(initial->getInt(type)))
            << "initial numbers, scaled";
    EXPECT_EQ(board->getLevel(), 1);
    EXPECT_EQ(board->getScore(), 0);
    EXPECT_EQ(board->getStatus(), BRKBackend::Playing);

    // More starting tiles than cells fill the board instead of searching for ever.
    Obj* config = ConfigManager::getInstance()->at("config");
    const int blocks = config->getInt("block", 0);
    config->add("block", 25);
    board->start(false);
    // The configuration is shared, so the old count goes back before any check can fail. The board
    // has 5 * 4 = 20 cells, so 25 requested tiles end as 20.
    config->add("block", blocks);
    EXPECT_EQ(board->getTileContainer()->getChildrenCount(), 20u);
    EXPECT_TRUE(gridMatchesTiles());
}

TEST_F(MovesTest, AddItemOnAnOccupiedCellRemovesTheOccupantAndFails) {
    BRKBlock* first = put(B::Castle, 1, 1);
    // A failed add is not harmless: the old tile is removed and the new one is not placed, so the
    // cell ends up empty.
    EXPECT_EQ(board->addItem(B::Dragon, 1, 1), nullptr);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(board->getTile(1, 1), nullptr);
    EXPECT_TRUE(gridMatchesTiles());
}

TEST_F(MovesTest, TilesShowTheirKindNumberAndLock) {
    BRKBlock* castle = put(B::Castle, 0, 0);
    EXPECT_EQ(castle->getNumber(), 1) << "main tiles show the level";
    EXPECT_EQ(castle->getLabel()->getString(), "1");
    BRKBlock* axe = put(B::Axe, 1, 0);
    EXPECT_EQ(axe->getLabel()->getString(), "") << "0 shows nothing";
    EXPECT_EQ(axe->getLock(), nullptr);
    BRKBlock* tower = put(B::Tower, 2, 0);
    // A tile that was never locked has no lock node at all, whereas unlocking one only hides the
    // node. Code that reads the lock has to allow for null.
    ASSERT_NE(tower->getLock(), nullptr);
    EXPECT_TRUE(tower->getLock()->isVisible());
    tower->setMovable(true);
    EXPECT_FALSE(tower->getLock()->isVisible());
    EXPECT_EQ(B::getIcon(B::DoubleAxe), "doubleaxe.png");
    EXPECT_EQ(B::getColor(7), entry::color(0x26BEE4));
    // A tile never joins itself, while a locked tile of the same group can still be joined.
    EXPECT_FALSE(castle->canJoin(castle));
    EXPECT_TRUE(castle->canJoin(tower));
    EXPECT_EQ(axe->getIndex(), 5);
    EXPECT_EQ(axe->getBRKColor(), 1);
    EXPECT_FALSE(axe->isMain());
}

}  // namespace
}  // namespace boardtest
