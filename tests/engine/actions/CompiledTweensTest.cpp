// Action trees stepped as compiled tweens against the same trees stepped through their own step(): two
// nodes, one on each path, must hold the same values (bit for bit) after every frame, fire the same
// callbacks in the same order, and end on the same frame.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "HeadlessDirector.h"
#include "eng/actions/ActionManager.h"
#include "eng/actions/Actions.h"

using namespace eng;
using ::testing::ElementsAre;

namespace {

// Compares two action trees of the same shape on twin nodes, one started with compiling on and one
// with it off. A test hands run() a factory, which is called once per side so that each node gets
// its own actions and its own log. stepAndCompare() then advances the shared director frame by
// frame, takes a Snapshot of both nodes and stops at the first difference. Tests that check more
// than equality look at the logs, the action handles or fixed end positions. Snapshot holds plain
// values, so it stays comparable after the node has moved on.
struct Snapshot {
    float x, y, scaleX, scaleY, rotation;
    uint8_t opacity;
    Color3B color;
    bool visible, hasParent;
    size_t running;

    // Floats are compared exactly: a rounding difference in the last bit counts as a mismatch.
    bool operator==(const Snapshot& o) const {
        return x == o.x && y == o.y && scaleX == o.scaleX && scaleY == o.scaleY && rotation == o.rotation &&
               opacity == o.opacity && color == o.color && visible == o.visible && hasParent == o.hasParent &&
               running == o.running;
    }
};

// gtest prints a failed comparison through this operator. Opacity and colour bytes are cast to
// int, as a stream would write uint8_t as a character.
std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
    return out << "(" << s.x << ", " << s.y << ") scale " << s.scaleX << " " << s.scaleY << " rot " << s.rotation
               << " opacity " << int(s.opacity) << " color " << int(s.color.r) << "," << int(s.color.g) << ","
               << int(s.color.b) << (s.visible ? " visible" : " hidden") << (s.hasParent ? "" : " removed")
               << " actions " << s.running;
}

Snapshot snapshot(const Node* node) {
    return {node->getPositionX(),
            node->getPositionY(),
            node->getScaleX(),
            node->getScaleY(),
            node->getRotation(),
            node->getOpacity(),
            node->getColor(),
            node->isVisible(),
            node->getParent() != nullptr,
            node->getNumberOfRunningActions()};
}

// Builds one tree for a node; `log` collects what its callbacks see.
using Tree = std::function<Action*(Node* node, std::vector<std::string>& log)>;

// Frame lengths: mostly 1/60 s, with long frames that cross several parts at once.
float frameLength(int frame) {
    // Frames 36, 73, 110 and 147 take 0.45 s, and frames 10, 21, 32 and so on 1/24 s. The length
    // depends on the frame number alone, so a given range has the same times in every run.
    if (frame % 37 == 36) return 0.45f;
    if (frame % 11 == 10) return 1.f / 24.f;
    return 1.f / 60.f;
}

class CompiledTweensTest : public HeadlessDirector {
protected:
    // Callbacks in a tree keep a reference to `log`, so a Side has to stay in place while its tree
    // runs.
    struct Side {
        Node* node;
        Action* action;
        std::vector<std::string> log;
    };

    // Tests with a table of cases call this again for each case, so the logs of the case before
    // are emptied and both nodes made anew.
    void SetUp() override {
        HeadlessDirector::SetUp();
        compiled.log.clear();
        reference.log.clear();
        compiled.node = makeNode();
        reference.node = makeNode();
    }

    void TearDown() override {
        director->getActionManager()->setCompiling(true);
        HeadlessDirector::TearDown();
    }

    // From 350 degrees, a turn to 10 is 20 degrees across the wrap against 340 the other way.
    // Tests with fixed end positions count from (10, 20).
    Node* makeNode() {
        Node* node = Node::create();
        node->setPosition(10.f, 20.f);
        node->setRotation(350.f);
        node->setOpacity(200);
        node->setColor(Color3B(10, 200, 90));
        scene->addChild(node);
        return node;
    }

