#include <gtest/gtest.h>

#include "BoardScreenFixture.h"
#include "eng/base/Scheduler.h"
#include "screens/ReplayPlayer.h"

namespace boardtest {
namespace {

class ReplayPlayerTest : public BoardScreenTest {
protected:
    void pressSpace() {
        for (bool pressed : {true, false}) {
            eng::EventKeyboard key(eng::EventKeyboard::KeyCode::KEY_SPACE, pressed);
            director->getEventDispatcher()->dispatchKeyboardEvent(key);
        }
    }
    float timeScale() const { return director->getScheduler()->getTimeScale(); }
};

// Run on the game's frames, the player restarts the board on the screen from its record's seed and plays it out;
// the space key switches between normal speed and faster, and stopping ends both.
TEST_F(ReplayPlayerTest, RunPlaysOnTheFramesWithTheSpaceKeySwitchingSpeed) {
    const BRKRecord& started = board->getRecord();
    BRKRecord record;
    record.begin(started.getSeed() + 11, started.getStartGold(), started.getStartKingLevel(),
                 started.getStartKingExp());
    for (int i = 0; i < BRKRecord::kSkills; ++i) record.setSkillCost(i, started.getSkillCost(i));
    ReplayPlayer player(record);
    player.run();
    step();
    EXPECT_EQ(board->getSeed(), record.getSeed());
    pressSpace();
    EXPECT_FLOAT_EQ(timeScale(), ReplayPlayer::kFastSpeed);
    pressSpace();
    EXPECT_FLOAT_EQ(timeScale(), 1.f);

    pressSpace();
    stepSeconds(1.f);
    ASSERT_TRUE(player.isDone());
    EXPECT_EQ(player.getProblem(), "the moves end before the game is lost");
    EXPECT_GT(player.getSecondsDone(), 0.f);
    player.stop();
    EXPECT_FLOAT_EQ(timeScale(), 1.f);
    const float done = player.getSecondsDone();
    stepSeconds(0.5f);
    EXPECT_EQ(player.getSecondsDone(), done) << "no longer on the frames";
    pressSpace();
    EXPECT_FLOAT_EQ(timeScale(), 1.f) << "nor on the keys";
}

}  // namespace
}  // namespace boardtest
