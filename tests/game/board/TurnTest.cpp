/*
 * Checks what a swipe does to the board by laying out known tiles, starting the move and reading
 * the result back once the turn has closed. The fixture starts each test from an emptied board, so
 * tiles found later were either put there by the test or spawned by the turn. doMove leaves the
 * board in Resolving, and joins, clears, battle, spawn and loss check then happen as frames are
 * stepped, so a result must be read after enough frames have run. Character numbers, score and
 * stored gold carry over between turns, which is why many checks compare differences.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "BoardFixture.h"
#include "SkeletonProbe.h"
#include "board/BRKEffect.h"
#include "board/BRKProgress.h"
#include "eng/scene/SpriteFrameCache.h"
#include "widgets/NvLabelImage.h"
#include "widgets/NvSprite.h"

namespace boardtest {
namespace {

using B = BRKBlock;
using C = BRKCharacter;

// Gives false for a null node, a node that is not a sprite, or a frame name missing from the
// cache, so it can be handed any child of the board layer.
bool shows(eng::Node* node, const std::string& frame) {
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    eng::SpriteFrame* wanted = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    return sprite && wanted && sprite->isFrameDisplayed(wanted);
}

// Cells are addressed as column then row, with 5 columns and 4 rows. Column 0 is the left edge and
// row 0 is the bottom one, so a swipe down moves tiles towards row 0.
class TurnTest : public BoardTest {
protected:
    // The base setup has to run first because it provides the board that is emptied here. The
    // closing sounds() call is made for its side effect: it takes the sounds played so far off the
    // record, so a test sees just those it causes itself.
    void SetUp() override {
        BoardTest::SetUp();
        emptyBoard();
        step();
        sounds();
    }

    int number(C::Type type) const { return board->getCharacter(type)->getNumber(); }

    // Lays `kinds` along row 0 from column 0, swipes left and lets the turn close.
    void joinRow(const std::vector<B::ID>& kinds) {
        for (size_t i = 0; i < kinds.size(); ++i) put(kinds[i], static_cast<int>(i), 0);
        board->doMove(BRKBackend::Left);
        // A fatal assertion leaves joinRow but not the test that called it, so after a failure
        // here the caller still runs its own checks.
        ASSERT_EQ(board->getStatus(), BRKBackend::Resolving);
        finishTurn();
        ASSERT_EQ(board->getStatus(), BRKBackend::Playing);
    }

    // Looks at direct children of the board layer only, which is where join effects, arrows and
    // floating numbers appear. The pointers are not retained, so use them before stepping frames
    // that may remove the nodes.
    std::vector<eng::Node*> boardChildren(const std::function<bool(eng::Node*)>& match) const {
        std::vector<eng::Node*> found;
        for (eng::Node* child : board->getBoardLayer()->getChildren())
            if (match(child)) found.push_back(child);
        return found;
    }
};

// Two plain tiles are worth 10 at level 1 and 30 here at level 3. An item adds to that: the tower
// brings 150, so castle and tower give 30 + 150 = 180, and the crystal brings 1000 on top of the 3
// gold. Three tiles in one join vanish and credit nothing.
TEST_F(TurnTest, JoinValuesAtLevelThree) {
    struct Case {
        const char* what;
        std::vector<B::ID> row;
        int kind;  // the character (0-3) or gold (4) credited
        int value;
    };
    // The item lies in column 0 in some rows and in column 1 in others, so the table also covers
    // the case where the main tile has to take over the item's cell.
    const Case cases[] = {
        {"dragon + dragon", {B::Dragon, B::Dragon}, 1, 30},
        {"dragon + axe", {B::Dragon, B::Axe}, 1, 60},
        {"catapult + stone", {B::Stone, B::Catapult}, 3, 60},
        {"castle + tower", {B::Tower, B::Castle}, 0, 180},
        {"gold + gold", {B::Gold, B::Gold}, 4, 3},
        {"gold + crystal", {B::Crystal, B::Gold}, 4, 1003},
        {"human + knight", {B::Knight, B::Human}, 2, 30},
        {"three dragons", {B::Dragon, B::Dragon, B::Dragon}, 1, 0},
    };
    raiseLevel(3);
    ASSERT_EQ(board->getLevel(), 3);
    for (const Case& c : cases) {
        // Removes the joined tile and the spawned one from the previous case, either of which
        // could otherwise take part in the next join. Numbers, score and gold are not reset, hence
        // the readings taken before each swipe.
        emptyBoard();
        const int before = c.kind < 4 ? number(static_cast<C::Type>(c.kind)) : board->getGoldShown();
        const int score = board->getScore();
        const int storedGold = progress()->getGold();
        joinRow(c.row);
        const int after = c.kind < 4 ? number(static_cast<C::Type>(c.kind)) : board->getGoldShown();
        EXPECT_EQ(after - before, c.value) << c.what;
        if (c.kind < 4) {
            EXPECT_EQ(board->getScore() - score, c.value) << c.what << ": joins score, attacks do not";
        } else {
            // Outside the tutorial a gold join must reach the stored gold as well as the amount
            // shown, and by the same value.
            EXPECT_EQ(progress()->getGold() - storedGold, c.value) << c.what;
        }
        const bool big = c.row.size() > 2;
        // After a join of three the turn's spawn may land in this very cell, so an empty cell or a
        // tile with no move action running is accepted. After a join of two the main tile must
        // still be here, recognised by its colour number, which equals the kind in the table.
        BRKBlock* cell = board->getTile(0, 0);
        if (big)
            EXPECT_TRUE(cell == nullptr || cell->getActionByTag(BRKBackend::kMoveTag) == nullptr) << "emptied";
        else
            EXPECT_EQ(cell ? cell->getBRKColor() : -1, c.kind == 4 ? 4 : c.kind) << c.what << ": main stays";
        EXPECT_TRUE(gridMatchesTiles()) << c.what;
    }
}

// Three tiles meeting in one cell are all removed, including the two that had to travel there. One
// effect is left at the join cell, column 0 of row 3, and neither a flying tile nor a number goes
// with it.
TEST_F(TurnTest, ABigJoinVanishesWithTheThreeBlockEffectAndNoFlyingTile) {
    // Held, so a spawned tile cannot take a freed tile's place.
    eng::RefPtr<BRKBlock> tiles[] = {put(B::Human, 0, 3), put(B::Human, 1, 3), put(B::Knight, 2, 3)};
    board->doMove(BRKBackend::Left);
    finishTurn();
    for (auto& tile : tiles) EXPECT_EQ(tile->getParent(), nullptr);
    EXPECT_TRUE(board->getEffectLayer()->getFlying().empty());
    auto effects = boardChildren([](eng::Node* n) { return playing(n) == "3block"; });
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->getLocalZOrder(), 10);
    EXPECT_EQ(effects[0]->getPosition(), board->getLocation(0, 3));
    EXPECT_EQ(effects[0]->getOpacity(), 180);
    EXPECT_TRUE(boardChildren([](eng::Node* n) { return n->getLocalZOrder() == 10 && !isSkeleton(n); }).empty())
        << "no flying number, and a knight in a big join clears nothing";
}

// Here one tile stays and the other is handed to the effect layer, where it flies until it lands.
// The flight and the join effect must both be gone within 1.5 seconds, or leftovers would pile up
// from turn to turn.
TEST_F(TurnTest, ATwoTileJoinFliesItsTileAndShowsItsValue) {
    put(B::Dragon, 0, 0);
    put(B::Dragon, 1, 0);
    board->doMove(BRKBackend::Left);
    finishTurn();
    EXPECT_EQ(board->getEffectLayer()->getFlying().size(), 1u);
    auto joins = boardChildren([](eng::Node* n) { return playing(n) == "2block"; });
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0]->getLocalZOrder(), 1);
    auto numbers =
        boardChildren([](eng::Node* n) { return dynamic_cast<NvLabelImage*>(n) && n->getLocalZOrder() == 10; });
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(static_cast<NvLabelImage*>(numbers[0])->getString(), "+10");
    stepSeconds(1.5f);
    EXPECT_TRUE(board->getEffectLayer()->getFlying().empty()) << "landed and dropped";
    EXPECT_TRUE(boardChildren([](eng::Node* n) { return playing(n) == "2block"; }).empty()) << "removed when done";
}

// The tenth is a whole-number division: 95 / 10 gives 9, so scaleScore receives 1 + 9 = 10. Since
// 95 lies just below 100, a tenth taken after a gain of 5 or more would be at least 10 and the sum
// would differ.
TEST_F(TurnTest, DoubleAxeAddsATenthOfTheDragonReadAtTheStart) {
    board->getCharacter(C::Dragon)->setNumber(95);
    joinRow({B::Dragon, B::DoubleAxe});
    EXPECT_EQ(number(C::Dragon), 95 + BRKBackend::scaleScore(1 + 9));
}

TEST_F(TurnTest, AKingInRowTwoColumnFourClearsCatapultsAndDragonsWithThreeArrows) {
    // The human slides from column 3 into the king at column 4 and stays as the same object, so
    // the join cell is (4, 2). The clear then runs along row 2 and column 4 from that cell.
    BRKBlock* human = put(B::Human, 3, 2);
    put(B::King, 4, 2);
    // The references keep the tiles alive after the board lets go of them, so asking for their
    // parent later is still valid. A null parent is the sign that a tile was cleared.
    eng::RefPtr<BRKBlock> rowCatapult = put(B::Catapult, 0, 2);
    eng::RefPtr<BRKBlock> rowDragon = put(B::Dragon, 1, 2);
    eng::RefPtr<BRKBlock> colCatapult = put(B::Catapult, 4, 0);
    eng::RefPtr<BRKBlock> colDragon = put(B::Dragon, 4, 3);
    // The stone stands in the cleared column between the join cell and the catapult at the bottom.
    // It must survive without shielding the catapult behind it.
    eng::RefPtr<BRKBlock> stone = put(B::Stone, 4, 1);
    board->doMove(BRKBackend::Right);
    finishTurn();
    for (auto& cleared : {rowCatapult, rowDragon, colCatapult, colDragon}) EXPECT_EQ(cleared->getParent(), nullptr);
    EXPECT_EQ(board->getTile(4, 2), human);
    EXPECT_EQ(stone->getParent(), board->getTileContainer()) << "items are never cleared";
    auto arrows = boardChildren([](eng::Node* n) { return shows(n, "arrow.png"); });
    ASSERT_EQ(arrows.size(), 3u) << "left, down and up; none to the right";
    std::vector<float> rotations;
    for (eng::Node* arrow : arrows) {
        EXPECT_EQ(arrow->getColor(), B::getColor(8));
        // Adding 360 before taking the remainder brings an angle such as -90 to 270, so the sorted
        // list does not depend on which sign was used for a turn. The three directions then read
        // 0, 90 and 270, with 180 absent because the join cell touches the right edge.
        rotations.push_back(std::fmod(arrow->getRotation() + 360.f, 360.f));
    }
    std::sort(rotations.begin(), rotations.end());
    EXPECT_NEAR(rotations[0], 0.f, 0.01f);
    EXPECT_NEAR(rotations[1], 90.f, 0.01f);
    EXPECT_NEAR(rotations[2], 270.f, 0.01f);
    stepSeconds(0.3f);
    EXPECT_TRUE(boardChildren([](eng::Node* n) { return shows(n, "arrow.png"); }).empty());
    EXPECT_TRUE(gridMatchesTiles());
}

// The swipe down drops the human to (2, 0) and the knight joins it there, which puts the catapult
// and the dragon in the same row as the join cell. Only the catapult is removed, whereas a king
// would take both.
TEST_F(TurnTest, AKnightClearsOnlyCatapults) {
    put(B::Human, 2, 1);
    put(B::Knight, 2, 2);
    eng::RefPtr<BRKBlock> catapult = put(B::Catapult, 0, 0, true);
    eng::RefPtr<BRKBlock> dragon = put(B::Dragon, 4, 0, true);
    board->doMove(BRKBackend::Down);
    finishTurn();
    EXPECT_EQ(board->getTile(2, 0)->getBRKID(), B::Human) << "the join cell";
    EXPECT_EQ(catapult->getParent(), nullptr);
    EXPECT_EQ(dragon->getParent(), board->getTileContainer());
}

// Attacks run castle, dragon, human, catapult, each hitting the next one and the catapult hitting
// the castle. Both joins are credited first, making the dragon 510 and the human 10. The dragon
// then brings the human to 0, so the human's turn is skipped and the catapult keeps 200. The
// castle keeps 300 because a character without a join does not attack.
TEST_F(TurnTest, TheBattleRunsInCycleOrderSoAnAttackCanStopALaterAttacker) {
    board->getCharacter(C::Castle)->setNumber(300);
    board->getCharacter(C::Dragon)->setNumber(500);
    board->getCharacter(C::Human)->setNumber(0);
    board->getCharacter(C::Catapult)->setNumber(200);
    put(B::Dragon, 0, 0);
    put(B::Dragon, 1, 0);
    put(B::Human, 0, 1);
    put(B::Human, 1, 1);
    board->doMove(BRKBackend::Left);
    finishTurn();
    step();  // the attack animations start from the board layer's queue
    EXPECT_EQ(number(C::Dragon), 510);
    EXPECT_EQ(number(C::Human), 0) << "10 gained, 510 taken";
    EXPECT_EQ(number(C::Catapult), 200) << "troops at 0 do not attack";
    EXPECT_EQ(number(C::Castle), 300);
    EXPECT_EQ(board->getCharacter(C::Dragon)->getState(), C::Attack);
    EXPECT_NE(board->getCharacter(C::Human)->getState(), C::Attack);
}

// Castle 100 + 10 = 110 strikes the dragon at 150 + 10 = 160 and leaves 50, and the dragon strikes
// with those 50, so the human ends at 350. Had the dragon gone first with its full 160, the human
// would be left with 240.
TEST_F(TurnTest, TheCastleAttacksFirstAndWeakensTheDragonBeforeItStrikes) {
    board->getCharacter(C::Castle)->setNumber(100);
    board->getCharacter(C::Dragon)->setNumber(150);
    board->getCharacter(C::Human)->setNumber(400);
    put(B::Castle, 0, 0);
    put(B::Castle, 1, 0);
    put(B::Dragon, 0, 1);
    put(B::Dragon, 1, 1);
    board->doMove(BRKBackend::Left);
    finishTurn();
    EXPECT_EQ(number(C::Castle), 110);
    EXPECT_EQ(number(C::Dragon), 160 - 110);
    EXPECT_EQ(number(C::Human), 400 - 50);
}

// The catapult reaches 1010 and takes the castle from 50 to 0, not below it. The loss is decided
// before the spawn, so two tiles remain: the joined catapult and the human that took no part.
TEST_F(TurnTest, ACastleAtZeroLosesBeforeAnySpawn) {
    board->getCharacter(C::Castle)->setNumber(50);
    board->getCharacter(C::Catapult)->setNumber(1000);
    put(B::Catapult, 0, 0);
    put(B::Catapult, 1, 0);
    put(B::Human, 3, 3);
    board->doMove(BRKBackend::Left);
    finishTurn();
    EXPECT_EQ(number(C::Castle), 0);
    EXPECT_EQ(board->getStatus(), BRKBackend::Ended);
    EXPECT_EQ(board->getTileContainer()->getChildrenCount(), 2u) << "no spawn";
    ASSERT_NE(board->getLossPicture(), nullptr);
    EXPECT_TRUE(shows(board->getLossPicture(), "castle_score_zero.png"));
    EXPECT_EQ(board->getLossPicture()->getParent(), board->getWorldLayer());
    EXPECT_TRUE(static_cast<eng::Sprite*>(board->getTile(0, 0))->isGrayScale());
    stepSeconds(1.1f);
    EXPECT_EQ(board->getCharacter(C::Castle)->getState(), C::Die);
    EXPECT_TRUE(gameOvers.empty());
    // Throws away the sounds of the turn and the attack, so the later comparison can demand that
    // gameover.ogg is the only one played.
    sounds();
    stepSeconds(3.f);
    // The result is reported once, after the loss picture has gone. It was not yet there after 1.1
    // seconds and must be there 3 seconds later, with the board still in Ended until a new start.
    ASSERT_EQ(gameOvers.size(), 1u);
    EXPECT_EQ(gameOvers[0].score, board->getScore());
    EXPECT_EQ(gameOvers[0].gold, board->getGoldShown());
    EXPECT_GE(gameOvers[0].best, board->getScore());
    EXPECT_EQ(progress()->getBest(), gameOvers[0].best);
    EXPECT_EQ(sounds(), std::vector<std::string>{"gameover.ogg"});
    EXPECT_EQ(board->getLossPicture(), nullptr);
    EXPECT_EQ(board->getStatus(), BRKBackend::Ended);
}

// Closing a turn with the castle at 0 starts the loss sequence without a swipe. The restart comes
// 2 seconds into it, and 3 more seconds pass the time at which the old game would have reported
// its end. A callback left over from that game would show up in gameOvers or change the status.
TEST_F(TurnTest, ARestartDuringTheLossAnimationKeepsTheNewGame) {
    board->getCharacter(C::Castle)->setNumber(0);
    board->onEndTurn(false);
    ASSERT_EQ(board->getStatus(), BRKBackend::Ended);
    stepSeconds(2.f);
    board->start(false);
    EXPECT_EQ(board->getLossPicture(), nullptr);
    stepSeconds(3.f);
    EXPECT_TRUE(gameOvers.empty()) << "the old game's end does not reach the new one";
    EXPECT_EQ(board->getStatus(), BRKBackend::Playing);
}

TEST_F(TurnTest, NoMoveLeftAfterTheSpawnLoses) {
    // Fills 18 cells in a checkerboard, so no tile has an equal neighbour, and leaves (0, 0) and
    // (1, 0) free. The dragon put at (1, 0) slides to (0, 0), which makes (1, 0) the single empty
    // cell for the spawn.
    for (int col = 0; col < 5; ++col)
        for (int row = 0; row < 4; ++row)
            if (!(row == 0 && col < 2)) put((col + row) % 2 ? B::Castle : B::Catapult, col, row, true);
    put(B::Dragon, 1, 0);
    // The tag of the next-tile display decides what kind spawns. A human matches none of its
    // neighbours, so the board is full with 20 tiles and no join is possible.
    board->getNext()->setTag(static_cast<int>(B::Human));
    board->doMove(BRKBackend::Left);
    finishTurn();
    EXPECT_EQ(board->getTileContainer()->getChildrenCount(), 20u);
    EXPECT_EQ(board->getTile(1, 0)->getBRKID(), B::Human);
    EXPECT_EQ(board->getStatus(), BRKBackend::Ended);
    EXPECT_TRUE(shows(board->getLossPicture(), "no_move_remain.png"));
}

// Nobody fights in a turn that joins only gold, so the castle's number must not move. The frames
// are counted one by one: nothing is paid up to the fifth, the sixth pays, and the seventh closes
// the turn and spawns.
TEST_F(TurnTest, AGoldOnlyTurnPaysAtOnceAndStillCloses) {
    const int gold = board->getGoldShown();
    const int castle = number(C::Castle);
    put(B::Gold, 0, 0);
    put(B::Gold, 1, 0);
    board->doMove(BRKBackend::Left);
    step(5);  // a zero-time frame, then 0.067 s
    EXPECT_EQ(board->getGoldShown(), gold) << "the turn waits one move time";
    step();
    EXPECT_EQ(board->getGoldShown(), gold + 1);
    EXPECT_EQ(board->getStatus(), BRKBackend::Resolving) << "paid before the closing call";
    step();
    EXPECT_EQ(board->getStatus(), BRKBackend::Playing);
    EXPECT_EQ(number(C::Castle), castle);
    EXPECT_EQ(board->getTileContainer()->getChildrenCount(), 2u) << "absorbed one, spawned one";
}

TEST_F(TurnTest, ScoreRaisesTheLevelWithASoundOnlyAfterTheFirstDisplay) {
    board->start(false);
    step();
    auto played = sounds();
    EXPECT_EQ(std::count(played.begin(), played.end(), "levelup.ogg"), 0) << "the first display is silent";
    EXPECT_EQ(board->getLevelLabel()->getString(), "1");
    const int score = board->getScore();
    // A negative amount leaves the score as it is, so score can only grow through this call.
    board->modifyScore(-50);
    EXPECT_EQ(board->getScore(), score);
    // The second argument picks the table: false is the level of the current game, true the king
    // level kept in the progress.
    board->modifyScore(progress()->getNeedExp(2, false));
    EXPECT_EQ(board->getLevel(), 2);
    EXPECT_EQ(board->getLevelLabel()->getString(), "2");
    played = sounds();
    EXPECT_EQ(std::count(played.begin(), played.end(), "levelup.ogg"), 1);
    EXPECT_EQ(board->getGameBar()->getBarLevel(), 2);
    EXPECT_EQ(board->getScoreLabel()->getString(), entry::formatMoney(board->getScore(), 12));
    // A tile made after the rise carries the new level straight away, unlike tiles already on the
    // board, which wait for a turn to close.
    emptyBoard();
    put(B::Castle, 0, 0);
    EXPECT_EQ(board->getTile(0, 0)->getNumber(), 2);
}

// INT_MAX - 5 plus 10 would pass the range by 5, so both sums must stop at INT_MAX. At the other
// end INT_MAX + INT_MIN is -1, which the strength turns into 0.
TEST_F(TurnTest, ScoreAndStrengthStopAtTheIntRangeInsteadOfWrapping) {
    board->start(false);
    step();
    board->modifyScore(INT_MAX - 5);
    board->modifyScore(10);
    EXPECT_EQ(board->getScore(), INT_MAX);
    EXPECT_GE(board->getGameExp(), 0);
    BRKCharacter* dragon = board->getCharacter(BRKCharacter::Dragon);
    dragon->setNumber(INT_MAX - 5);
    dragon->modifyNumber(10, true);
    EXPECT_EQ(dragon->getNumber(), INT_MAX);
    dragon->modifyNumber(INT_MIN, true);
    EXPECT_EQ(dragon->getNumber(), 0);
}

// Rows 0 and 1 each join a dragon with a double axe in the same swipe. The total has to be limited
// while it is added up as well as when it is credited, since a wrapped sum would turn negative and
// lower the strength and the score.
TEST_F(TurnTest, JoinsOnTheStrongestDragonStopAtTheIntRange) {
    // Each double axe alone is worth more than the range; two in one turn add up past it again.
    board->getCharacter(C::Dragon)->setNumber(INT_MAX);
    put(B::Dragon, 0, 0);
    put(B::DoubleAxe, 1, 0);
    put(B::Dragon, 0, 1);
    put(B::DoubleAxe, 1, 1);
    board->doMove(BRKBackend::Left);
    finishTurn();
    EXPECT_EQ(number(C::Dragon), INT_MAX);
    EXPECT_EQ(board->getScore(), INT_MAX);
    EXPECT_EQ(number(C::Human), 0) << "the dragon's full strength hits the troops";
}

TEST_F(TurnTest, MainTilesShowANewLevelOnceTheTurnCloses) {
    BRKBlock* castle = put(B::Castle, 4, 0);
    BRKBlock* axe = put(B::Axe, 4, 1);
    raiseLevel(2);
    EXPECT_EQ(castle->getNumber(), 1) << "not before a turn closes";
    // Castle and axe lie in different rows, so this swipe only slides them. A turn without a join
    // is enough to bring the new level onto the main tiles.
    board->doMove(BRKBackend::Left);
    finishTurn();
    EXPECT_EQ(board->getShownLevel(), 2);
    EXPECT_EQ(castle->getLabel()->getString(), "2");
    EXPECT_EQ(axe->getLabel()->getString(), "") << "items carry no number";
}

TEST_F(TurnTest, TheKingLevelFollowsTheProgressAndSoundsWhenItRises) {
    const int king = board->getKingLevel();
    ASSERT_LT(king, ConfigManager::kMaxKingLevel) << "a fresh player";
    // Asks for exactly the experience still missing, so the level rises by one and no more.
    const int need = progress()->getNeedExp(king + 1, true) - progress()->getKingExp();
    board->modifyScore(need);
    EXPECT_EQ(board->getKingLevel(), king + 1);
    EXPECT_EQ(progress()->getKingLevel(), king + 1);
    EXPECT_EQ(board->getKingLevelLabel()->getString(), std::to_string(king + 1));
    auto played = sounds();
    // At least one rather than exactly one, because the same score also feeds the game level,
    // whose rise plays this sound too.
    EXPECT_GE(std::count(played.begin(), played.end(), "levelup.ogg"), 1);
}

// Two amounts are followed, the stored gold and the gold shown. After +50 they move together; in
// the tutorial -30 changes only the shown one, giving shown + 20, while a forced +10 reaches the
// store and makes it stored + 60.
TEST_F(TurnTest, GoldReachesTheStoredGoldOutsideTheTutorialOrWhenForced) {
    const int stored = progress()->getGold();
    const int shown = board->getGoldShown();
    board->modifyGold(50, false);
    EXPECT_EQ(progress()->getGold(), stored + 50);
    EXPECT_EQ(board->getGoldShown(), shown + 50);
    EXPECT_EQ(board->getGoldLabel()->getString(), entry::formatMoney(shown + 50, 12));

    board->setTutorial(true, 15);
    const size_t hudChildren = board->getHudLayer()->getChildrenCount();
    board->modifyGold(-30, false);
    EXPECT_EQ(progress()->getGold(), stored + 50) << "the tutorial's gold is for show";
    EXPECT_EQ(board->getGoldShown(), shown + 20);
    EXPECT_EQ(board->getHudLayer()->getChildrenCount(), hudChildren + 1) << "a floating -30";
    board->modifyGold(10, true);
    EXPECT_EQ(progress()->getGold(), stored + 60);
    board->setTutorial(false, 0);
    // Takes back the 50 and the forced 10, so the stored gold ends where it began. The tutorial
    // must be off by now, or the amount would not reach the store.
    board->modifyGold(-60, false);
}

// A join keeps the board in Resolving for about two seconds and only then advances the step once.
// The two gold tiles become one and nothing is added, hence a single child. The slide that follows
// has no result to show, so it closes within half a second without another lock or step.
TEST_F(TurnTest, ATutorialTurnNeitherSpawnsNorSavesAndAdvancesAfterTwoSeconds) {
    board->setTutorial(true, BRKBackend::Right);
    const int stored = progress()->getGold();
    put(B::Gold, 3, 0);
    put(B::Gold, 4, 0);
    board->doMove(BRKBackend::Right);
    stepSeconds(1.f);
    EXPECT_EQ(board->getStatus(), BRKBackend::Resolving);
    EXPECT_EQ(board->tutorialLocks, 1) << "the screen is locked while the result shows";
    EXPECT_EQ(board->tutorialSteps, 0);
    stepSeconds(1.2f);
    EXPECT_EQ(board->getStatus(), BRKBackend::Playing);
    EXPECT_EQ(board->tutorialSteps, 1);
    EXPECT_EQ(board->getTileContainer()->getChildrenCount(), 1u);
    EXPECT_EQ(progress()->getGold(), stored);

    board->setTutorial(true, BRKBackend::Left);
    board->doMove(BRKBackend::Left);
    ASSERT_EQ(board->getStatus(), BRKBackend::Resolving);
    finishTurn(0.5f);
    EXPECT_EQ(board->getStatus(), BRKBackend::Playing) << "a slide closes at once";
    EXPECT_EQ(board->tutorialLocks, 1);
    EXPECT_EQ(board->tutorialSteps, 1) << "no join, no step";
    board->setTutorial(false, 0);
}

// The castle is there only to have something to slide, since a swipe must close a turn before
// anything spawns. The first crystal gets a hint and is drawn above the rest at global order 4
// until downItems puts it back to 0. A second crystal and a plain dragon add no hint.
TEST_F(TurnTest, ANewItemKindGetsItsHintOnceAndIsRaised) {
    put(B::Castle, 4, 0);
    board->getNext()->setTag(static_cast<int>(B::Crystal));
    board->doMove(BRKBackend::Left);
    finishTurn();
    ASSERT_EQ(board->hints.size(), 1u);
    EXPECT_EQ(board->hints[0].first,
              "Crystal: join it with one gold tile to earn " + entry::formatMoney(1000, 7) + " extra gold!");
    EXPECT_FLOAT_EQ(board->hints[0].second->getGlobalZOrder(), 4.f);
    board->downItems();
    EXPECT_FLOAT_EQ(board->hints[0].second->getGlobalZOrder(), 0.f);

    board->getNext()->setTag(static_cast<int>(B::Crystal));
    board->doMove(BRKBackend::Right);
    finishTurn();
    EXPECT_EQ(board->hints.size(), 1u) << "once per kind";
    board->getNext()->setTag(static_cast<int>(B::Dragon));
    board->doMove(BRKBackend::Left);
    finishTurn();
    EXPECT_EQ(board->hints.size(), 1u) << "main tiles get no hint";
}

TEST_F(TurnTest, HintTextsNameEachItemAndFormatTheirAmounts) {
    // The tower's amount depends on the level, and 150 is its value at level 3.
    raiseLevel(3);
    struct Case {
        B::ID id;
        std::string text;
    };
    const Case cases[] = {
        {B::Axe, entry::getString(5)},
        {B::DoubleAxe, entry::getString(6)},
        {B::Knight, entry::getString(7)},
        {B::King, entry::getString(8)},
        {B::Stone, entry::getString(9)},
        {B::Crystal, "Crystal: join it with one gold tile to earn " + entry::formatMoney(1000, 7) + " extra gold!"},
        {B::Tower, "Tower: it never moves; slide one castle tile into it to give your castle " +
                       entry::formatMoney(150, 7) + " extra strength!"},
    };
    for (const Case& c : cases) {
        BRKBlock* tile = put(c.id, 0, 0);
        EXPECT_EQ(board->hintText(tile), c.text) << B::getIcon(c.id);
        EXPECT_FALSE(c.text.empty()) << "client text missing";
        // Frees (0, 0) for the next kind, as each case is put into the same cell.
        board->clearTiles();
    }
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test. It would catch a text table shifted against the tile kinds, which the
    // comparisons with getString above cannot notice.
    EXPECT_EQ(entry::getString(7).rfind("Knight", 0), 0u) << "the numbers follow the kinds";
}

}  // namespace
}  // namespace boardtest
