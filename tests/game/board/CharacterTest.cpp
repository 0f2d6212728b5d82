/*
 * Checks the board's four characters and its progress bar against a live board supplied by the
 * fixture. A test usually sets a character's number, applies the level that follows from it, steps
 * time forward, and then reads back figures, animations, skins and hit boxes. Levels count from 0
 * to 2, while animation and skin names count from 1. Expected coordinates are written as sums,
 * starting from the character's place on the board, so that each part of an offset can be seen.
 */
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "SkeletonProbe.h"
#include "board/BRKProgress.h"
#include "data/Obj.h"
#include "widgets/NvLabelImage.h"

namespace boardtest {
namespace {

// The index is not checked, so a test must know that the figure exists. The character keeps
// ownership.
eng::Node* figure(BRKCharacter* c, int i) { return asNode(c->getFigures()[i].get()); }

using C = BRKCharacter;

class CharacterTest : public BoardTest {
protected:
    C* character(C::Type type) const { return board->getCharacter(type); }
    // Sets the number and applies the look.
    void setLevelBy(C* c, int number, bool animated) {
        // The number alone changes no figures; updateLevel turns it into a look, with fades and
        // effects when animated and at once when not.
        c->setNumber(number);
        c->updateLevel(animated);
    }
};

TEST_F(CharacterTest, ThresholdsComeFromTheConfigurationScaled) {
    Obj* upgrade = progress()->at("upgrade");
    for (int t = 0; t < C::kTypes; ++t) {
        // The configuration is a flat list with two entries per type, low then high: type 1 reads
        // entries 2 and 3. Both pass through the same score scaling as the game's own thresholds.
        EXPECT_EQ(board->getCharacter(t)->getUpgradeLow(), BRKBackend::scaleScore(upgrade->getInt(2 * t))) << t;
        EXPECT_EQ(board->getCharacter(t)->getUpgradeHigh(), BRKBackend::scaleScore(upgrade->getInt(2 * t + 1))) << t;
    }
    EXPECT_EQ(character(C::Human)->getUpgradeLow(), 400);
    C* human = character(C::Human);
    // A threshold belongs to the level it opens: 399 is still level 0 and 400 is level 1, 1199 is
    // still level 1 and 1200 is level 2.
    for (auto [number, level] : {std::pair{0, 0}, {399, 0}, {400, 1}, {1199, 1}, {1200, 2}}) {
        human->setNumber(number);
        EXPECT_EQ(human->calcLevel(), level) << number;
    }
    human->modifyNumber(-100000, true);
    EXPECT_EQ(human->getNumber(), 0) << "never below 0";
    EXPECT_EQ(human->getLabel()->getString(), "0");
}

TEST_F(CharacterTest, TheCastleStandsBehindTheLandAndTheOthersInFrontOfIt) {
    eng::Node* land = childShowing(board->getWorldLayer(), "brk_land.png");
    ASSERT_NE(land, nullptr);
    // The land's order is the reference for the table below: -1 draws behind it and 2 in front.
    ASSERT_EQ(land->getLocalZOrder(), 1);
    struct Case {
        C::Type type;
        float x, y;
        int z;
    };
    // Later tests build their expected hit boxes and muzzle points from these positions, so moving
    // a character means changing those numbers too.
    const Case cases[] = {
        {C::Castle, -220, 50, -1}, {C::Dragon, 210, 45, 2}, {C::Human, -85, 40, 2}, {C::Catapult, 55, 40, 2}};
    for (const Case& c : cases) {
        C* placed = character(c.type);
        EXPECT_EQ(placed->getParent(), board->getWorldLayer()) << c.type;
        EXPECT_EQ(placed->getPosition(), eng::Vec2(c.x, c.y)) << c.type;
        EXPECT_EQ(placed->getLocalZOrder(), c.z) << c.type;
    }
}

TEST_F(CharacterTest, TroopsAtTheHighThresholdLineUpThreeFiguresToTheLeft) {
    C* human = character(C::Human);
    // Reaching the high threshold gives level 2, and troops show one figure more than their level,
    // hence three.
    setLevelBy(human, human->getUpgradeHigh(), false);
    ASSERT_EQ(human->getFigures().size(), 3u);
    EXPECT_EQ(human->getTag(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(figure(human, i)->getPositionX(), -35.f * i);
        EXPECT_EQ(figure(human, i)->getParent(), human);
        EXPECT_EQ(playing(figure(human, i)), "idle");
    }
    const eng::Rect box = human->getHitBox();
    // The left edge is the character's x, less the spread of the figures, less a margin of 20: -85
    // - 70 - 20 = -175. Three figures 35 apart spread over 70, which is also the width.
    EXPECT_FLOAT_EQ(box.origin.x, -85.f - 70.f - 20.f);
    EXPECT_FLOAT_EQ(box.origin.y, 40.f);
    EXPECT_FLOAT_EQ(box.size.width, 70.f);
    EXPECT_FLOAT_EQ(box.size.height, 30.f);

    setLevelBy(human, 0, false);
    // A single figure has no spread, so the width falls back to 25 and the left edge is -85 - 20 =
    // -105.
    EXPECT_FLOAT_EQ(human->getHitBox().size.width, 25.f) << "one figure: the minimum width";
    EXPECT_FLOAT_EQ(human->getHitBox().origin.x, -85.f - 20.f);
}

TEST_F(CharacterTest, DroppingALevelFadesAFigureOutAndRisingBringsTheSameOneBack) {
    C* catapult = character(C::Catapult);
    setLevelBy(catapult, catapult->getUpgradeHigh(), false);
    // Remembered to prove below that rising again brings back this very node and not a new one
    // that looks the same.
    eng::Node* third = figure(catapult, 2);
    setLevelBy(catapult, catapult->getUpgradeLow(), true);
    // The figure has to stay attached while it fades; only after the fade is it taken off the
    // character, and the figure list still holds it.
    EXPECT_EQ(third->getParent(), catapult) << "fading";
    stepSeconds(0.3f);
    EXPECT_EQ(third->getParent(), nullptr);
    EXPECT_EQ(catapult->getFigures().size(), 3u) << "kept for later";
    setLevelBy(catapult, catapult->getUpgradeHigh(), true);
    EXPECT_EQ(catapult->getFigures().size(), 3u) << "no new skeleton";
    EXPECT_EQ(figure(catapult, 2), third);
    EXPECT_EQ(third->getParent(), catapult);
    // The fade out left it transparent, so the fade in must bring it back to full opacity.
    stepSeconds(0.3f);
    EXPECT_EQ(third->getOpacity(), 255);
}

TEST_F(CharacterTest, TheDragonGrowsAndChangesSkinWithItsLevel) {
    C* dragon = character(C::Dragon);
    // The scale grows by 0.15 with each level: 0.7, 0.85, 1.0.
    EXPECT_FLOAT_EQ(dragon->getScale(), 0.7f);
    EXPECT_EQ(skinName(figure(dragon, 0)), "level1");
    setLevelBy(dragon, dragon->getUpgradeHigh(), true);
    EXPECT_EQ(skinName(figure(dragon, 0)), "level3");
    // The skin changes at once but the scale is animated, so it is read only after the animation
    // has had time to end.
    stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(dragon->getScale(), 1.0f);
    EXPECT_EQ(playing(asNode(dragon->getUpgradeEffect())), "animation") << "level-up effect";
    setLevelBy(dragon, dragon->getUpgradeLow(), false);
    EXPECT_FLOAT_EQ(dragon->getScale(), 0.85f);
}

TEST_F(CharacterTest, TheCastlePlaysLevelNamedAnimationsAndItsKingOnTrackOne) {
    C* castle = character(C::Castle);
    // The castle has one skeleton for everything: track 0 plays the building and track 1 the king,
    // so the two can move independently.
    eng::Node* king = figure(castle, 0);
    EXPECT_EQ(castle->getLevel(), 0);
    EXPECT_EQ(playing(king), "lv1_idle");
    castle->setState(C::Attack);
    EXPECT_EQ(playing(king), "lv1_attack");
    // The idle animation is queued behind the attack, so the castle returns to it without another
    // state change.
    EXPECT_EQ(queued(king), "lv1_idle");
    setLevelBy(castle, castle->getUpgradeHigh(), false);
    castle->setState(C::HurtThunder);
    // The prefix is the level plus one, so level 2 plays the "lv3" animations.
    EXPECT_EQ(playing(king), "lv3_hurt_thunder");

    castle->setState(C::KingAttack);
    EXPECT_EQ(playing(king, 1), "king_attack");
    EXPECT_EQ(queued(king, 1), "king_idle");
    EXPECT_EQ(playing(king), "lv3_hurt_thunder") << "track 0 untouched";
    // Moves the king's attack away from time zero; otherwise a restart could not be told from an
    // attack left running.
    step(5);
    const float time = trackTime(king, 1);
    EXPECT_GT(time, 0.f);
    castle->setState(C::KingAttack);
    EXPECT_FLOAT_EQ(trackTime(king, 1), time) << "not restarted";
    // Repeating the same king state keeps the running animation, but a different one replaces it
    // at once.
    castle->setState(C::KingAttackThunder);
    EXPECT_EQ(playing(king, 1), "king_attack_thunder");
    castle->setState(C::Die);
    // An empty name means that the track plays nothing: dying stops the king as well.
    EXPECT_EQ(playing(king, 1), "");
}

TEST_F(CharacterTest, UpgradeEffectsFollowTheLevelsAndSkipTheDead) {
    C* castle = character(C::Castle);
    setLevelBy(castle, castle->getUpgradeLow(), true);
    ASSERT_NE(castle->getUpgradeEffect(), nullptr);
    // The effect is named after the level being left: going from level 0 to 1 plays "lv1_upgrade",
    // and from 1 to 2 "lv2_upgrade".
    EXPECT_EQ(playing(asNode(castle->getUpgradeEffect())), "lv1_upgrade");
    setLevelBy(castle, castle->getUpgradeHigh(), true);
    EXPECT_EQ(playing(asNode(castle->getUpgradeEffect())), "lv2_upgrade");
    playToEnd(asNode(castle->getUpgradeEffect()));
    EXPECT_EQ(playing(asNode(castle->getUpgradeEffect())), "") << "cleared when done";

    C* dragon = character(C::Dragon);
    dragon->setState(C::Die);
    setLevelBy(dragon, dragon->getUpgradeLow(), true);
    // Null, not merely idle: the dragon's effect does not exist until a level-up needs it, and a
    // dead dragon never gets that far.
    EXPECT_EQ(dragon->getUpgradeEffect(), nullptr) << "a dead character gets no effect";
    C* human = character(C::Human);
    setLevelBy(human, human->getUpgradeLow(), true);
    EXPECT_EQ(human->getUpgradeEffect(), nullptr) << "troops have none";
}

TEST_F(CharacterTest, GainsFlashTheLightUnlessQuiet) {
    C* human = character(C::Human);
    ASSERT_NE(human->getLight(), nullptr);
    EXPECT_FALSE(asNode(human->getLight())->isVisible());
    // The second argument marks a change as quiet. The quiet gain and the loss come before the
    // loud gain, because the light must still be hidden for them to prove anything.
    human->modifyNumber(10, true);
    EXPECT_FALSE(asNode(human->getLight())->isVisible());
    human->modifyNumber(-5, false);
    EXPECT_FALSE(asNode(human->getLight())->isVisible());
    human->modifyNumber(10, false);
    EXPECT_TRUE(asNode(human->getLight())->isVisible());
    EXPECT_EQ(playing(asNode(human->getLight())), "animation");
    EXPECT_EQ(asNode(human->getLight())->getOpacity(), 130);
    playToEnd(asNode(human->getLight()));
    // The light hides itself when its animation ends, ready for the next gain.
    EXPECT_FALSE(asNode(human->getLight())->isVisible());
}

TEST_F(CharacterTest, AttackAnimationsFireFromTheMuzzleOfEachFigure) {
    C* castle = character(C::Castle);
    std::vector<std::pair<eng::Vec2, int>> shots;
    // The callback writes to this local by reference, so the vector has to outlive every attack
    // played while the callback is set.
    castle->setOnFire([&](const eng::Vec2& p, int figure) { shots.emplace_back(p, figure); });
    castle->setState(C::Attack);
    playToEnd(figure(castle, 0));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].second, 0);
    // The muzzle lies 95 to the right of the castle's position and 100 above it, which gives
    // (-125, 150).
    EXPECT_FLOAT_EQ(shots[0].first.x, -220.f + 95.f);
    EXPECT_FLOAT_EQ(shots[0].first.y, 50.f + 100.f);

