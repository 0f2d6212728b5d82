/*
 * Runs actions on a node in a headless scene and checks where its properties stand after an exact
 * number of frames. step(n) advances n frames of 1/60 s, and a second argument sets another frame
 * length, which lets a test land in the middle of an action or jump far past its end. Callbacks
 * write to a shared log, so the order of events can be compared as well as the final state.
 * Together the tests pin down timing, carry-over between parts, removal in mid-step and the easing
 * curves.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "HeadlessDirector.h"
#include "eng/actions/ActionManager.h"
#include "eng/actions/Actions.h"

using namespace eng;
using ::testing::ElementsAre;

namespace {

// Gives every test a fresh node already in the scene, so its actions run from the first step.
class ActionsTest : public HeadlessDirector {
protected:
    void SetUp() override {
        // The base goes first because it provides the scene the node is added to.
        HeadlessDirector::SetUp();
        node = Node::create();
        scene->addChild(node);
    }
    // Borrowed: the scene keeps the node alive, so a test that removes it must retain it first.
    Node* node = nullptr;
    std::vector<std::string> log;
};

}  // namespace

// The duration is 4.5 frames. Unclamped, the fifth frame would carry x to 33.3; it must stop at
// exactly 30 and the action must be gone.
TEST_F(ActionsTest, MoveLandsOnTheFrameThatCrossesItsDuration) {
    node->runAction(MoveTo::create(0.075f, Vec2(30.f, 60.f)));
    // 4 frames: 0.0667 s, not there yet.
    step(4);
    EXPECT_LT(node->getPositionX(), 30.f);
    // Four frames are 0.0667 / 0.075 = 0.889 of the way, so x is about 26.67.
    EXPECT_NEAR(node->getPositionX(), 30.f * (4.f / 60.f) / 0.075f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    step();
    EXPECT_EQ(node->getPosition(), Vec2(30.f, 60.f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, DurationsOfWholeFramesEndOnTheirLastFrame) {
    // Float sums of 1/60 fall short of 0.5; the action must still end on frame 30, not 31.
    node->runAction(FadeTo::create(0.5f, 0));
    // One frame of 30 is still to come, which leaves about 8 of 255 in opacity; an action ending
    // early would show 0.
    step(29);
    EXPECT_GT(node->getOpacity(), 0);
    step();
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, PropertyActionsEndExactlyOnTheirTargets) {
    node->setPosition(1.1f, 2.3f);
    node->setRotation(350.f);
    node->setScale(0.3f);
    // Five actions share one Spawn, each on its own property. The fade lasts 12 frames and the
    // others 18, so the 26 frames stepped below outlast them all.
    node->runAction(Spawn::create(MoveBy::create(0.3f, Vec2(0.7f, -0.1f)), ScaleBy::create(0.3f, 3.f),
                                  RotateTo::create(0.3f, 10.f), TintTo::create(0.3f, 10, 20, 30),
                                  FadeOut::create(0.2f)));
    // A third of the 20 degrees from 350 up to 370 puts the rotation near 356.7.
    step(6);
    // Part way through, the rotation went the short way (up from 350, not down).
    EXPECT_GT(node->getRotation(), 350.f);
    step(20);
    // Relative moves add to the start: 1.1 + 0.7 = 1.8 and 2.3 - 0.1 = 2.2. ScaleBy multiplies,
    // 0.3 * 3 = 0.9, and the rotation reads 10 rather than 370.
    EXPECT_NEAR(node->getPositionX(), 1.8f, 1e-6f);
    EXPECT_NEAR(node->getPositionY(), 2.2f, 1e-6f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.9f);
    EXPECT_EQ(node->getRotation(), 10.f);
    EXPECT_EQ(node->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(node->getOpacity(), 0);
    node->runAction(FadeIn::create(0.1f));
    node->runAction(RotateBy::create(0.1f, -45.f));
    node->runAction(ScaleTo::create(0.1f, 2.f, 3.f));
    step(6);
    EXPECT_EQ(node->getOpacity(), 255);
    // 10 - 45 is kept as -35 and not wrapped to 325.
    EXPECT_EQ(node->getRotation(), -35.f);
    EXPECT_EQ(node->getScaleY(), 3.f);
}

// With no duration there is no fraction to work out, yet each action must still reach its end
// state and leave the node within a single frame. The sequence here has just one part.
TEST_F(ActionsTest, ZeroDurationActionsCompleteInOneStep) {
    node->setVisible(false);
    node->runAction(MoveTo::create(0.f, Vec2(5.f, 5.f)));
    node->runAction(Show::create());
    node->runAction(Sequence::create(CallFunc::create([&] { log.push_back("call"); })));
    step();
    EXPECT_EQ(node->getPosition(), Vec2(5.f, 5.f));
    EXPECT_TRUE(node->isVisible());
    EXPECT_THAT(log, ElementsAre("call"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->runAction(Hide::create());
    step();
    EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionsTest, OneBigStepRunsEveryPartOfASequenceInOrder) {
    node->runAction(Sequence::create(
        MoveTo::create(0.1f, Vec2(10.f, 0.f)),
        CallFunc::create([&] { log.push_back("a " + std::to_string(node->getPositionX())); }), DelayTime::create(0.2f),
        MoveBy::create(0.1f, Vec2(5.f, 0.f)),
        CallFunc::create([&] { log.push_back("b " + std::to_string(node->getPositionX())); }),
        Repeat::create(Sequence::create(CallFunc::create([&] { log.push_back("r"); }), DelayTime::create(0.1f)), 3)));
    // The parts add up to 0.7 s, so one step of 10 s has to pass its unused time from part to
    // part. Each callback logs x at its own moment: 10 shows that the first move had landed, 15
    // that the second started from there.
    step(1, 10.f);
    EXPECT_THAT(log, ElementsAre("a 10.000000", "b 15.000000", "r", "r", "r"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The second move must take its start when its turn comes. Had it taken (0, 0) at the outset, x
// would be 50 halfway through instead of 100.
TEST_F(ActionsTest, SequenceStartsEachPartFromWhereThePreviousLeftIt) {
    node->runAction(Sequence::create(MoveTo::create(0.1f, Vec2(100.f, 0.f)), MoveTo::create(0.1f, Vec2(100.f, 50.f))));
    step(6);
    EXPECT_EQ(node->getPosition(), Vec2(100.f, 0.f));
    step(3);
    EXPECT_EQ(node->getPositionX(), 100.f);
    EXPECT_NEAR(node->getPositionY(), 25.f, 1e-3f);
    step(3);
    EXPECT_EQ(node->getPosition(), Vec2(100.f, 50.f));
}

TEST_F(ActionsTest, CallbackThatRemovesItsOwnNodeEndsTheSequence) {
    // Removing the node drops the scene's reference; this one keeps it valid for the checks.
    node->retain();
    node->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
                                         log.push_back("remove");
                                         node->removeFromParent();
                                     }),
                                     CallFunc::create([&] { log.push_back("after"); })));
    // A second, unrelated action shows that removal ends everything on the node, not only the
    // sequence that asked for it.
    node->runAction(MoveBy::create(1.f, Vec2(100.f, 0.f)));
    step(10);
    EXPECT_THAT(log, ElementsAre("remove"));
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Only the test's reference is left once the frame has ended.
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
}

// Nothing here retains the child, so it may be destroyed by its own sequence, and the pointer is
// not used after the step. The callback behind RemoveSelf must not run.
TEST_F(ActionsTest, RemoveSelfFreesTheNode) {
    Node* child = Node::create();
    node->addChild(child);
    bool moved = false;
    child->runAction(
        Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { moved = true; })));
    step(10);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    EXPECT_FALSE(moved);
}

TEST_F(ActionsTest, ActionsStoppingThemselvesOrOthersMidStep) {
    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(MoveBy::create(1.f, Vec2(50.f, 0.f)));
    // Declared ahead of the action because the callback captures it by reference and reads it only
    // when it fires, after runAction has returned the pointer.
    Action* self = nullptr;
    self = node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                                                      log.push_back("tick");
                                                                      node->stopAction(self);
                                                                      other->stopAllActions();
                                                                  }))));
    // Half a second has room for about five rounds of 0.1 s, so a single tick proves that the loop
    // stopped itself. The other node halts near x = 5 of 50.
    step(30);
    EXPECT_THAT(log, ElementsAre("tick"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_LT(other->getPositionX(), 50.f);
}

TEST_F(ActionsTest, ActionsAddedDuringAFrameStartWithTheNextFrame) {
    // The move lasts two frames. It is added during the first and must not use any of that frame's
    // time, so x reads 0, then 30, then 60.
    node->runAction(CallFunc::create([&] { node->runAction(MoveBy::create(2.f / 60.f, Vec2(60.f, 0.f))); }));
    step();
    EXPECT_EQ(node->getPositionX(), 0.f);
    step();
    EXPECT_NEAR(node->getPositionX(), 30.f, 1e-3f);
    step();
    EXPECT_EQ(node->getPositionX(), 60.f);
}

TEST_F(ActionsTest, RepeatForeverCarriesTimeOverAndStopsByTag) {
    Action* loop = RepeatForever::create(
        Sequence::create(MoveBy::create(0.1f, Vec2(10.f, 0.f)), CallFunc::create([&] { log.push_back("lap"); })));
    loop->setTag(7);
    node->runAction(loop);
    // 0.25 s is two and a half laps of 0.1 s: two callbacks, and x = 10 + 10 + 5.
    step(1, 0.25f);
    EXPECT_THAT(log, ElementsAre("lap", "lap"));
    EXPECT_NEAR(node->getPositionX(), 25.f, 1e-3f);
    EXPECT_EQ(node->getActionByTag(7), loop);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    // Ten more frames would make over a lap and a half, so an unchanged x shows that the loop has
    // really stopped.
    step(10);
    EXPECT_NEAR(node->getPositionX(), 25.f, 1e-3f);
}

// Each move may add only its own change per frame. If each wrote its start plus its offset, the
// later one would undo the other.
TEST_F(ActionsTest, MoveByStacksWithOtherMoves) {
    node->runAction(MoveBy::create(0.5f, Vec2(100.f, 0.f)));
    node->runAction(MoveBy::create(0.5f, Vec2(0.f, 40.f)));
    step(30);
    EXPECT_NEAR(node->getPositionX(), 100.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 40.f, 1e-3f);
}

TEST_F(ActionsTest, EasingsShapeProgressAndLandOnOne) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        ActionInterval* (*make)(ActionInterval*);
        float atQuarter;  // eased progress at t = 0.25
    };
    // Worked out at t = 0.25: SineIn is 1 - cos(pi/8), SineOut sin(pi/8), SineInOut (1 -
    // cos(pi/4)) / 2, CubicInOut 4 * 0.25^3, In2 0.25^2 and Out2 the square root of 0.25.
    const Case cases[] = {
        {"SineIn", [](ActionInterval* a) -> ActionInterval* { return EaseSineIn::create(a); }, 0.07612f},
        {"SineOut", [](ActionInterval* a) -> ActionInterval* { return EaseSineOut::create(a); }, 0.38268f},
        {"SineInOut", [](ActionInterval* a) -> ActionInterval* { return EaseSineInOut::create(a); }, 0.14645f},
        {"BackOut", [](ActionInterval* a) -> ActionInterval* { return EaseBackOut::create(a); }, 0.81741f},
        {"CubicInOut", [](ActionInterval* a) -> ActionInterval* { return EaseCubicInOut::create(a); }, 0.0625f},
        {"In2", [](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 2.f); }, 0.0625f},
        {"Out2", [](ActionInterval* a) -> ActionInterval* { return EaseOut::create(a, 2.f); }, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the node, so each starts from a clean state at the origin.
        node->stopAllActions();
        node->setPosition(0.f, 0.f);
        node->runAction(c.make(MoveTo::create(1.f, Vec2(100.f, 0.f))));
        step(1, 0.25f);
        EXPECT_NEAR(node->getPositionX(), 100.f * c.atQuarter, 1e-2f);
        // 0.25 and 0.75 add up to 1 without rounding, so the end can be compared exactly.
        step(1, 0.75f);
        EXPECT_EQ(node->getPositionX(), 100.f);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
    // BackOut overshoots on the way.
    node->setPosition(0.f, 0.f);
    node->runAction(EaseBackOut::create(MoveTo::create(1.f, Vec2(100.f, 0.f))));
    // At 0.6 the curve is near 1.099, which puts x at about 110.
    step(1, 0.6f);
    EXPECT_GT(node->getPositionX(), 100.f);
}

TEST_F(ActionsTest, ActionsWaitWhileTheNodeIsNotRunning) {
    Node* loose = Node::create();
    // No parent holds this node yet, so the test keeps it alive across the steps.
    loose->retain();
    loose->runAction(MoveTo::create(0.1f, Vec2(10.f, 0.f)));
    step(10);
    // Ten frames exceed the 0.1 s duration, so the move would be over had it not been waiting.
    // Once in the scene it takes its full six frames.
    EXPECT_EQ(loose->getPositionX(), 0.f);
    scene->addChild(loose);
    step(6);
    EXPECT_EQ(loose->getPositionX(), 10.f);
    loose->removeFromParent();
    loose->release();
}

TEST_F(ActionsTest, ManagerDropsActionsOfCleanedUpNodes) {
    Node* child = Node::create();
    node->addChild(child);
    child->runAction(RepeatForever::create(RotateBy::create(1.f, 90.f)));
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);
    node->removeAllChildren();
    EXPECT_EQ(director->getActionManager()->getNumberOfRunningActionsInTarget(child), 0u);
    // One more frame shows that the update copes with a target that has gone.
    step();
}
