/*
 * Plays whole games on a board and reduces each to a comparable result, to show that the seed and
 * the swipes alone fix how a game goes. One reference game is replayed at other frame rates, with
 * extra presentation draws and with an offscreen renderer, and must match each time, while another
 * seed must not. A separate test checks that a starting seed fixes the game seeds that follow it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BoardFixture.h"
#include "board/BRKRandom.h"
#include "eng/render/OffscreenRenderBackend.h"

namespace boardtest {
namespace {

// What a game came to, and the tiles on its board at the end.
struct Outcome {
    int turns = 0, score = 0, level = 0, gold = 0;
    BRKBackend::Ending ending = BRKBackend::NotEnded;
    std::vector<int> kinds;
    bool operator==(const Outcome& o) const {
        return turns == o.turns && score == o.score && level == o.level && gold == o.gold && ending == o.ending &&
               kinds == o.kinds;
    }
};

class GameStreamTest : public BoardTest {
protected:
    // One game from `seed`: each turn the first of a fixed cycle of swipes that moves, stepped at `fps`; up to
    // 120 turns. `noise` presentation draws are spent before every turn, as a busier screen would.
    Outcome play(uint32_t seed, float fps, int noise) {
        const float dt = 1.f / fps;
        board->start(false, seed);
        step(1, dt);
        const int goldAtStart = board->getGoldShown();
        const BRKBackend::Straight cycle[] = {BRKBackend::Left, BRKBackend::Down, BRKBackend::Right, BRKBackend::Up};
        Outcome outcome;
        while (board->getStatus() == BRKBackend::Playing && outcome.turns < 120) {
            for (int i = 0; i < noise; ++i) BRKRandom::presentation().next();
            // A swipe that moves nothing leaves the status at Playing, so the next direction is
            // tried; one that moves tiles sets Resolving and ends the loop. When turns is 5 the
            // order starts at index 1, Down.
            for (int k = 0; k < 4 && board->getStatus() == BRKBackend::Playing; ++k)
                board->doMove(cycle[(outcome.turns + k) % 4]);
            ++outcome.turns;
            // The wait is capped at three seconds of game time, 90 steps at 30 frames a second, so
            // a turn that never settles cannot hang the test.
            for (int i = 0; i < static_cast<int>(3.f * fps) && board->getStatus() == BRKBackend::Resolving; ++i)
                step(1, dt);
        }
        outcome.score = board->getScore();
        outcome.level = board->getLevel();
        // Gold is taken as a difference, since the games share one board and a later one may start
        // with a different total.
        outcome.gold = board->getGoldShown() - goldAtStart;
        outcome.ending = board->getEnding();
        for (int c = 0; c < BRKBackend::kCols; ++c)
            for (int r = 0; r < BRKBackend::kRows; ++r)
                outcome.kinds.push_back(board->getTile(c, r) ? board->getTile(c, r)->getIndex() : -1);
        // A lost game's closing scenes belong to it.
        step(static_cast<int>(5.f * fps), dt);
        return outcome;
    }
};

TEST_F(GameStreamTest, SeedAndMovesDecideTheGameAtAnyFrameRateAndRenderer) {
    const Outcome reference = play(515, 60.f, 0);
    // Without these two checks, games that ended at once would compare equal and prove nothing.
    ASSERT_GT(reference.turns, 20);
    ASSERT_GT(reference.score, 0);
    for (float fps : {30.f, 144.f}) EXPECT_TRUE(play(515, fps, 0) == reference) << fps << " frames a second";
    EXPECT_TRUE(play(515, 60.f, 7) == reference) << "with presentation draws between turns";

    eng::OffscreenRenderBackend offscreen(320, 480);
    director->setRenderBackend(&offscreen);
    const Outcome drawn = play(515, 60.f, 0);
    // The backend is a local object, so the director must let go of it before the test returns.
    director->setRenderBackend(nullptr);
    EXPECT_TRUE(drawn == reference) << "offscreen renderer";

    EXPECT_FALSE(play(516, 60.f, 0) == reference) << "another seed plays another game";
}

TEST(GameSeedsTest, TheFirstGameTakesTheGivenSeedAndLaterOnesFollowFromIt) {
    BRKRandom::seedGames(42);
    const uint32_t first = BRKRandom::nextGameSeed(), second = BRKRandom::nextGameSeed();
    EXPECT_EQ(first, 42u);
    BRKRandom::seedGames(42);
    EXPECT_EQ(BRKRandom::nextGameSeed(), first);
    EXPECT_EQ(BRKRandom::nextGameSeed(), second);
    EXPECT_NE(second, first);
}

}  // namespace
}  // namespace boardtest