    C* human = character(C::Human);
    setLevelBy(human, human->getUpgradeLow(), false);
    std::vector<std::pair<eng::Vec2, int>> troopShots;
    human->setOnFire([&](const eng::Vec2& p, int figure) { troopShots.emplace_back(p, figure); });
    human->setState(C::Attack);
    // Each figure fires from its own animation, so both must be played to the end to collect two
    // shots.
    for (auto& one : human->getFigures()) playToEnd(asNode(one.get()));
    ASSERT_EQ(troopShots.size(), 2u);
    EXPECT_EQ(troopShots[1].second, 1);
    // The second figure stands 35 to the left of the first, and its muzzle is 40 to the right of
    // itself: -85 - 35 + 40 = -80.
    EXPECT_FLOAT_EQ(troopShots[1].first.x, -85.f - 35.f + 40.f);
}

TEST_F(CharacterTest, ProjectilesAimInsideTheBoxAndHitAnythingBelowItsTop) {
    C* dragon = character(C::Dragon);
    const eng::Rect box = dragon->getHitBox();
    // The target is random, so it is drawn many times; each point must lie in the box and also
    // count as a hit.
    for (int i = 0; i < 50; ++i) {
        eng::Vec2 p = dragon->randomTarget();
        EXPECT_TRUE(box.containsPoint(p)) << p.x << "," << p.y;
        EXPECT_TRUE(dragon->contain(p));
    }
    // A projectile that has already dropped past the box in one step still counts as a hit, while
    // one above the top or beyond the right edge does not.
    EXPECT_TRUE(dragon->contain({box.getMidX(), -500.f})) << "no lower bound";
    EXPECT_FALSE(dragon->contain({box.getMidX(), box.getMaxY() + 1}));
    EXPECT_FALSE(dragon->contain({box.getMaxX() + 1, box.getMidY()}));
    dragon->setState(C::Die);
    EXPECT_FALSE(dragon->contain({box.getMidX(), box.getMidY()}));
}

TEST_F(CharacterTest, TroopsRunAwayOnLossAndResetBringsThemBack) {
    C* human = character(C::Human);
    setLevelBy(human, human->getUpgradeLow(), false);
    human->troopRun();
    EXPECT_EQ(human->getState(), C::Die);
    // Long enough for the run to finish. The figures are mirrored to face the way they flee and
    // end 320 to the left of their places, the second at -35 - 320 = -355.
    stepSeconds(3.1f);
    EXPECT_FLOAT_EQ(figure(human, 1)->getScaleX(), -1.f);
    EXPECT_FLOAT_EQ(figure(human, 1)->getPositionX(), -35.f - 320.f);
    // The level is worked out again from the number, which the run did not change, so the second
    // figure returns to its place in the line.
    human->resetAnim();
    EXPECT_EQ(human->getLevel(), 1) << "the number still says level 1";
    EXPECT_FLOAT_EQ(figure(human, 0)->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(figure(human, 1)->getPositionX(), -35.f);
    EXPECT_EQ(human->getState(), C::Idle);
}

TEST_F(CharacterTest, ABarJumpingLevelsFillsOnceBreaksDropsAndRises) {
    BRKProgress* bar = board->getGameBar();
    ASSERT_EQ(bar->getBreakEffect().size(), 4u);
    // Sets level and fill at once, so the animation below starts from a known 0.4.
    bar->reset(3, 0.4f);
    EXPECT_FLOAT_EQ(bar->getPercent(), 0.4f);
    bar->setValue(5, 0.1f);
    float highest = 0.f;
    bool broke = false;
    bool droppedAfterFull = false;
    // Runs until the bar neither breaks nor animates, with a cap of 600 steps so that a stuck bar
    // fails the test rather than hanging it.
    for (int i = 0; i < 600 && (bar->isBreaking() || bar->isAnimating()); ++i) {
        step();
        // Updated before the drop is tested, and never lowered, so a fill below 0.2 counts as a
        // drop only once the bar has been full. Here the fill goes from 0.4 to 1, drops, and ends
        // at 0.1.
        highest = std::max(highest, bar->getPercent());
        // The break effect is visible only for part of the run, so it is sampled on every step and
        // remembered.
        broke |= asNode(bar->getBreakEffect()[0].get())->isVisible();
        droppedAfterFull |= highest > 0.99f && bar->getPercent() < 0.2f;
    }
    EXPECT_GT(highest, 0.99f) << "filled to the end";
    EXPECT_TRUE(broke);
    EXPECT_TRUE(droppedAfterFull);
    EXPECT_NEAR(bar->getPercent(), 0.1f, 0.01f);
    EXPECT_EQ(bar->getBarLevel(), 5);
    EXPECT_FALSE(bar->isBreaking());

    // The level stays at 5, so there is nothing to break, and waiting for the fill animation alone
    // is enough.
    bar->setValue(5, 0.6f);
    for (int i = 0; i < 300 && bar->isAnimating(); ++i) step();
    EXPECT_NEAR(bar->getPercent(), 0.6f, 0.01f) << "same level: straight to the fill";
}

}  // namespace
}  // namespace boardtest
