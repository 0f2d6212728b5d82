/*
 * Plays turns on a board screen, opens another screen in resume mode and compares the two games as
 * encoded GameSave states. The kept game and its move record are separate files: the game must
 * come back even when the record is missing, damaged or from another moment, and it then goes on
 * unrecorded. Saves are written in the background, so the helpers settle pending writes before
 * they read or replace the record. A rejected file is recognised by its warning, caught through
 * the log sink.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>

#include "BoardScreenFixture.h"
#include "board/BRKRecordSave.h"
#include "eng/base/Log.h"
#include "eng/base/SaveWriter.h"
#include "screens/GameOverPopup.h"
#include "services/GameSave.h"
#include "widgets/NvLabelImage.h"

namespace boardtest {
namespace {

using B = BRKBlock;
using C = BRKCharacter;

class ResumeTest : public BoardScreenTest {
protected:
    Progress progress() const override {
        Progress p;
        p.kingLevel = 12;  // every skill unlocked, two at level 2
        p.gold = 5000;
        return p;
    }
    // Swipes round the four directions until `turns` of them took a turn.
    void playTurns(int turns) {
        // A swipe counts as a turn when the kept save differs afterwards, so one that moves
        // nothing is passed over and the next direction is tried. The limit of 40 swipes, ten
        // rounds, ends the loop on a board that no longer moves.
        const BRKBackend::Straight order[] = {BRKBackend::Left, BRKBackend::Down, BRKBackend::Right, BRKBackend::Up};
        for (int i = 0, taken = 0; taken < turns && i < 40; ++i) {
            // A new item's hint waits for a tap.
            if (board->getTutorial()->isVisible()) tap(eng::Vec2(320, 480));
            const std::string was = GameSave::encode(kept());
            swipeBoard(order[i % 4]);
            stepSeconds(1.5f);
            taken += GameSave::encode(kept()) != was;
        }
    }
    // Fails the running test when no save can be loaded, so a test that expects none must call
    // GameSave::load itself.
    static GameSave::State kept() {
        GameSave::State state;
        EXPECT_TRUE(GameSave::load(state));
        return state;
    }
    static std::string recordFile() { return writableFolder() + BRKRecordSave::kFile; }
    // The tests take an empty string to mean that no record is kept.
    static std::string keptRecord() {
        settleSaves();
        const std::vector<unsigned char> bytes = eng::FileUtils::getInstance()->getDataFromFile(recordFile());
        return std::string(bytes.begin(), bytes.end());
    }
    // Settling first keeps a queued write from landing on top of the planted bytes.
    static void putRecord(const std::string& bytes) {
        settleSaves();
        ASSERT_TRUE(eng::FileUtils::getInstance()->writeStringToFile(bytes, recordFile()));
    }
    // A new screen resuming the kept game, and what it logged.
    std::vector<std::string> resumeLogged() {
        std::vector<std::string> warnings;
        // The sink refers to the local list, so it must be taken off before this method returns.
        eng::log::setSink([&warnings](const std::string& message) { warnings.push_back(message); });
        openScreen(false, true);
        eng::log::setSink(nullptr);
        return warnings;
    }
};

TEST_F(ResumeTest, EveryTurnKeepsTheGameAndANewScreenGoesOnWithIt) {
    EXPECT_EQ(GameSave::encode(kept()), GameSave::encode(board->captureGame())) << "a new game is kept at once";
    // The checks for a cost of 300, which is 3 times 100, and for 3 remaining uses rest on these
    // arguments.
    board->getSkill(0)->restore(1, 2, 3, 100);  // a skill used twice this game
    playTurns(6);
    board->modifyScore(2500);  // a few levels up, so the tiles' numbers must follow
    playTurns(2);
    const GameSave::State played = board->captureGame();
    ASSERT_GT(played.level, 1);
    EXPECT_EQ(GameSave::encode(kept()), GameSave::encode(played)) << "the last turn is on disk";

    openScreen(false, true);
    EXPECT_EQ(GameSave::encode(board->captureGame()), GameSave::encode(played));
    EXPECT_EQ(board->getStatus(), BRKBackend::Playing);
    EXPECT_EQ(board->getScoreLabel()->getString(), entry::formatMoney(played.score, 12));
    EXPECT_EQ(board->getLevelLabel()->getString(), std::to_string(played.level));
    for (int col = 0; col < BRKBackend::kCols; ++col) {
        for (int row = 0; row < BRKBackend::kRows; ++row) {
            BRKBlock* tile = board->getTile(col, row);
            if (tile && tile->isMain()) {
                EXPECT_EQ(tile->getNumber(), played.level) << col << "," << row;
            }
        }
    }
    EXPECT_EQ(board->getCharacter(C::Castle)->getLabel()->getString(), entry::formatMoney(played.numbers[0], 12));
    EXPECT_EQ(board->getSkill(0)->getCost(), 300) << "the third use of this game";
    EXPECT_EQ(board->getSkill(0)->getRemain(), 3);
    // Counting the nodes finds a tile drawn twice or left over, which the captured state alone
    // might not show.
    EXPECT_EQ(static_cast<int>(board->getTileContainer()->getChildrenCount()),
              static_cast<int>(std::count_if(std::begin(played.cells), std::end(played.cells),
                                             [](int32_t c) { return c != GameSave::kEmpty; })));
    const std::string before = GameSave::encode(board->captureGame());
    playTurns(1);
    EXPECT_NE(GameSave::encode(kept()), before) << "the resumed game plays on and is kept";
}

// A game resumed without its kept record holds no record from its start: its game-over popup offers no replay
// link.
TEST_F(ResumeTest, AGameResumedWithoutItsRecordOffersNoReplayLinkAtItsEnd) {
    playTurns(1);
    // Without the flush, a write still queued could put the record back after its removal. The
    // zero from remove also proves that a record had been stored.
    eng::SaveWriter::getInstance()->flush();
    ASSERT_EQ(std::remove(recordFile().c_str()), 0);
    openScreen(false, true);
    // The two humans join on the left swipe, so the turn is valid, and the castle at 0 makes it
    // the losing one.
    layOut({{B::Human, 0, 0}, {B::Human, 1, 0}, {B::Dragon, 4, 3}});
    board->getCharacter(C::Castle)->setNumber(0);
    swipeBoard(BRKBackend::Left);
    stepSeconds(6.f);
    auto* over = topPopup<GameOverPopup>();
    ASSERT_NE(over, nullptr);
    EXPECT_FALSE(board->hasWholeRecord());
    EXPECT_FALSE(over->getLinkButton()->isVisible());
}

TEST_F(ResumeTest, ALostGameIsNoLongerKeptAndATutorialLeavesTheKeptGameAlone) {
    layOut({{B::Human, 0, 0}, {B::Human, 1, 0}, {B::Dragon, 4, 3}});
    board->getCharacter(C::Castle)->setNumber(0);
    swipeBoard(BRKBackend::Left);
    stepSeconds(6.f);
    ASSERT_EQ(board->getStatus(), BRKBackend::Ended);
    GameSave::State state;
    EXPECT_FALSE(GameSave::load(state));

    board->start(false);
    const std::string game = GameSave::encode(board->captureGame());
    openScreen(true);
    stepSeconds(1.f);
    EXPECT_EQ(GameSave::encode(kept()), game);
    openScreen(false, true);
    EXPECT_EQ(GameSave::encode(board->captureGame()), game);
}

TEST_F(ResumeTest, AMissingDamagedOrDisagreeingRecordLeavesTheResumedGameUnrecordedWithALogLine) {
    // Each case is handed the record after two turns as `now` and after one turn as `earlier`, and
    // spoils either the file or the player's progress. `reason` is text the warning must contain.
    struct Case {
        const char* what;
        std::function<void(const std::string& now, const std::string& earlier)> spoil;
        const char* reason;
    } cases[] = {
        {"missing",
         [](const std::string&, const std::string&) {
             settleSaves();
             eng::FileUtils::getInstance()->removeFile(recordFile());
         },
         "missing"},
        {"one byte changed",
         [](const std::string& now, const std::string&) {
             std::string changed = now;
             // Flipping one bit changes the byte but keeps the length, so the check word has to
             // reveal it.
             changed[now.size() / 2] ^= 0x10;
             putRecord(changed);
         },
         "check word"},
        {"cut short", [](const std::string& now, const std::string&) { putRecord(now.substr(0, now.size() - 9)); },
         "check word"},
        {"a finished record's bytes",
         [this](const std::string&, const std::string&) { putRecord(board->getRecord().encode()); },
         "not a record in progress"},
        {"kept a turn earlier", [](const std::string&, const std::string& earlier) { putRecord(earlier); },
         "another turn"},
        {"the king's experience changed since", [](const std::string&, const std::string&) { player()->addExp(1); },
         "king level or experience"},
        {"gold spent since", [](const std::string&, const std::string&) { player()->addGold(-1); }, "more gold"},
    };
    for (const Case& c : cases) {
        // A fresh game begins a new record, so the damage done by one case does not reach the
        // next.
        board->start(false);
        playTurns(1);
        const std::string earlier = keptRecord();
        playTurns(1);
        const GameSave::State played = kept();
        c.spoil(keptRecord(), earlier);
        const std::vector<std::string> warnings = resumeLogged();
        EXPECT_EQ(GameSave::encode(board->captureGame()), GameSave::encode(played)) << c.what << ": resumed";
        ASSERT_EQ(warnings.size(), 1u) << c.what << ": " << testing::PrintToString(warnings);
        EXPECT_NE(warnings[0].find(BRKRecordSave::kFile), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << c.what << ": " << warnings[0];
        playTurns(1);
        // A record has to cover a game from its start, so a turn played after the resume must not
        // begin one halfway.
        EXPECT_EQ(keptRecord(), "") << c.what << ": the game goes on unrecorded";
    }
}

TEST_F(ResumeTest, GoldCreditedBetweenTheBreakAndTheResumeIsNotedInTheRecord) {
    playTurns(2);
    // Copied, because resuming opens a new screen whose board has its own record.
    const BRKRecord before = board->getRecord();
    player()->addGold(250);  // a video watched at home
    EXPECT_TRUE(resumeLogged().empty());
    const std::vector<BRKRecord::Move>& moves = board->getRecord().getMoves();
    ASSERT_EQ(moves.size(), before.getMoves().size() + 1);
    // This form of std::equal reads as many entries from `moves` as `before` has; the size check
    // above guarantees they exist.
    EXPECT_TRUE(std::equal(before.getMoves().begin(), before.getMoves().end(), moves.begin()));
    // Gold beyond what the record knows is added as one move, at turn 2 because two turns were
    // played. Less gold than expected rejects the record instead, as the table above shows.
    EXPECT_EQ(moves.back().kind, BRKRecord::VideoGold);
    EXPECT_EQ(moves.back().value, 250);
    EXPECT_EQ(moves.back().turn, 2);
    EXPECT_EQ(board->getGoldShown(), player()->getGold());
}

TEST_F(ResumeTest, AKeptGameThisBoardCannotHoldStartsANewGameWithALogLine) {
    std::vector<std::string> warnings;
    eng::log::setSink([&warnings](const std::string& message) { warnings.push_back(message); });
    GameSave::State strange = board->captureGame();
    // The score tells the outcomes apart: a board that took over this state would show 777, a new
    // game shows 0.
    strange.score = 777;
    strange.cells[5] = 0x0C000000;  // a kind the game does not have
    GameSave::write(strange);
    openScreen(false, true);
    eng::log::setSink(nullptr);
    EXPECT_EQ(board->getScore(), 0) << "a new game";
    EXPECT_EQ(board->getStatus(), BRKBackend::Playing);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(GameSave::kFile), std::string::npos);
    EXPECT_EQ(kept().score, 0) << "the new game replaced it";
}

}  // namespace
}  // namespace boardtest
