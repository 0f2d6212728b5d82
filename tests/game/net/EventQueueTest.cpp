/*
 * Checks how the manager's event queue hands events to the screen, and how the game clock runs
 * beside it. Pushed events wait in the queue, and a frame passes at most one of them to the
 * RecordingScreen, which stores it with the frame number for the tests to compare. The queue owns
 * an attached value until delivery or clearEvents.
 */
#include <mutex>
#include <thread>

#include "HubTestSupport.h"
#include "data/Obj.h"
#include "data/entry.h"

namespace hubtest {
namespace {

using EventQueue = HubTest;

TEST_F(EventQueue, EventsFromSeveralThreadsArriveInPushOrderOnePerFrame) {
    constexpr int kThreads = 4, kEach = 50;
    // The test's own lock fixes a global push order (the value) for the threads to race under.
    std::mutex order;
    int sequence = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                std::lock_guard<std::mutex> guard(order);
                // Numbering and pushing share one lock; with the push outside it, a thread could
                // take number 5 and be overtaken by number 6.
                manager->pushEvent(t, sequence++, "t" + std::to_string(t));
            }
        });
    for (auto& thread : threads) thread.join();
    ASSERT_EQ(manager->getEventCount(), size_t(kThreads * kEach));

    // Five frames more than the 200 events, to show that nothing arrives twice.
    for (int f = 0; f < kThreads * kEach + 5; ++f) frame();
    ASSERT_EQ(screen.seen.size(), size_t(kThreads * kEach));
    for (size_t i = 0; i < screen.seen.size(); ++i) {
        const Seen& e = screen.seen[i];
        EXPECT_EQ(e.frame, int(i) + 1) << "one event per frame";
        EXPECT_EQ(e.value, int(i)) << "push order";
        EXPECT_EQ(e.text, "t" + std::to_string(e.type));
    }
}

TEST_F(EventQueue, TwoEventsInOneFrameReachTheScreenInConsecutiveFrames) {
    manager->pushEvent(-4, "first");
    manager->pushEvent(-8, 7, "second");
    frame();
    frame();
    frame();
    ASSERT_EQ(screen.seen.size(), 2u);
    EXPECT_EQ(screen.seen[0].type, -4);
    EXPECT_EQ(screen.seen[0].value, 0);
    EXPECT_EQ(screen.seen[0].text, "first");
    EXPECT_EQ(screen.seen[0].frame, 1);
    EXPECT_EQ(screen.seen[1].type, -8);
    EXPECT_EQ(screen.seen[1].value, 7);
    EXPECT_EQ(screen.seen[1].frame, 2);
}

TEST_F(EventQueue, AnEventTakesOverItsValueAndReleasesItAfterDelivery) {
    Obj* value = new Obj();
    value->add("gold", 20);
    value->retain();  // the test's own look at it
    manager->pushEvent(5, value);
    // The count is 1 after new and 2 after retain. It stays at 2 here because pushEvent takes over
    // the first reference without adding one, and delivery brings it down to 1.
    EXPECT_EQ(value->getReferenceCount(), 2u);
    frame();
    ASSERT_EQ(screen.seen.size(), 1u);
    EXPECT_EQ(screen.seen[0].data, R"({"gold":20})");
    EXPECT_EQ(screen.seen[0].text, "");
    EXPECT_EQ(value->getReferenceCount(), 1u);
    value->release();
}

TEST_F(EventQueue, AScreenMayPushWhileHandlingAndSeesThatEventNextFrame) {
    screen.onEvent = [this](NvEvent* event) {
        // Type 2 pushes nothing, so the chain ends after two events.
        if (event->type == 1) manager->pushEvent(2, "from the screen");
    };
    manager->pushEvent(1, "");
    frame();
    EXPECT_EQ(screen.seen.size(), 1u);
    frame();
    ASSERT_EQ(screen.seen.size(), 2u);
    EXPECT_EQ(screen.seen[1].type, 2);
}

TEST_F(EventQueue, WithoutAScreenEventsWaitAndTheClockStillRuns) {
    manager->setScreen(nullptr);
    manager->pushEvent(1, "kept");
    for (int i = 0; i < 30; ++i) frame(0.1f);
    EXPECT_NEAR(entry::currentTime(), 3.f, 1e-4);
    EXPECT_EQ(manager->getEventCount(), 1u);
    manager->setScreen(&screen);
    frame();
    ASSERT_EQ(screen.seen.size(), 1u);
    EXPECT_EQ(screen.seen[0].text, "kept");
}

TEST_F(EventQueue, TheClockKeepsFrameTimeAfterDaysOfPlay) {
    // 2^18 s and 2^19 s are where a float clock first runs fast, then stops under a 1/60 s frame.
    for (double start : {0., 262144., 524288., 16777216.}) {
        // 600 frames of 1/60 s make 10 s. Floats from 2^18 on are 1/32 apart, so a frame would
        // round up to 0.03125 s; from 2^19 on they are 1/16 apart and a frame of 0.0167 s would
        // round away to nothing.
        entry::_currentTime = start;
        for (int i = 0; i < 600; ++i) frame(1.f / 60);
        EXPECT_NEAR(entry::currentTime() - start, 10., 1e-4) << "from " << start << " s";
    }
}

TEST_F(EventQueue, ClearEventsDropsEverythingQueued) {
    Obj* value = new Obj();
    value->retain();
    manager->pushEvent(1, value);
    manager->pushEvent(2, "x");
    manager->clearEvents();
    EXPECT_EQ(manager->getEventCount(), 0u);
    EXPECT_EQ(value->getReferenceCount(), 1u);
    value->release();
    frame();
    EXPECT_TRUE(screen.seen.empty());
}

TEST_F(EventQueue, ScaleIsTheSharedDesignScale) {
    manager->setScale(640.f / 1080.f);
    // scalef divides by the scale: 640 / (640 / 1080) = 1080. getScale returns a reference, so
    // assigning to it below changes the same scale.
    EXPECT_FLOAT_EQ(entry::scalef(640.f), 1080.f);
    manager->getScale() = 1.f;
    EXPECT_FLOAT_EQ(entry::scalef(30.f), 30.f);
}

TEST_F(EventQueue, PublicLockIsIndependentOfTheEventLock) {
    manager->publicLock();
    std::thread pusher([this] { manager->pushEvent(3, "while locked"); });
    // If pushEvent needed the public lock, this join would never return.
    pusher.join();
    manager->publicUnLock();
    EXPECT_EQ(manager->getEventCount(), 1u);
}

}  // namespace
}  // namespace hubtest
