/*
 * Uses the skills as a player does, by tapping a skill button and then USE on the preview, and
 * checks price, remaining uses, gold, hints and the effect on the board. The king's level decides
 * the level of each skill and is read from stored progress, so a test writes the progress and
 * opens a new screen to choose it. Level limits and prices come from the skills' own thresholds,
 * which keeps the tests valid when those numbers change. Some refusals come at the first tap and
 * others after USE, and neither kind may cost anything.
 */
#include <gtest/gtest.h>

#include "BoardScreenFixture.h"
#include "board/SkillPreview.h"
#include "ui/ConfirmPopup.h"
#include "widgets/NvButton.h"

namespace boardtest {
namespace {

using B = BRKBlock;
using C = BRKCharacter;

constexpr int kBoost = 0, kReinforce = 1, kDragonThunder = 2, kCatapultThunder = 3;
// Stored thresholds: d0, d1, d2, d5, d6, d3, d4.
constexpr int kLevel1 = 0, kLevel3 = 2, kCostLow = 5, kCostHigh = 6;

class SkillTest : public BoardScreenTest {
protected:
    Progress progress() const override {
        Progress p;
        p.kingLevel = kingLevel;
        // Plenty of gold, so that price stops a use just where a test takes the gold away.
        p.gold = 100000;
        return p;
    }

    // Looked up on each call, because reopening the screen brings a new board with new skills.
    BRKSkill* skill(int i) const { return board->getSkill(i); }
    int thres(int skillIndex, int i) const { return skill(skillIndex)->getThres(i); }

    // Click, then USE on the preview; false when no preview opened.
    bool use(int i) {
        // True means that the preview opened and USE was tapped, not that the skill worked: a full
        // board or a missing target is refused after USE, still with true.
        tap(skill(i));
        SkillPreview* preview = board->getPreview();
        if (!preview || !preview->isShowing()) return false;
        tap(preview->getUseButton());
        return true;
    }
    // The king's experience that reaches `level`.
    void raiseKingTo(int level) {
        // Adds the experience still lacking for the next level as score, one level at a time,
        // since modifyScore also feeds the king's experience.
        while (board->getKingLevel() < level)
            board->modifyScore(player()->getNeedExp(board->getKingLevel() + 1, true) - player()->getKingExp());
        step();
    }
    int unlockEffects(int i) const {
        int n = 0;
        // Counts the effects instead of looking for one, so that an effect started twice fails the
        // test.
        for (eng::Node* child : skill(i)->getChildren()) n += child->getName() == "skill_unlock" ? 1 : 0;
        return n;
    }