    // Compiling has to be on at entry. The switch is off just while the reference tree starts, and
    // a tree's path is settled there, since both are stepped with the switch on again.
    void run(const Tree& tree) {
        ActionManager* manager = director->getActionManager();
        compiled.action = compiled.node->runAction(tree(compiled.node, compiled.log));
        manager->setCompiling(false);
        reference.action = reference.node->runAction(tree(reference.node, reference.log));
        manager->setCompiling(true);
    }

    // Steps both sides `frames` frames, checking them after each; returns false at the first difference.
    bool stepAndCompare(int frames, int from = 0) {
        // `from` carries on the frame numbering of an earlier call, so the pattern of
        // frameLength() continues: 40 frames from 20 include the long frame 36.
        for (int frame = from; frame < from + frames; ++frame) {
            step(1, frameLength(frame));
            Snapshot got = snapshot(compiled.node), want = snapshot(reference.node);
            EXPECT_EQ(got, want) << "frame " << frame;
            EXPECT_EQ(compiled.log, reference.log) << "frame " << frame;
            if (!(got == want) || compiled.log != reference.log) return false;
        }
        return true;
    }

    Side compiled, reference;
};

TEST_F(CompiledTweensTest, EveryKindMatchesItsOwnStepFrameByFrame) {
    const Vec2 d(37.3f, -11.9f);
    const struct {
        const char* name;
        Tree tree;
    } cases[] = {
        {"move to", [](Node*, auto&) { return MoveTo::create(0.7f, Vec2(100.f, -3.3f)); }},
        {"move by", [&](Node*, auto&) { return MoveBy::create(0.9f, d); }},
        {"scale to, scale by",
         [](Node*, auto&) { return Sequence::create(ScaleTo::create(0.3f, 2.f, 0.5f), ScaleBy::create(0.4f, 1.5f)); }},
        {"rotate to the short way, rotate by",
         [](Node*, auto&) { return Sequence::create(RotateTo::create(0.5f, 10.f), RotateBy::create(0.6f, -400.f)); }},
        {"fades and tint",
         [](Node*, auto&) {
             return Sequence::create(FadeOut::create(0.2f), FadeIn::create(0.3f), FadeTo::create(0.25f, 77),
                                     TintTo::create(0.5f, 255, 0, 128));
         }},
        {"show, hide, delay",
         [](Node*, auto&) {
             return Sequence::create(Hide::create(), DelayTime::create(0.31f), Show::create(), DelayTime::create(0.2f));
         }},
        {"spawn of unequal lengths",
         [&](Node*, auto&) {
             return Spawn::create(MoveBy::create(0.5f, d), FadeTo::create(0.2f, 10), ScaleTo::create(0.8f, 3.f));
         }},
        {"repeat of a sequence",
         [&](Node*, auto&) {
             // Five rounds of 0.2 s. Frame 36 runs from 0.675 s to 1.125 s, so one step crosses
             // the rest of round four, round five and the end.
             return Repeat::create(Sequence::create(MoveBy::create(0.13f, d), MoveBy::create(0.07f, -d)), 5);
         }},
        {"repeat forever of spawns",
         [&](Node*, auto&) {
             return RepeatForever::create(
                 Sequence::create(Spawn::create(MoveBy::create(0.5f, d), FadeTo::create(0.5f, 128)),
                                  Spawn::create(MoveBy::create(0.5f, -d), FadeTo::create(0.5f, 255))));
         }},
        {"every easing",
         [&](Node*, auto&) {
             return Sequence::create(
                 EaseSineIn::create(MoveBy::create(0.2f, d)), EaseSineOut::create(MoveBy::create(0.21f, d)),
                 EaseSineInOut::create(ScaleTo::create(0.22f, 0.3f)),
                 EaseBackOut::create(MoveTo::create(0.23f, Vec2(5.f, 5.f))),
                 EaseCubicInOut::create(RotateBy::create(0.24f, 90.f)), EaseIn::create(FadeTo::create(0.25f, 0), 2.5f),
                 EaseOut::create(FadeTo::create(0.26f, 255), 3.f), EaseOut::create(MoveBy::create(0.1f, d), 0.f));
         }},
        {"easing over a composite",
         [&](Node*, auto&) {
             return EaseSineInOut::create(Sequence::create(
                 Repeat::create(MoveBy::create(0.1f, d), 3), DelayTime::create(0.1f),
                 Spawn::create(RotateTo::create(0.3f, 200.f), EaseBackOut::create(ScaleTo::create(0.2f, 1.7f)))));
         }},
        {"zero lengths",
         [&](Node*, auto&) {
             // These parts add up to 0 s, so there is no duration to divide progress by, and a
             // repeat count of 0 is covered too.
             return Sequence::create(MoveBy::create(0.f, d), Spawn::create(FadeTo::create(0.f, 9)),
                                     Repeat::create(MoveBy::create(0.f, d), 3),
                                     Repeat::create(MoveBy::create(0.1f, d), 0));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        run(c.tree);
        // 150 frames make about 4.56 s, enough for each finite tree (1.71 s at the longest) to end
        // and for the endless one, with rounds of 1 s, to start its fifth.
        ASSERT_TRUE(stepAndCompare(150));
        TearDown();
    }
}

TEST_F(CompiledTweensTest, HandleReportsTimeAndEndAsItsOwnStepWould) {
    // The parts of a compiled tree are records: their objects are never started.
    std::vector<Action*> parts;
    run([&parts](Node*, auto&) {
        // run() calls the factory for the compiled side first, so parts[0] belongs to that tree
        // and parts[1] to the reference.
        parts.push_back(MoveBy::create(0.3f, Vec2(1.f, 1.f)));
        return Sequence::create(static_cast<MoveBy*>(parts.back()), DelayTime::create(0.2f));
    });
    // The handles are still read after the 0.5 s tree has ended, when the manager may have let go
    // of them; these references keep them alive until the release() calls.
    compiled.action->retain();
    reference.action->retain();
    auto* a = static_cast<ActionInterval*>(compiled.action);
    auto* b = static_cast<ActionInterval*>(reference.action);
    for (int frame = 0; frame < 40; ++frame) {
        step();
        ASSERT_EQ(a->getElapsed(), b->getElapsed()) << frame;
        ASSERT_EQ(a->isDone(), b->isDone()) << frame;
        ASSERT_EQ(a->getTarget(), a->isDone() ? nullptr : compiled.node) << frame;
        if (frame == 5) {
            EXPECT_EQ(parts[0]->getTarget(), nullptr);
            EXPECT_EQ(parts[1]->getTarget(), reference.node);
        }
    }
    EXPECT_TRUE(a->isDone());
    compiled.action->release();
    reference.action->release();
}

TEST_F(CompiledTweensTest, CallbacksFireOnceEachInOrderEvenWhenOneFrameCrossesThemAll) {
    Tree tree = [](Node* node, std::vector<std::string>& log) {
        // The entry records x at the moment of the call, which shows how far the moves before it
        // had got.
        auto mark = [&log, node](const char* what) {
            return CallFunc::create(
                [&log, node, what] { log.push_back(std::string(what) + "@" + std::to_string(node->getPositionX())); });
        };
        return Sequence::create(mark("a"), MoveBy::create(0.1f, Vec2(10.f, 0.f)), mark("b"),
                                Spawn::create(mark("c"), MoveBy::create(0.1f, Vec2(5.f, 0.f)), mark("d")),
                                Repeat::create(mark("e"), 2), mark("f"));
    };
    run(tree);
    // One second covers the 0.2 s of tweens. The node starts at x = 10; the first move takes it to
    // 20 before "b", "c" precedes the spawn's move and still sees 20, and "d" follows it and sees
    // 25.
    step(1, 1.f);
    EXPECT_THAT(compiled.log, ElementsAre("a@10.000000", "b@20.000000", "c@20.000000", "d@25.000000", "e@25.000000",
                                          "e@25.000000", "f@25.000000"));
    EXPECT_EQ(compiled.log, reference.log);
    step(5);
    EXPECT_EQ(compiled.log.size(), 7u);
    EXPECT_EQ(compiled.node->getNumberOfRunningActions(), 0u);
}

TEST_F(CompiledTweensTest, StopMidTweenFreezesTheNodeWhereItIs) {
    run([](Node*, auto&) { return Sequence::create(MoveBy::create(0.5f, Vec2(50.f, 0.f)), FadeTo::create(0.5f, 0)); });
    compiled.action->setTag(7);
    reference.action->setTag(7);
    // After 20 frames about 0.36 s have passed, so the stop falls inside the 0.5 s move.
    ASSERT_TRUE(stepAndCompare(20));
    EXPECT_EQ(compiled.node->getActionByTag(7), compiled.action);
    // One side is stopped by pointer and the other by tag, so both ways are held to the same
    // result.
    compiled.node->stopAction(compiled.action);
    reference.node->stopActionByTag(7);
    const Snapshot stopped = snapshot(compiled.node);
    ASSERT_TRUE(stepAndCompare(40, 20));
    EXPECT_EQ(snapshot(compiled.node), stopped);
    EXPECT_EQ(compiled.node->getActionByTag(7), nullptr);
}

TEST_F(CompiledTweensTest, CallbackStoppingItsActionOrRemovingItsNodeEndsItThere) {
    const struct {
        const char* name;
        Tree tree;
    } cases[] = {
        {"stops its own action",
         [](Node* node, auto& log) {
             // The stop comes from the middle part of the spawn, with the move before it and the
             // fade after it, so what that frame does to both neighbours is compared.
             return Spawn::create(MoveBy::create(0.2f, Vec2(9.f, 0.f)),
                                  Sequence::create(DelayTime::create(0.1f), CallFunc::create([node, &log] {
                                                       log.push_back("stop");
                                                       node->stopAllActions();
                                                   }),
                                                   CallFunc::create([&log] { log.push_back("never"); })),
                                  FadeTo::create(0.3f, 0));
         }},
        {"removes its node",
         [](Node*, auto& log) {
             return Sequence::create(MoveBy::create(0.1f, Vec2(9.f, 0.f)),
                                     CallFunc::create([&log] { log.push_back("x"); }), RemoveSelf::create(),
                                     CallFunc::create([&log] { log.push_back("never"); }));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // RemoveSelf takes the node out of its scene, yet snapshots still read it; this reference
        // keeps it alive.
        compiled.node->retain();
        reference.node->retain();
        run(c.tree);
        // EXPECT rather than ASSERT, so the releases and TearDown() below still run after a
        // mismatch.
        EXPECT_TRUE(stepAndCompare(40));
        EXPECT_EQ(compiled.node->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(std::count(compiled.log.begin(), compiled.log.end(), "never"), 0);
        compiled.node->release();
        reference.node->release();
        TearDown();
    }
}

TEST_F(CompiledTweensTest, ActionsAddedAndRemovedDuringAStepLeaveTheRunningTreesRight) {
    // A callback that runs many more trees (moving the records) and stops other ones, every few frames.
    std::vector<Node*> others[2];
    for (auto& side : others)
        for (int i = 0; i < 6; ++i) {
            side.push_back(makeNode());
            side.back()->runAction(RepeatForever::create(
                Sequence::create(MoveBy::create(0.2f, Vec2(float(i), 1.f)), MoveBy::create(0.2f, Vec2(-1.f, 0.f)))));
        }
    ActionManager* manager = director->getActionManager();
    auto busy = [manager](std::vector<Node*>* mine, bool compiling) {
        return [manager, mine, compiling](Node* node, std::vector<std::string>& log) -> Action* {
            auto churn = CallFunc::create([manager, mine, compiling, node, &log] {
                // The switch is set during the step itself, so the 40 new moves start on this
                // side's path, and is turned on again afterwards.
                manager->setCompiling(compiling);
                for (int i = 0; i < 40; ++i) node->runAction(MoveBy::create(0.05f, Vec2(0.25f, 0.f)));
                manager->setCompiling(true);
                // Eight rounds meet six neighbours, so the last two calls find the list empty.
                if (!mine->empty()) {
                    mine->back()->stopAllActions();
                    mine->pop_back();
                }
                log.push_back(std::to_string(node->getNumberOfRunningActions()));
            });
            return Repeat::create(Sequence::create(Spawn::create(MoveBy::create(0.1f, Vec2(3.f, 2.f)),
                                                                 EaseSineIn::create(FadeTo::create(0.1f, 50))),
                                                   churn, FadeTo::create(0.05f, 255)),
                                  8);
        };
    };
    compiled.action = compiled.node->runAction(busy(&others[0], true)(compiled.node, compiled.log));
    manager->setCompiling(false);
    reference.action = reference.node->runAction(busy(&others[1], false)(reference.node, reference.log));
    for (size_t i = 0; i < others[1].size(); ++i) {
        // Their first start above was with compiling on; nothing has stepped since, so they begin
        // again from the same position.
        others[1][i]->stopAllActions();
        others[1][i]->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.2f, Vec2(float(i), 1.f)), MoveBy::create(0.2f, Vec2(-1.f, 0.f)))));
    }
    manager->setCompiling(true);
    // Eight rounds of 0.15 s take 1.2 s and 120 frames make about 3.55 s, so the tree and the
    // moves it started have ended.
    ASSERT_TRUE(stepAndCompare(120));
    EXPECT_EQ(compiled.node->getNumberOfRunningActions(), 0u);
    ASSERT_EQ(others[0].size(), others[1].size());
    for (size_t i = 0; i < others[0].size(); ++i) EXPECT_EQ(snapshot(others[0][i]), snapshot(others[1][i])) << i;
}

TEST_F(CompiledTweensTest, TreesWithAnActionOfAnotherKindRunThroughTheirOwnStep) {
    // An action this engine does not know: the whole tree keeps to step().
    class Nudge : public ActionInterval {
    public:
        static Nudge* create() { return autoreleased(new Nudge()); }
        // Sets an absolute angle, so the rotation ends at exactly 90 whatever the node began with
        // (350 here).
        void update(float t) override {
            if (_target) _target->setRotation(90.f * t);
        }

    private:
        Nudge() : ActionInterval(0.2f) {}
    };
    run([](Node*, auto&) { return Sequence::create(MoveBy::create(0.1f, Vec2(4.f, 0.f)), Nudge::create()); });
    ASSERT_TRUE(stepAndCompare(30));
    EXPECT_EQ(compiled.node->getPosition(), Vec2(14.f, 20.f));
    EXPECT_EQ(compiled.node->getRotation(), 90.f);
}

TEST_F(CompiledTweensTest, PausedNodesHoldTheirCompiledTrees) {
    run([](Node*, auto&) { return MoveBy::create(0.5f, Vec2(30.f, 0.f)); });
    // Ten frames of 1/60 s are a third of the 0.5 s move, so the pause comes with x near 20 on its
    // way from 10 to 40.
    ASSERT_TRUE(stepAndCompare(10));
    compiled.node->pause();
    reference.node->pause();
    const float x = compiled.node->getPositionX();
    ASSERT_TRUE(stepAndCompare(10, 10));
    EXPECT_EQ(compiled.node->getPositionX(), x);
    compiled.node->resume();
    reference.node->resume();
    // The move goes on from where it was held and ends at 10 + 30 = 40.
    ASSERT_TRUE(stepAndCompare(40, 20));
    EXPECT_EQ(compiled.node->getPositionX(), 40.f);
}

}  // namespace
