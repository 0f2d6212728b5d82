/*
 * Checks when scheduled callbacks run, in what order, and how they stop. Some tests drive a local
 * Scheduler by hand with update(); there the targets are addresses of local ints, which serve as
 * identities and whose values are never read. The others schedule through nodes in the headless
 * director's scene and advance it with step(), so a node's place in the running scene matters too.
 * Callbacks write to local counters and logs, which the tests then compare.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "HeadlessDirector.h"
#include "eng/base/Scheduler.h"
#include "eng/scene/Node.h"

using namespace eng;
using ::testing::ElementsAre;

namespace {

// Keeps the number of updates and the sum of their time steps, so a test can check both how often
// and for how long the node ran.
class Counter : public Node {
public:
    static Counter* create() {
        auto* c = new Counter();
        c->autorelease();
        return c;
    }
    void update(float dt) override {
        ++updates;
        total += dt;
    }
    int updates = 0;
    float total = 0.f;
};

using SchedulerTest = HeadlessDirector;

}  // namespace

TEST_F(SchedulerTest, UpdateRunsEveryFrameWhileTheNodeRuns) {
    // The counter has no parent yet, and an autoreleased object without an owner dies at the next
    // clear of the pool. This reference keeps it alive.
    RefPtr<Counter> c = Counter::create();
    c->scheduleUpdate();
    step(3);
    EXPECT_EQ(c->updates, 0);  // not in the running scene yet
    scene->addChild(c);
    step(3);
    EXPECT_EQ(c->updates, 3);
    EXPECT_FLOAT_EQ(c->total, 3 * kDt);
    c->unscheduleUpdate();
    step(3);
    EXPECT_EQ(c->updates, 3);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenOrderOfScheduling) {
    Scheduler scheduler;
    std::vector<std::string> log;
    int a, b, c;
    // Lower priorities run first, so b at -1 leads. a and c share 5 and keep the order in which
    // they were scheduled.
    scheduler.scheduleUpdate(&a, 5, false, [&](float) { log.push_back("a"); });
    scheduler.scheduleUpdate(&b, -1, false, [&](float) { log.push_back("b"); });
    scheduler.scheduleUpdate(&c, 5, false, [&](float) { log.push_back("c"); });
    scheduler.update(0.1f);
    EXPECT_THAT(log, ElementsAre("b", "a", "c"));
}

TEST_F(SchedulerTest, IntervalsDelaysAndRepeats) {
    Scheduler scheduler;
    int target;
    std::vector<float> every, once, thrice;
    scheduler.schedule([&](float dt) { every.push_back(dt); }, &target, 0.25f, false, "every");
    // The number after the interval counts repeats beyond the first call: 0 gives one call, and 2
    // for "thrice" gives three. The next number is the delay, here 0.3 seconds.
    scheduler.schedule([&](float dt) { once.push_back(dt); }, &target, 0.f, 0, 0.3f, false, "once");
    scheduler.schedule([&](float dt) { thrice.push_back(dt); }, &target, 0.1f, 2, 0.f, false, "thrice");
    // Ten steps of 0.1 take "every" past its 0.25 at steps 3, 6 and 9, and each call hears 0.3.
    // The extra 0.05 is not carried over, or the second call would come at step 5.
    for (int i = 0; i < 10; ++i) scheduler.update(0.1f);
    // Each call hears the time since the previous one.
    EXPECT_THAT(every, ElementsAre(::testing::FloatNear(0.3f, 1e-5f), ::testing::FloatNear(0.3f, 1e-5f),
                                   ::testing::FloatNear(0.3f, 1e-5f)));
    EXPECT_EQ(once.size(), 1u);
    EXPECT_EQ(thrice.size(), 3u);
    EXPECT_TRUE(scheduler.isScheduled("every", &target));
    EXPECT_FALSE(scheduler.isScheduled("once", &target));
    EXPECT_FALSE(scheduler.isScheduled("thrice", &target));
}

TEST_F(SchedulerTest, ScheduleOnceFiresOnTheFrameThatReachesTheDelay) {
    Node* n = Node::create();
    scene->addChild(n);
    int fired = 0;
    n->scheduleOnce([&](float) { ++fired; }, 0.05f, "later");
    step(2);
    EXPECT_EQ(fired, 0);
    step();  // 3/60 = 0.05
    EXPECT_EQ(fired, 1);
    step(10);
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, CallbacksMayScheduleAndUnscheduleMidPass) {
    Scheduler scheduler;
    int a, b;
    std::vector<std::string> log;
    scheduler.schedule(
        [&](float) {
            log.push_back("self");
            scheduler.unschedule("self", &a);  // its own closure must survive this call
            // The log holds only "self" at this point, so the entry reads "after 1". It also uses
            // the closure's captures after the callback has been unscheduled.
            log.push_back("after " + std::to_string(log.size()));
        },
        &a, 0.f, false, "self");
    scheduler.schedule(
        [&](float) {
            log.push_back("killer");
            // "victim" comes later in this same pass and must already be skipped in it.
            scheduler.unschedule("victim", &b);
            // The killer runs in every pass, and scheduling an existing key replaces it, so "new"
            // is added only once. Added in the middle of a pass, it first runs in the next one.
            if (!scheduler.isScheduled("new", &b))
                scheduler.schedule([&](float) { log.push_back("new"); }, &b, 0.f, false, "new");
        },
        &b, 0.f, false, "killer");
    scheduler.schedule([&](float) { log.push_back("victim"); }, &b, 0.f, false, "victim");
    scheduler.update(0.1f);
    EXPECT_THAT(log, ElementsAre("self", "after 1", "killer"));
    log.clear();
    scheduler.update(0.1f);
    EXPECT_THAT(log, ElementsAre("killer", "new"));
}

TEST_F(SchedulerTest, ReschedulingAKeyReplacesItAndUnscheduleAllClearsTheTarget) {
    Node* n = Node::create();
    scene->addChild(n);
    int first = 0, second = 0;
    n->schedule([&](float) { ++first; }, "k");
    n->schedule([&](float) { ++second; }, "k");
    step(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
    n->scheduleUpdate();
    // Clears the keyed callbacks along with the update, so the count stays at 2 after another
    // frame.
    n->unscheduleAllCallbacks();
    EXPECT_FALSE(n->isScheduled("k"));
    step();
    EXPECT_EQ(second, 2);
}

TEST_F(SchedulerTest, PausedTargetsWaitAndTimeScaleStretchesTime) {
    Scheduler scheduler;
    int t;
    float total = 0.f;
    scheduler.schedule([&](float dt) { total += dt; }, &t, 0.f, false, "k");
    scheduler.pauseTarget(&t);
    EXPECT_TRUE(scheduler.isTargetPaused(&t));
    scheduler.update(1.f);
    EXPECT_EQ(total, 0.f);
    scheduler.resumeTarget(&t);
    scheduler.setTimeScale(0.5f);
    scheduler.update(1.f);
    // The second spent paused is not made up for: only the later one counts, halved by the time
    // scale.
    EXPECT_EQ(total, 0.5f);
}

TEST_F(SchedulerTest, RemovingANodeWithCleanupStopsItsCallbacks) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->schedule([&](float) { ++calls; }, "k");
    // "k" was scheduled first, so it runs once in the first frame before this callback takes the
    // node away.
    n->schedule([&](float) { n->removeFromParent(); }, "remover");
    step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(SchedulerTest, UnschedulingAllOfOneTargetAmongOthersKeepsTheRest) {
    Scheduler scheduler;
    int a, b;
    std::vector<std::string> log;
    // Three neighbouring entries of one target test removal of a run of them. The key is captured
    // by value because the loop variable changes.
    for (const char* key : {"a1", "a2", "a3"})
        scheduler.schedule([&log, key](float) { log.push_back(key); }, &a, 0.f, false, key);
    scheduler.schedule([&](float) { log.push_back("b"); }, &b, 0.f, false, "b");
    scheduler.scheduleUpdate(&a, 0, false, [&](float) { log.push_back("a update"); });
    scheduler.scheduleUpdate(&b, 1, false, [&](float) { log.push_back("b update"); });
    scheduler.unscheduleAllForTarget(&a);
    scheduler.update(0.1f);
    // Updates run ahead of keyed callbacks, even though "b" was scheduled before "b update".
    EXPECT_THAT(log, ElementsAre("b update", "b"));
    scheduler.unscheduleAll();
    log.clear();
    scheduler.update(0.1f);
    EXPECT_TRUE(log.empty());
}

TEST_F(SchedulerTest, DroppingASceneFullOfTimersStopsThemAll) {
    int calls = 0;
    for (int i = 0; i < 20; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        n->scheduleUpdate();
        n->schedule([&](float) { ++calls; }, "a");
        // Three frames are about 0.05 seconds, so this timer never comes due. The 20 calls are one
        // "a" from each of the 20 nodes.
        n->schedule([&](float) { ++calls; }, 0.5f, "b");
    }
    director->replaceScene(Scene::create());
    step(3);
    EXPECT_EQ(calls, 20);  // the frame that switched scenes ran them once before the switch
}
