/*
 * Checks that a game record survives encoding and decoding, that damaged bytes are refused with a
 * fitting reason, and that the board stores the right records. The first tests work on a record
 * built by hand. The later ones play real games to a loss and read back the files for the last and
 * the best game. Saving goes through a background writer, so it must be flushed before a file is
 * read.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "BoardFixture.h"
#include "board/BRKRecord.h"
#include "eng/base/FileUtils.h"
#include "eng/base/SaveWriter.h"

namespace {

BRKRecord sampleRecord(int turns) {
    BRKRecord record;
    record.begin(123456789u, 1500, 7, 420);
    record.setSkillCost(2, 300);
    const int directions[] = {4, 2, 8, 1};
    for (int t = 0; t < turns; ++t) {
        record.addSwipe(directions[t % 4]);
        // Skills follow the swipes with t at 10, 60, 110 and so on. With 600 turns that is 12
        // skills, and with the one video the list holds 613 moves.
        if (t % 50 == 10) record.addSkill(t % 4);
        if (t == 300) record.addVideoGold(300);
    }
    BRKRecord::Result result;
    result.turns = turns;
    result.score = 987650;
    result.level = 31;
    // A negative value shows that the encoding keeps the sign.
    result.gold = -5;
    result.ending = 2;
    record.finish(result);
    return record;
}

bool decodes(const std::string& bytes, BRKRecord* out, std::string* error) {
    return BRKRecord::decode(bytes.data(), bytes.size(), out, error);
}

TEST(RecordTest, ARecordReadsBackAsWrittenAndSixHundredTurnsFitInUnderTwoKilobytes) {
    const BRKRecord written = sampleRecord(600);
    const std::string bytes = written.encode();
    EXPECT_LT(bytes.size(), 2048u);
    RecordProperty("bytes_for_600_turns", static_cast<int>(bytes.size()));
    BRKRecord read;
    std::string error;
    ASSERT_TRUE(decodes(bytes, &read, &error)) << error;
    EXPECT_EQ(read.getSeed(), 123456789u);
    EXPECT_EQ(read.getStartGold(), 1500);
    EXPECT_EQ(read.getStartKingLevel(), 7);
    EXPECT_EQ(read.getStartKingExp(), 420);
    EXPECT_EQ(read.getSkillCost(2), 300);
    EXPECT_TRUE(read.getResult() == written.getResult());
    EXPECT_EQ(read.getMoves(), written.getMoves());
    EXPECT_EQ(read.getTurns(), 600);
    // A skill used before turn 11 swipes in: its turn counts the swipes before it.
    EXPECT_EQ(read.getMoves()[11].kind, BRKRecord::Skill);
    EXPECT_EQ(read.getMoves()[11].turn, 11);
}

TEST(RecordTest, DamagedCutOrForeignBytesAreRefusedWithAReason) {
    const std::string good = sampleRecord(40).encode();
    std::string flipped = good;
    flipped[20] ^= 0x01;
    std::string version = good;
    // The byte after the four letters of the magic holds the version. Changing it also spoils the
    // check word, so the expected reason shows that the version is tested first.
    version[4] = 9;
    std::string trailing = good + "x";
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a game record"},
        {"foreign", "PK\x03\x04 some archive", "not a game record"},
        {"magic only", "BRKR", "cut short"},
        {"another version", version, "another version"},
        {"one bit changed", flipped, "check word"},
        {"cut short", good.substr(0, good.size() - 7), "check word"},
        {"a byte after the end", trailing, "check word"},
    };
    for (const Case& c : cases) {
        BRKRecord out;
        std::string error;
        EXPECT_FALSE(decodes(c.bytes, &out, &error)) << c.what;
        // Only part of the message is compared, so its wording may change around the key phrase.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace

namespace boardtest {
namespace {

class RecordKeepingTest : public BoardTest {
protected:
    std::string kept(const char* name) {
        const std::string path = writableFolder() + name;
        // Without the flush, a save still waiting in the writer would leave the previous file, or
        // none, to be read.
        eng::SaveWriter::getInstance()->flush();
        const std::vector<unsigned char> bytes = eng::FileUtils::getInstance()->getDataFromFile(path);
        return std::string(bytes.begin(), bytes.end());
    }

    // Swipes the first direction that moves until the game is lost; returns the score.
    int playToLoss(uint32_t seed) {
        board->start(false, seed);
        step();
        const BRKBackend::Straight cycle[] = {BRKBackend::Left, BRKBackend::Down, BRKBackend::Right, BRKBackend::Up};
        // The limit of 2000 turns ends a game that is never lost, and the status check after the
        // loop then reports it.
        for (int turn = 0; board->getStatus() == BRKBackend::Playing && turn < 2000; ++turn) {
            for (int k = 0; k < 4 && board->getStatus() == BRKBackend::Playing; ++k)
                board->doMove(cycle[(turn + k) % 4]);
            finishTurn();
        }
        EXPECT_EQ(board->getStatus(), BRKBackend::Ended);
        return board->getScore();
    }
};

TEST_F(RecordKeepingTest, TheLastGameAndTheBestOneAreKeptInTheWritableFolder) {
    // A best record left by an earlier run could beat the first game and break the comparison of
    // the two files below.
    std::remove((writableFolder() + BRKRecord::kBestFile).c_str());
    const int first = playToLoss(11);
    BRKRecord last;
    std::string error;
    ASSERT_TRUE(decodes(kept(BRKRecord::kLastFile), &last, &error)) << error;
    EXPECT_EQ(last.getSeed(), 11u);
    EXPECT_EQ(last.getResult().score, first);
    EXPECT_EQ(last.getResult().ending, board->getEnding());
    EXPECT_EQ(last.getTurns(), last.getResult().turns);
    EXPECT_EQ(kept(BRKRecord::kBestFile), kept(BRKRecord::kLastFile)) << "the first game is the best so far";

    // A video's gold is part of the game; it is noted before the next swipe.
    board->start(false, 12);
    step();
    // The gold is credited before any swipe, so it must be the record's first move. This game is
    // left unfinished, and its seed, 12, takes no part in the scores tracked below.
    board->creditVideoGold(300);
    ASSERT_EQ(board->getRecord().getMoves().size(), 1u);
    EXPECT_EQ(board->getRecord().getMoves()[0].kind, BRKRecord::VideoGold);

    // Later games: the last record is always the newest game's, the best one the highest scoring game's.
    uint32_t bestSeed = 11;
    // This counter hides the method of the same name, which is why the calls in the loop go
    // through this.
    int bestScore = first, replaced = 0, kept = 0;
    for (uint32_t seed = 13; seed < 25; ++seed) {
        const int score = playToLoss(seed);
        // Only a higher score replaces the best record; an equal one leaves the earlier game in
        // place.
        if (score > bestScore) {
            bestScore = score;
            bestSeed = seed;
            ++replaced;
        } else {
            ++kept;
        }
        BRKRecord best;
        ASSERT_TRUE(decodes(this->kept(BRKRecord::kBestFile), &best, &error)) << error;
        EXPECT_EQ(best.getSeed(), bestSeed) << "after seed " << seed;
        ASSERT_TRUE(decodes(this->kept(BRKRecord::kLastFile), &last, &error)) << error;
        EXPECT_EQ(last.getSeed(), seed);
    }
    // Both outcomes must have occurred among the twelve games, or the loop would have tested only
    // one of the rules.
    EXPECT_GT(replaced, 0);
    EXPECT_GT(kept, 0);
}

TEST_F(RecordKeepingTest, AGameAfterTheFirstKeepsItsRecordsWithoutAFileCallOnTheMainThread) {
    playToLoss(11);
    // Writes of the first game are finished before the observer is set, so only calls made during
    // the second game are seen.
    eng::SaveWriter::getInstance()->flush();
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::string> mainThreadCalls;
    eng::FileUtils::getInstance()->setDiskCallObserver([&](const std::string& path) {
        // Calls from other threads are dropped before the vector is touched, so it is used by one
        // thread only and needs no lock.
        if (std::this_thread::get_id() == main) mainThreadCalls.push_back(path);
    });
    const int score = playToLoss(13);
    // The observer refers to local variables and would also notice the test's own file reading
    // below, so it is removed first.
    eng::FileUtils::getInstance()->setDiskCallObserver({});
    EXPECT_TRUE(mainThreadCalls.empty()) << testing::PrintToString(mainThreadCalls);
    BRKRecord last;
    std::string error;
    ASSERT_TRUE(decodes(kept(BRKRecord::kLastFile), &last, &error)) << error;
    EXPECT_EQ(last.getResult().score, score);
}

}  // namespace
}  // namespace boardtest
