/*
 * Checks projectiles from the angle calculation to the impact, then the flying tiles, their trail
 * and the shake. The angle tests call the static maths alone; the others run on a live board,
 * where an attack animation played to its end releases the shot and further steps carry it to its
 * target. Shots are found by searching the world layer's children, so a bullet counts as present
 * while it is attached there, even after it has hit. Tests that look at a node after it leaves its
 * parent hold it in a RefPtr.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BoardFixture.h"
#include "SkeletonProbe.h"
#include "board/BRKBullet.h"
#include "board/BRKEffect.h"
#include "board/entry_explose.h"
#include "widgets/NvSprite.h"

namespace boardtest {
namespace {

eng::Node* figure(BRKCharacter* c, int i) { return asNode(c->getFigures()[i].get()); }

using C = BRKCharacter;

// The height of a shot at angle `a` when it has travelled dx.
float heightAt(float a, float dx) {
    // Gravity is added with its own sign, so it has to be negative for a shot to fall. The time dx
    // / (v cos a) is positive when dx and the cosine share a sign, and has no use for a vertical
    // shot, where both are zero.
    const float v = BRKBullet::speed(), g = BRKBullet::gravity();
    const float t = dx / (v * std::cos(a));
    return v * std::sin(a) * t + g * t * t / 2;
}

TEST(BulletAngleTest, BallisticAnglesReachTheTargetFlatterFirst) {
    struct Case {
        float dx, dy;
    };
    // Covers right and left, above and below the muzzle, since the sign of dx decides whether pi
    // is added.
    for (const Case& c : {Case{300, 50}, Case{-300, 50}, Case{-420, -40}, Case{150, -60}}) {
        float angles[2];
        ASSERT_TRUE(BRKBullet::calculateAngle(BRKBullet::gravity(), BRKBullet::speed(), c.dx, c.dy, angles));
        for (float a : angles) {
            EXPECT_NEAR(heightAt(a, c.dx), c.dy, 0.5f) << c.dx << "," << c.dy;
            EXPECT_EQ(std::cos(a) < 0, c.dx < 0) << "leftward shots get pi added";
        }
        // Sines are compared rather than angles because pi is added on the left side; the sine
        // still grows with the steepness of the shot there.
        EXPECT_LE(std::sin(angles[0]), std::sin(angles[1]));
    }
}

TEST(BulletAngleTest, StraightUpAndOutOfReach) {
    float angles[2];
    // With dx = 0 both solutions must be straight up, a sine of 1. heightAt() cannot check this
    // case, as it divides by the cosine.
    ASSERT_TRUE(BRKBullet::calculateAngle(BRKBullet::gravity(), BRKBullet::speed(), 0, 100, angles));
    EXPECT_NEAR(std::sin(angles[0]), 1.f, 1e-5f);
    EXPECT_NEAR(std::sin(angles[1]), 1.f, 1e-5f);
    EXPECT_FALSE(BRKBullet::calculateAngle(BRKBullet::gravity(), BRKBullet::speed(), 5000, 0, angles));
}

class BulletTest : public BoardTest {
protected:
    C* character(C::Type type) const { return board->getCharacter(type); }
    std::vector<BRKBullet*> bullets() const {
        std::vector<BRKBullet*> found;
        for (eng::Node* child : board->getWorldLayer()->getChildren())
            if (auto* bullet = dynamic_cast<BRKBullet*>(child)) found.push_back(bullet);
        return found;
    }
    // Plays the attack of `attacker`'s figure `index` to its shot.
    void fireFrom(C::Type attacker, int index = 0) {
        C* c = character(attacker);
        // Setting the state starts the animation, and playing this figure's skeleton to the end
        // triggers its shot. The index must be below the number of figures.
        c->setState(C::Attack);
        playToEnd(figure(c, index));
    }
};

TEST_F(BulletTest, TheCastleShotFliesUnderGravityAndHitsTheDragon) {
    fireFrom(C::Castle);
    EXPECT_EQ(sounds(), std::vector<std::string>{"cannonshoot.ogg"});
    auto flying = bullets();
    ASSERT_EQ(flying.size(), 1u);
    EXPECT_EQ(flying[0]->getLocalZOrder(), 20);
    const float vy = flying[0]->getVy();
    step();
    EXPECT_LT(flying[0]->getVy(), vy) << "gravity";
    // The limit of 300 steps keeps a shot that misses from hanging the test; the Hurt check then
    // fails instead.
    for (int i = 0; i < 300 && flying[0]->isActive(); ++i) step();
    EXPECT_EQ(character(C::Dragon)->getState(), C::Hurt);
    // After the hit the bullet is inactive but stays in the world layer as the parent of its
    // impact effect, which is why it can still be read here.
    ASSERT_EQ(flying[0]->getChildrenCount(), 1u);
    EXPECT_EQ(playing(flying[0]->getChildren()[0]), "dust2");
    stepSeconds(3.f);
    EXPECT_TRUE(bullets().empty()) << "gone once the impact is over";
}

TEST_F(BulletTest, TheDragonFireballFliesStraightTurnedAlongItsPath) {
    fireFrom(C::Dragon);
    auto flying = bullets();
    ASSERT_EQ(flying.size(), 1u);
    step(2);
    const float rotation = flying[0]->getRotation();
    // Flight angle less a quarter turn, in degrees, less a further 25. A shot flying level to the
    // left has an angle of 180, so it would be turned by 180 - 90 - 25 = 65.
    const float expected =
        (std::atan2(flying[0]->getVy(), flying[0]->getVx()) - 3.14159265f / 2) * 180.f / 3.14159265f - 25.f;
    EXPECT_NEAR(rotation, expected, 0.01f);
    const float vy = flying[0]->getVy();
    step(3);
    // The fireball may already have landed after these steps, and landing sets its rotation back
    // to 0, so the comparison holds only while it is active.
    if (flying[0]->isActive()) {
        EXPECT_FLOAT_EQ(flying[0]->getRotation(), rotation);
        EXPECT_FLOAT_EQ(flying[0]->getVy(), vy);
    }
    for (int i = 0; i < 300 && flying[0]->isActive(); ++i) step();
    EXPECT_EQ(character(C::Human)->getState(), C::Hurt);
    EXPECT_FLOAT_EQ(flying[0]->getRotation(), 0.f);
}

TEST_F(BulletTest, ADeadTargetIsNotHitAndTheShotLeavesTheField) {
    character(C::Castle)->setState(C::Die);
    fireFrom(C::Catapult);
    auto flying = bullets();
    ASSERT_EQ(flying.size(), 1u);
    // Leaving the field detaches the bullet; this reference keeps it alive so that getParent() can
    // still be read.
    eng::RefPtr<BRKBullet> shot = flying[0];
    for (int i = 0; i < 600 && shot->getParent(); ++i) step();
    EXPECT_EQ(shot->getParent(), nullptr);
    EXPECT_EQ(character(C::Castle)->getState(), C::Die);
}

TEST_F(BulletTest, AnUnreachableTargetGetsNoShotAndNoHurt) {
    BRKBullet* shot = BRKBullet::create();
    // A bullet that is not fired gets no parent to hold it, so the test has to keep it alive
    // itself.
    eng::RefPtr<BRKBullet> keep = shot;
    shot->fire(board->getWorldLayer(), {-30000.f, 0.f}, character(C::Catapult), character(C::Castle));
    EXPECT_EQ(shot->getParent(), nullptr);
    EXPECT_FALSE(shot->isActive());
    EXPECT_EQ(character(C::Castle)->getState(), C::Idle);
}

TEST_F(BulletTest, TroopsHurtAtOnceWithOneSoundForTwoFigures) {
    C* catapult = character(C::Catapult);
    C* human = character(C::Human);
    // The low threshold itself counts as level 1, which gives the troop its second figure.
    human->setNumber(human->getUpgradeLow());
    human->updateLevel(false);
    ASSERT_EQ(human->getFigures().size(), 2u);
    // Takes the sounds recorded so far, so that the check at the end sees just those of the
    // attack.
    sounds();
    fireFrom(C::Human, 0);
    EXPECT_EQ(catapult->getState(), C::Hurt);
    // Back to Idle, so the second Hurt can only come from the second figure's strike.
    catapult->setState(C::Idle);
    fireFrom(C::Human, 1);
    EXPECT_EQ(catapult->getState(), C::Hurt);
    EXPECT_EQ(sounds(), std::vector<std::string>{"troopattack.ogg"});
    EXPECT_TRUE(bullets().empty()) << "no projectile";
}

}  // namespace
}  // namespace boardtest

namespace boardtest {
namespace {

TEST_F(BulletTest, AFlyingTileLeavesATrailLandsOnTheLabelAndLeaves) {
    BRKEffect* effects = board->getEffectLayer();
    emptyBoard();
    BRKBlock* tile = board->addItem(BRKBlock::Dragon, 0, 0);
    eng::Node* label = board->getCharacter(C::Dragon)->getLabel();
    effects->addNode(tile, label, BRKBlock::getColor(1));
    ASSERT_EQ(effects->getFlying().size(), 1u);
    // Held, so that it can still be measured once it has landed and left the board.
    eng::RefPtr<NvSprite> flyer(effects->getFlying()[0].get());
    EXPECT_EQ(flyer->getColor(), BRKBlock::getColor(1));
    // Counted after addNode(), so the growth comes from trail pieces and not from the flyer
    // itself.
    const size_t before = effects->getChildrenCount();
    step(3);
    EXPECT_GT(effects->getChildrenCount(), before) << "trail pieces";
    // The label and the flyer live under different parents, so the label's centre goes through
    // world space into the effect layer's space before positions are compared.
    const eng::Size size = label->getContentSize();
    const eng::Vec2 target =
        effects->convertToNodeSpace(label->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2)));
    stepSeconds(1.2f);
    EXPECT_NEAR(flyer->getPositionX(), target.x, 0.5f);
    EXPECT_NEAR(flyer->getPositionY(), target.y, 0.5f);
    stepSeconds(1.2f);
    EXPECT_TRUE(effects->getFlying().empty());
    EXPECT_EQ(effects->getChildrenCount(), 0u) << "trail pieces fade and leave too";
}

TEST_F(BulletTest, ATrailPieceShrinksWhileItFadesAndLeavesAfterHalfASecond) {
    BRKEffect* effects = board->getEffectLayer();
    NvSprite* source = NvSprite::create("effect_tile.png");
    source->setPosition(eng::Vec2(30.f, 40.f));
    source->setColor(BRKBlock::getColor(3));
    // The source is not a child of the effect layer, so the single child counted next is the new
    // piece, which takes over the source's position and colour.
    effects->addLog(source);
    ASSERT_EQ(effects->getChildrenCount(), 1u);
    eng::RefPtr<eng::Node> piece(effects->getChildren().front());
    EXPECT_EQ(piece->getPosition(), source->getPosition());
    EXPECT_EQ(piece->getColor(), source->getColor());
    stepSeconds(0.25f);
    EXPECT_LT(piece->getScale(), 1.f);
    EXPECT_LT(piece->getOpacity(), 255) << "fading while it shrinks";
    stepSeconds(0.3f);
    EXPECT_EQ(piece->getParent(), nullptr);
}

TEST_F(BulletTest, AShakeJoltsWithinItsRangeAndReturnsToTheOrigin) {
    eng::Node* node = eng::Node::create();
    board->addChild(node);
    const eng::Vec2 origin(10.f, 20.f);
    node->setPosition(origin);
    // The range {8, 4} bounds the offset on each axis separately; the checks below allow 0.001
    // more for float rounding.
    entry::onExplose(node, origin, {8.f, 4.f}, 0.05f, 0.5f);
    bool moved = false;
    for (int i = 0; i < 25; ++i) {
        step();
        const eng::Vec2 p = node->getPosition();
        EXPECT_LE(std::fabs(p.x - origin.x), 8.001f);
        EXPECT_LE(std::fabs(p.y - origin.y), 4.001f);
        moved |= p.x != origin.x;
    }
    EXPECT_TRUE(moved);
    stepSeconds(0.3f);
    // Compared exactly: the shake must put the node back on the origin, not merely stop near it,
    // or repeated shakes would make it drift.
    EXPECT_EQ(node->getPosition(), origin);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace boardtest
