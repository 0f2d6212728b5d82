// The join effects and the flying join numbers are used again by later turns instead of made anew.
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "SkeletonProbe.h"
#include "widgets/NvLabelImage.h"

namespace boardtest {
namespace {

using B = BRKBlock;

// Plays the same join twice and compares node addresses to prove reuse. The first pair has to
// leave the board before the second join, or there would be nothing free to take.
class EffectReuseTest : public BoardTest {
protected:
    std::vector<eng::Node*> boardChildren(const std::function<bool(eng::Node*)>& match) const {
        std::vector<eng::Node*> found;
        for (eng::Node* child : board->getBoardLayer()->getChildren())
            if (match(child)) found.push_back(child);
        return found;
    }
    // Other image labels may share the board layer, so the z-order of 10 is part of the test.
    static bool isNumber(eng::Node* n) { return dynamic_cast<NvLabelImage*>(n) && n->getLocalZOrder() == 10; }

    // A two-dragon join on row 0; returns its effect and its number.
    std::pair<eng::RefPtr<eng::Node>, eng::RefPtr<eng::Node>> join() {
        emptyBoard();
        put(B::Dragon, 3, 0);
        put(B::Dragon, 4, 0);
        board->doMove(BRKBackend::Left);
        finishTurn();
        auto effects = boardChildren([](eng::Node* n) { return playing(n) == "2block"; });
        auto numbers = boardChildren(isNumber);
        EXPECT_EQ(effects.size(), 1u);
        EXPECT_EQ(numbers.size(), 1u);
        // EXPECT does not stop the helper, so a wrong count returns two null references, which the
        // caller's ASSERT catches before they are used.
        if (effects.size() != 1 || numbers.size() != 1) return {};
        // The references keep both nodes alive off the board. Without them a freed node's address
        // could be given to a new one and look like reuse.
        return {effects[0], numbers[0]};
    }
};

TEST_F(EffectReuseTest, ALaterJoinTakesTheEffectAndTheNumberOfAnEarlierOne) {
    auto first = join();
    ASSERT_TRUE(first.first && first.second);
    stepSeconds(2.f);
    EXPECT_EQ(first.first->getParent(), nullptr) << "the finished effect left the board";
    EXPECT_EQ(first.second->getParent(), nullptr) << "the faded number left the board";
    EXPECT_TRUE(boardChildren(isNumber).empty());

    auto second = join();
    EXPECT_EQ(second.first.get(), first.first.get());
    EXPECT_EQ(second.second.get(), first.second.get());
    EXPECT_EQ(second.second->getOpacity(), 255) << "shown again from full opacity";
    // The dragons start in columns 3 and 4 and slide left, so the join happens in column 0, and
    // reused nodes must be placed there again.
    EXPECT_EQ(second.second->getPosition(), board->getLocation(0, 0));
    EXPECT_EQ(second.first->getPosition(), board->getLocation(0, 0));
}

}  // namespace
}  // namespace boardtest
