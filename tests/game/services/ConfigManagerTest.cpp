/*
 * Checks the player's kept progress: the experience curves, the 24-byte save file with its check
 * word, and what a load makes of damaged, forged or half-replaced saves. Tests either change a
 * ConfigManager through calls such as addGold and addExp, or write bytes built by saveBytes and
 * look at what a newly loaded one reads. pullCache is the call that sends changes to the disk;
 * where a write is made to fail, SaveWriter is flushed before the file is looked at. The last test
 * adds an NvManager to follow a best score to the leaderboard.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FailingReplaceSteps.h"
#include "ServicesTestSupport.h"
#include "data/NvBuffer.h"
#include "eng/base/FileUtils.h"
#include "eng/base/SaveWriter.h"
#include "eng/plugins/LocalLeaderboard.h"
#include "services/ConfigManager.h"
#include "services/NvManager.h"

namespace {

using servicestest::ServicesTest;

// With these numbers the game needs for levels 2, 3 and 4 are 30, 65 and 110. The king need is the
// game need times the first king number, less the second, plus the third times the level: 30 * 2 -
// 5 + 3 * 2 = 61 for level 2.
const char* const kTuning = R"({"gameParm":[10,5],"kingParm":[2,5,3],"config":{"goldTutorial":100}})";

// The field order is the file's order after the check word, and the tests fill it by position: {7,
// 30, 900, 1, 5000} is king level 7 with 30 experience, 900 gold, the reward taken and a best of
// 5000.
struct Progress {
    int kingLevel, kingExp, gold, reward, best;
};

// The 24 bytes of the save file for `p`, with its check word unless one is given.
std::string saveBytes(const Progress& p, bool fixCheck = true, int check = 0) {
    NvBuffer buffer(ConfigManager::kSaveSize);
    // The check word is the exclusive or of the five values and comes first, so the values start
    // at byte 4. {7, 30, 900, 1, 5000} gives 4116.
    buffer.putInt(fixCheck ? (p.kingLevel ^ p.kingExp ^ p.gold ^ p.reward ^ p.best) : check);
    for (int v : {p.kingLevel, p.kingExp, p.gold, p.reward, p.best}) buffer.putInt(v);
    // Six ints of four bytes leave the position at 24. Passing the length keeps the zero bytes, at
    // which a plain C string would end.
    return std::string(reinterpret_cast<char*>(buffer.getData()), buffer.getPosition());
}

class ConfigManagerTest : public ServicesTest {
protected:
    // The constructor reads the save file, so a test's writeSave has to come before this call. The
    // deleter calls release because the object is handed back that way and not by delete; the null
    // manager means there is no leaderboard behind it.
    std::unique_ptr<ConfigManager, void (*)(ConfigManager*)> load(const char* tuning = kTuning) {
        return {new ConfigManager(tuning, nullptr), [](ConfigManager* c) { c->release(); }};
    }
    std::string saved() { return eng::FileUtils::getInstance()->getStringFromFile(path(ConfigManager::kSaveFile)); }
    void writeSave(const std::string& bytes) {
        ASSERT_TRUE(eng::FileUtils::getInstance()->writeStringToFile(bytes, path(ConfigManager::kSaveFile)));
    }
};

TEST_F(ConfigManagerTest, LevelCurvesFollowTheTuning) {
    auto config = load();
    EXPECT_EQ(config->getNeedExp(2, false), 30);
    EXPECT_EQ(config->getNeedExp(3, false), 65);
    EXPECT_EQ(config->getNeedExp(2, true), 61);

    // Two levels are paid for: 100 - 30 = 70 reaches level 2 and 70 - 65 = 5 reaches level 3. Both
    // arguments are changed in place, and the result is the need of the next level, 110.
    int exp = 100, level = 1;
    EXPECT_EQ(config->updateLevel(exp, level, false), 110);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(exp, 5);

    EXPECT_EQ(config->getInt("config", 0), 0) << "the tuning document is the value itself";
    EXPECT_EQ(config->at("config")->getInt("goldTutorial", 0), 100);
}

// Any amount of experience covers a need of zero or less, so a loop that climbs while the
// experience suffices would not end. updateLevel has to return such a need and leave the level
// alone. The king numbers 1, 0, 0 make the king need equal to the game need, so addExp runs into
// the same case.
TEST_F(ConfigManagerTest, TuningThatGivesNoPositiveNeedNeverStalls) {
    for (const char* tuning :
         {"", "{}", R"({"gameParm":[0,0],"kingParm":[1,0,0]})", R"({"gameParm":[-5,1],"kingParm":[1,0,0]})"}) {
        SCOPED_TRACE(tuning);
        auto config = load(tuning);
        int exp = 1000, level = 1;
        EXPECT_LE(config->updateLevel(exp, level, false), 0);
        EXPECT_EQ(level, 1);
        config->addExp(1000);
        EXPECT_EQ(config->getKingLevel(), 1);
    }
}

TEST_F(ConfigManagerTest, KingLevelStopsAtFiftyAndTheExperienceIsSpent) {
    writeSave(saveBytes({50, 0, 0, 0, 0}));
    auto config = load();
    ASSERT_EQ(config->getKingLevel(), 50);
    int need51 = config->getNeedExp(51, true);
    // The game need for level 51 is 13505, and 13505 * 2 - 5 + 3 * 51 = 27158. The curve itself
    // goes on past level 50; it is the level that stops.
    EXPECT_EQ(need51, 27158);
    config->addExp(need51 + 7);
    EXPECT_EQ(config->getKingLevel(), 50);
    EXPECT_EQ(config->getKingExp(), 7);

    // The save of the level 50 player has to go first, or the next load would start from it.
    eng::FileUtils::getInstance()->removeFile(path(ConfigManager::kSaveFile));
    auto fresh = load();
    fresh->addExp(61 + 100);  // needKing(2) = 61, needKing(3) = 65 * 2 - 5 + 9 = 134
    EXPECT_EQ(fresh->getKingLevel(), 2);
    EXPECT_EQ(fresh->getKingExp(), 100);
}

TEST_F(ConfigManagerTest, SaveAndLoadRoundTripInTheFixedLayout) {
    {
        auto config = load();
        config->addGold(1250);
        config->addGold(-250);
        config->addExp(100);
        config->updateBest(4321);
        config->setTutorialReward(true);
        config->pullCache();
        // 1250 - 250 leaves 1000 gold, and 100 experience pays the 61 for king level 2 with 39
        // left. Comparing whole strings fixes the order, width and check word of the layout, which
        // saves already on players' devices depend on.
        EXPECT_EQ(saved(), saveBytes({config->getKingLevel(), config->getKingExp(), 1000, 1, 4321}));
    }
    auto config = load();
    EXPECT_EQ(config->getGold(), 1000);
    EXPECT_EQ(config->getBest(), 4321);
    EXPECT_TRUE(config->getTutorialReward());
    EXPECT_EQ(config->getKingLevel(), 2);
    EXPECT_EQ(config->getKingExp(), 39);
}

TEST_F(ConfigManagerTest, DamagedShortOrEditedSavesLoadAsAFreshPlayer) {
    std::string good = saveBytes({7, 30, 900, 1, 5000});
    std::string editedGold = good;
    // Bytes 0 to 3 are the check word, 4 to 7 the king level and 8 to 11 its experience, so byte
    // 12 belongs to the gold. One changed bit there no longer fits the check word.
    editedGold[12] ^= 0x40;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short", good.substr(0, 23)},
        {"gold edited", editedGold},
        {"wrong check", saveBytes({7, 30, 900, 1, 5000}, false, 12345)},
    };
    // A refused save is dropped whole: the king level 7 is still intact in the edited file, yet it
    // is not taken over either.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeSave(c.bytes);
        auto config = load();
        EXPECT_EQ(config->getKingLevel(), 1);
        EXPECT_EQ(config->getKingExp(), 0);
        EXPECT_EQ(config->getGold(), 0);
        EXPECT_EQ(config->getBest(), 0);
        EXPECT_FALSE(config->getTutorialReward());
    }
    writeSave(good + "trailing bytes");
    EXPECT_EQ(load()->getGold(), 900) << "a longer file still holds its first 24 bytes";
}

// saveBytes computes a matching check word here, so the load accepts these files and the range of
// each value is what remains to be enforced. Values already in range, like the 5 experience beside
// a king level of INT32_MAX, stay as they are.
TEST_F(ConfigManagerTest, ForgedSavesWithAValidCheckWordAreClampedToWhatTheGameProduces) {
    struct Case {
        const char* what;
        Progress saved;
        Progress loaded;
    } cases[] = {
        {"king level past the top", {INT32_MAX, 5, 10, 0, 20}, {50, 5, 10, 0, 20}},
        {"king level below one", {-3, 5, 10, 0, 20}, {1, 5, 10, 0, 20}},
        {"king level zero", {0, 5, 10, 0, 20}, {1, 5, 10, 0, 20}},
        {"negative amounts", {4, -1, INT32_MIN, 1, -70}, {4, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeSave(saveBytes(c.saved));
        auto config = load();
        EXPECT_EQ(config->getKingLevel(), c.loaded.kingLevel);
        EXPECT_EQ(config->getKingExp(), c.loaded.kingExp);
        EXPECT_EQ(config->getGold(), c.loaded.gold);
        EXPECT_EQ(config->getTutorialReward(), c.loaded.reward != 0);
        EXPECT_EQ(config->getBest(), c.loaded.best);
        // The clamped values must also be fit to play on with, not just to be read.
        config->addExp(1000);
        EXPECT_GE(config->getKingExp(), 0);
        EXPECT_LE(config->getKingLevel(), 50);
    }

    // Both amounts start at the largest int, where any plain addition would overflow.
    writeSave(saveBytes({50, INT32_MAX, INT32_MAX, 0, 0}));
    auto config = load();
    config->addGold(500);
    EXPECT_EQ(config->getGold(), INT32_MAX) << "gold stops at the top instead of turning negative";
    config->addExp(INT32_MAX);
    EXPECT_GE(config->getKingExp(), 0);
    EXPECT_EQ(config->getKingLevel(), 50);
}

// Each system call of the replace fails in turn; the reload must find exactly the old or the new save.
TEST_F(ConfigManagerTest, AFailureAtAnyStepOfTheSaveKeepsAWholeSave) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    for (const char* failing : {"write", "syncFile", "rename", "syncFolder"}) {
        SCOPED_TRACE(failing);
        // The real steps have to be in place for the first save, since it supplies the whole old
        // file that the failing one is compared with.
        files->setReplaceSteps(eng::FileUtils::systemReplaceSteps());
        auto config = load();
        config->addGold(100);
        config->pullCache();
        std::string before = saved();
        ASSERT_EQ(before.size(), 24u);

        files->setReplaceSteps(failingReplaceSteps(failing));
        config->addGold(55);
        config->pullCache();
        eng::SaveWriter::getInstance()->flush();
        // The gold is now 155 over a saved 100. A step that fails before the new file takes the
        // old one's place leaves 100 on the disk, a later one may leave 155, so both are accepted
        // but no mixture.
        std::string after = saveBytes({1, 0, config->getGold(), 0, 0});
        files->setReplaceSteps(eng::FileUtils::systemReplaceSteps());

        std::string onDisk = saved();
        EXPECT_TRUE(onDisk == before || onDisk == after);
        auto reloaded = load();
        EXPECT_TRUE(reloaded->getGold() == config->getGold() - 55 || reloaded->getGold() == config->getGold());
        EXPECT_NE(reloaded->getGold(), 0) << "the player's progress survives";
        // Removed so that the file one round leaves behind cannot pass for the next round's save.
        files->removeFile(path(ConfigManager::kSaveFile));
    }
}

// A failing save is told once, retried with every later save, and told again only after one has worked.
TEST_F(ConfigManagerTest, ASaveThatFailsIsToldOnceAndRetriedWithTheNextSave) {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string save = path(ConfigManager::kSaveFile);
    auto config = load();
    // flush waits until the write has been tried, and the frame after it gives the game a turn to
    // report the outcome, so the event count can be relied on afterwards.
    auto saveAndSettle = [&] {
        config->pullCache();
        eng::SaveWriter::getInstance()->flush();
        frame();
    };
    hub->clearEvents();
    // A file cannot take the place of a folder, so saves fail until the folder is removed.
    ASSERT_TRUE(files->createDirectory(save)) << "brk.dat is a folder";
    config->addGold(7);
    saveAndSettle();
    config->addGold(1);
    saveAndSettle();
    EXPECT_EQ(hub->getEventCount(), 1u) << "one notice for a run of failures";

    ASSERT_TRUE(files->removeDirectory(save));
    // No gold is added before this save: the 7 and the 1 from the failed ones are still in memory
    // and reach the disk together as 8.
    saveAndSettle();
    EXPECT_EQ(saved(), saveBytes({1, 0, 8, 0, 0})) << "the next save after the cause is gone keeps everything";
    EXPECT_EQ(hub->getEventCount(), 1u);

    files->setReplaceSteps(failingReplaceSteps("write"));  // the disk is full
    config->addGold(1);
    saveAndSettle();
    files->setReplaceSteps(eng::FileUtils::systemReplaceSteps());
    EXPECT_EQ(hub->getEventCount(), 2u) << "a new failure after a save that worked is told again";
    // The manager holds 9 gold by now, while the file keeps the 8 of the last save that worked.
    EXPECT_EQ(saved(), saveBytes({1, 0, 8, 0, 0}));
    hub->clearEvents();
}

TEST_F(ConfigManagerTest, OnlyAHigherScoreBecomesTheBestAndIsSubmitted) {
    auto* leaderboard = new eng::LocalLeaderboard(path("leaderboard.json"), "Ann");
    NvManager::Services services;
    // The services take ownership and move into the manager, so the plain pointer is good until nv
    // is released.
    services.leaderboard.reset(leaderboard);
    NvManager* nv = new NvManager("", std::move(services));
    writeSave(saveBytes({1, 0, 0, 0, 100}));
    ConfigManager* config = new ConfigManager(kTuning, nv);

    config->updateBest(90);
    EXPECT_EQ(config->getBest(), 100);
    EXPECT_TRUE(leaderboard->getTopScores("", 20).empty()) << "nothing submitted";
    config->updateBest(120);
    EXPECT_EQ(config->getBest(), 120);
    std::vector<eng::LocalLeaderboard::Entry> top = leaderboard->getTopScores("", 20);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].score, 120);

    // The store goes before the manager, because its release takes back the callback it had set
    // there; the manager must still exist for that.
    config->release();
    EXPECT_FALSE(nv->getOnScoreRestore()) << "a released store leaves no callback behind";
    nv->release();
}

}  // namespace
