// A game left and taken up again keeps its record: resumed from the saved game and its record so far on a new
// board screen, it plays on as the game without the break would have, and its record proves the score it reached
// on the rules alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardScreenFixture.h"
#include "RecordCheck.h"
#include "eng/base/Log.h"

namespace boardtest {
namespace {

class ResumedRecordTest : public BoardScreenTest {
protected:
    Progress progress() const override {
        Progress p;
        p.kingLevel = 12;  // every skill open
        p.gold = 5000;
        return p;
    }

    int turns() const { return board->getRecord().getTurns(); }
    void settle() {
        for (int i = 0; i < 600 && board->getStatus() == BRKBackend::Resolving; ++i) step();
    }
    // The test's player goes by the turn alone: a skill every ninth turn (refused or not), else the first direction
    // of the cycle that moves.
    void useSkillOfTheTurn() {
        if (turns() % 9 != 4) return;
        board->useSkill(turns() / 9 % BRKBackend::kSkills);
        settle();
    }
    void swipeOnce() {
        const BRKBackend::Straight cycle[] = {BRKBackend::Left, BRKBackend::Down, BRKBackend::Right, BRKBackend::Up};
        const int turn = turns();
        for (int k = 0; k < 4 && board->getStatus() == BRKBackend::Playing; ++k) board->doMove(cycle[(turn + k) % 4]);
        settle();
    }
    // Until `swipes` turns are played or the game is lost.
    void playTo(int swipes) {
        while (board->getStatus() == BRKBackend::Playing && turns() < swipes) {
            useSkillOfTheTurn();
            if (board->getStatus() == BRKBackend::Playing) swipeOnce();
        }
    }
};

TEST_F(ResumedRecordTest, AGameResumedFromItsSavesPlaysOnAsWithoutTheBreakAndItsRecordProvesItsScore) {
    constexpr uint32_t kSeed = 4242;
    constexpr int kMostTurns = 3000;
    board->start(false, kSeed);
    playTo(kMostTurns);
    ASSERT_EQ(board->getStatus(), BRKBackend::Ended);
    const BRKRecord whole = board->getRecord();
    const int score = board->getScore();
    int skills = 0;
    for (const BRKRecord::Move& move : whole.getMoves()) skills += move.kind == BRKRecord::Skill;
    ASSERT_GT(whole.getTurns(), 40);
    ASSERT_GT(skills, 2) << "skills, reinforcement's draw from the game stream among them, were used";

    // The same player again, the same game to a turn whose skill is used and not yet saved, then the program ends.
    writeProgress(progress());
    ASSERT_TRUE(board->startRecorded(whole));
    playTo(40);
    useSkillOfTheTurn();
    ASSERT_EQ(board->getStatus(), BRKBackend::Playing);
    settleSaves();
    // A new process: its progress from disk and other random numbers.
    player()->loadCache();
    BRKRandom::seedRun(99);

    std::vector<std::string> warnings;
    eng::log::setSink([&warnings](const std::string& message) { warnings.push_back(message); });
    openScreen(false, true);
    eng::log::setSink(nullptr);
    EXPECT_TRUE(warnings.empty()) << testing::PrintToString(warnings);
    ASSERT_EQ(turns(), 40);
    EXPECT_EQ(board->getSeed(), kSeed);
    playTo(kMostTurns);
    ASSERT_EQ(board->getStatus(), BRKBackend::Ended);
    EXPECT_EQ(board->getScore(), score) << "the same seed and moves";
    EXPECT_TRUE(board->getRecord().encode() == whole.encode()) << "the record of the game without the break";

    settleSaves();
    const std::vector<unsigned char> kept =
        eng::FileUtils::getInstance()->getDataFromFile(writableFolder() + BRKRecord::kLastFile);
    // --verify's own check replays it for a fresh player.
    freshPlayer();
    const RecordCheck::Verdict verdict = RecordCheck::checkBytes(std::string(kept.begin(), kept.end()));
    EXPECT_TRUE(verdict.consistent) << verdict.reason;
    EXPECT_EQ(verdict.replayed.score, score);
}

}  // namespace
}  // namespace boardtest