    int kingLevel = 1;
};

// King level 1 leaves every skill locked; each test sets the level it needs and reopens the screen.
class LevelledSkillTest : public SkillTest {
protected:
    // The level must be stored before the screen opens. Afterwards gold is back at the amount from
    // progress(), so a test that needs less must take it away after this call.
    void reopenAt(int level) {
        kingLevel = level;
        writeProgress(progress());
        openScreen(false);
    }
};

TEST_F(LevelledSkillTest, PricesRiseWithEachUseAndStartAgainAtTheBaseNextGame) {
    reopenAt(thres(kBoost, kLevel1));
    const int base = thres(kBoost, kCostLow);
    ASSERT_EQ(skill(kBoost)->getLevel(), 1);
    // The n-th use costs n times the base: with a base of 100 the three uses cost 100, 200 and
    // 300.
    for (int n = 1; n <= 3; ++n) {
        const int gold = board->getGoldShown();
        ASSERT_TRUE(use(kBoost)) << "use " << n;
        EXPECT_EQ(gold - board->getGoldShown(), base * n) << "use " << n;
        EXPECT_EQ(player()->getGold(), board->getGoldShown());
        EXPECT_EQ(skill(kBoost)->getRemain(), 5 - n);
    }
    board->start(false);
    EXPECT_EQ(skill(kBoost)->getCost(), base);
    EXPECT_EQ(skill(kBoost)->getRemain(), 5);
}

TEST_F(LevelledSkillTest, TheFirstGameAfterLaunchPricesAHighSkillAtTheLowBase) {
    reopenAt(thres(kBoost, kLevel3));
    EXPECT_EQ(skill(kBoost)->getLevel(), 3);
    EXPECT_EQ(skill(kBoost)->getRemain(), 10);
    // The level is already 3 here, yet the price is the low one, because the base is chosen as a
    // game starts. The next start knows the level and takes the high price.
    EXPECT_EQ(skill(kBoost)->getBaseCost(), thres(kBoost, kCostLow)) << "no level before the first game";
    board->start(false);
    EXPECT_EQ(skill(kBoost)->getBaseCost(), thres(kBoost, kCostHigh));
}

TEST_F(LevelledSkillTest, LevellingUpMidGameAddsUsesOrUnlocksWithTheEffect) {
    // One king level short of skill level 3, so the rise happens during the game and after a use
    // has already raised the price.
    reopenAt(thres(kBoost, kLevel3) - 1);
    ASSERT_EQ(skill(kBoost)->getLevel(), 2);
    ASSERT_TRUE(use(kBoost));
    const int remain = skill(kBoost)->getRemain();
    const int cost = skill(kBoost)->getCost();
    raiseKingTo(thres(kBoost, kLevel3));
    EXPECT_EQ(skill(kBoost)->getLevel(), 3);
    // Level 3 allows 10 uses and level 2 allows 5, so the difference is added to what is left: 4
    // after one use becomes 9.
    EXPECT_EQ(skill(kBoost)->getRemain(), remain + 5);
    EXPECT_EQ(skill(kBoost)->getCost(), cost) << "the price runs on";
    EXPECT_EQ(unlockEffects(kBoost), 1);

    // The skill that unlocks last starts fresh when the king reaches its first level.
    int locked = 0;
    // Finds the skill with the highest first threshold; on a tie the lower index stays.
    for (int i = 0; i < BRKBackend::kSkills; ++i)
        if (thres(i, kLevel1) > thres(locked, kLevel1)) locked = i;
    reopenAt(thres(locked, kLevel1) - 1);
    ASSERT_EQ(skill(locked)->getLevel(), 0);
    raiseKingTo(thres(locked, kLevel1));
    EXPECT_EQ(skill(locked)->getLevel(), 1);
    EXPECT_EQ(skill(locked)->getRemain(), 5);
    EXPECT_EQ(skill(locked)->getCost(), thres(locked, kCostLow));
    EXPECT_EQ(unlockEffects(locked), 1);
    EXPECT_FALSE(skill(locked)->getLockSprite()->isVisible());
}

TEST_F(LevelledSkillTest, RefusalsShowWhyAndSpendNothing) {
    int top = 0;
    // The king level at which the last of the skills unlocks, so the cases below are not refused
    // for a lock by accident.
    for (int i = 0; i < BRKBackend::kSkills; ++i) top = std::max(top, thres(i, kLevel1));
    struct Case {
        const char* what;
        int skill;
        std::function<void()> arrange;
        std::string hint;  // "" for the confirm popup
    };
    // The expected hints are built before any `arrange` runs, from the thresholds of the screen
    // opened at set-up.
    const Case cases[] = {
        {"locked", kBoost, [this] { reopenAt(thres(kBoost, kLevel1) - 1); },
         "Unlock at king level " + std::to_string(thres(kBoost, kLevel1))},
        {"not enough gold", kBoost,
         [this, top] {
             reopenAt(top);
             board->modifyGold(-board->getGoldShown(), false);
         },
         ""},
        {"full board", kReinforce,
         [this, top] {
             reopenAt(top);
             // A castle in each cell leaves the reinforcement no free place.
             std::vector<std::tuple<B::ID, int, int>> tiles;
             for (int col = 0; col < BRKBackend::kCols; ++col)
                 for (int row = 0; row < BRKBackend::kRows; ++row) tiles.emplace_back(B::Castle, col, row);
             layOut(tiles);
         },
         entry::getString(15)},
        {"no dragon", kDragonThunder,
         [this, top] {
             reopenAt(top);
             layOut({{B::Catapult, 0, 0}});
         },
         entry::getString(17)},
        {"no catapult", kCatapultThunder,
         [this, top] {
             reopenAt(top);
             layOut({{B::Dragon, 0, 0}});
         },
         entry::getString(16)},
    };
    for (const Case& c : cases) {
        c.arrange();
        // Read after `arrange`, which opens a new screen and may change gold and tiles.
        const int shown = board->getGoldShown(), stored = player()->getGold();
        const int remain = skill(c.skill)->getRemain(),
                  tiles = static_cast<int>(board->getTileContainer()->getChildrenCount());
        const bool previewed = use(c.skill);
        // The lock and the lack of gold, both tried on the boost, are refused at the first tap.
        // The other three cases depend on the board and are refused after USE, with the preview
        // already opened.
        EXPECT_EQ(previewed, c.skill != kBoost) << c.what;
        if (c.hint.empty()) {
            auto* confirm = topPopup<ConfirmPopup>();
            ASSERT_NE(confirm, nullptr) << c.what;
            EXPECT_EQ(confirm->getMessageLabel()->getString(),
                      "You need more Gold to use this skill, watch video now?");
            EXPECT_EQ(confirm->getAcceptLabel()->getString(), "Watch Now!");
            EXPECT_EQ(confirm->getCancelLabel()->getString(), "No, thanks");
        } else {
            EXPECT_EQ(hintShown(), c.hint) << c.what;
        }
        EXPECT_EQ(board->getGoldShown(), shown) << c.what;
        EXPECT_EQ(player()->getGold(), stored) << c.what;
        EXPECT_EQ(skill(c.skill)->getRemain(), remain) << c.what;
        EXPECT_EQ(static_cast<int>(board->getTileContainer()->getChildrenCount()), tiles) << c.what;
    }
}

TEST_F(LevelledSkillTest, AGameStartsWithTheUsesOfTheSkillsLevel) {
    constexpr int kLevel2 = 1;
    // Below the first threshold a skill has level 0 and no uses. Levels 1 and 2 both give 5 uses,
    // level 3 gives 10. The first game and a restarted one are checked separately.
    const struct {
        int kingLevel;
        int level, remain;
    } cases[] = {{thres(kBoost, kLevel1) - 1, 0, 0},
                 {thres(kBoost, kLevel1), 1, 5},
                 {thres(kBoost, kLevel2), 2, 5},
                 {thres(kBoost, kLevel3), 3, 10}};
    for (const auto& c : cases) {
        reopenAt(c.kingLevel);
        ASSERT_EQ(skill(kBoost)->getLevel(), c.level) << "king level " << c.kingLevel;
        EXPECT_EQ(skill(kBoost)->getRemain(), c.remain) << "skill level " << c.level << ", first game";
        board->start(false);
        EXPECT_EQ(skill(kBoost)->getRemain(), c.remain) << "skill level " << c.level << ", next game";
    }
}

TEST_F(LevelledSkillTest, GoldExactlyThePriceBuysAUseAndTheButtonDimsWhenItCannotBeUsed) {
    reopenAt(thres(kBoost, kLevel1));
    // The button shows its dimmed look through the selected state.
    auto dimmed = [this] { return skill(kBoost)->isSelected(); };
    const int cost = skill(kBoost)->getCost();
    // The change is relative, so this leaves exactly one gold less than the price whatever was
    // there before.
    board->modifyGold(cost - 1 - board->getGoldShown(), false);
    EXPECT_TRUE(dimmed()) << "one gold short";
    board->modifyGold(1, false);
    ASSERT_EQ(board->getGoldShown(), cost);
    EXPECT_FALSE(dimmed()) << "exactly the price";
    ASSERT_TRUE(use(kBoost)) << "the click opens the preview, not the video offer";
    EXPECT_EQ(topPopup<ConfirmPopup>(), nullptr);
    EXPECT_EQ(board->getGoldShown(), 0) << "the use is paid";
    EXPECT_EQ(skill(kBoost)->getRemain(), 4);
    EXPECT_TRUE(dimmed()) << "no gold left for the next, dearer use";
    board->modifyGold(100000, false);
    EXPECT_FALSE(dimmed());
    while (skill(kBoost)->getRemain() > 0) ASSERT_TRUE(use(kBoost));
    EXPECT_TRUE(dimmed()) << "out of uses";
    // Reopening restores the gold, so the lock alone explains the dimming.
    reopenAt(thres(kBoost, kLevel1) - 1);
    EXPECT_TRUE(dimmed()) << "locked";
}

TEST_F(LevelledSkillTest, OutOfUsesAfterTheLastOne) {
    reopenAt(thres(kBoost, kLevel1));
    while (skill(kBoost)->getRemain() > 0) ASSERT_TRUE(use(kBoost));
    const int gold = board->getGoldShown();
    // Refused at the first tap with a hint, so there is no preview and no charge.
    EXPECT_FALSE(use(kBoost));
    EXPECT_EQ(hintShown(), "This skill is out of times");
    EXPECT_EQ(board->getGoldShown(), gold);
}

TEST_F(LevelledSkillTest, EachSkillActsOnTheBoardOrTheBattle) {
    int top = 0;
    for (int i = 0; i < BRKBackend::kSkills; ++i) top = std::max(top, thres(i, kLevel1));
    reopenAt(top);

    const int castle = board->getCharacter(C::Castle)->getNumber();
    ASSERT_TRUE(use(kBoost));
    // The product is cut to an int before it is scaled, so level 3 with a ratio of 2.5 would count
    // as 7.
    EXPECT_EQ(board->getCharacter(C::Castle)->getNumber(),
              castle + BRKBackend::scaleScore(static_cast<int>(board->getLevel() * skill(kBoost)->getRatio())));
    EXPECT_TRUE(played(sounds(), "skill1.ogg"));

    // Holds targets for both thunders. With three catapults and two dragons, the counts afterwards
    // tell a skill that removes one tile from one that clears its kind.
    layOut({{B::Catapult, 0, 0}, {B::Catapult, 2, 1}, {B::Catapult, 4, 3}, {B::Dragon, 1, 0}, {B::Dragon, 3, 2}});
    ASSERT_TRUE(use(kCatapultThunder));
    EXPECT_EQ(countTiles(B::Catapult), 2) << "exactly one catapult goes";
    EXPECT_EQ(board->getStatus(), BRKBackend::Playing) << "no turn taken";
    ASSERT_TRUE(use(kDragonThunder));
    EXPECT_EQ(countTiles(B::Dragon), 0);
    EXPECT_EQ(board->getCharacter(C::Dragon)->getState(), C::HurtThunder);
    EXPECT_TRUE(played(sounds(), "skill3and4.ogg"));

    const int tiles = static_cast<int>(board->getTileContainer()->getChildrenCount());
    // The touches are sent one by one instead of through use(), so that the status can be read two
    // frames after USE, while the turn is still resolving.
    touchBegin(1, centreOf(skill(kReinforce)));
    step();
    touchEnd(1, centreOf(skill(kReinforce)));
    stepSeconds(0.3f);
    touchBegin(1, centreOf(board->getPreview()->getUseButton()));
    step();
    touchEnd(1, centreOf(board->getPreview()->getUseButton()));
    step(2);
    EXPECT_EQ(board->getStatus(), BRKBackend::Resolving) << "reinforcement takes a turn";
    stepSeconds(3.f);
    EXPECT_EQ(countTiles(B::Human), 1);
    // The one extra tile is the human itself. An ordinary spawn at the end of the turn would make
    // it two.
    EXPECT_EQ(static_cast<int>(board->getTileContainer()->getChildrenCount()), tiles + 1) << "and spawns nothing";
}

TEST_F(LevelledSkillTest, UseRechecksTheGameWhileThePreviewStayedOpen) {
    reopenAt(thres(kBoost, kLevel1));
    tap(skill(kBoost));
    ASSERT_TRUE(board->getPreview()->isShowing());
    // The gold was enough when the preview opened and is gone before USE is tapped, so the check
    // made at opening no longer holds. The second check must refuse with a hint and leave castle
    // and uses unchanged.
    board->modifyGold(-board->getGoldShown(), false);
    const int castle = board->getCharacter(C::Castle)->getNumber();
    tap(board->getPreview()->getUseButton());
    EXPECT_EQ(hintShown(), entry::getString(14));
    EXPECT_EQ(board->getCharacter(C::Castle)->getNumber(), castle);
    EXPECT_EQ(skill(kBoost)->getRemain(), 5);
}

}  // namespace
}  // namespace boardtest
