/*
 * Sends tasks to a worker that runs them in order on its own thread and delivers each task's
 * callback on the main thread. Callbacks arrive while the director is stepped, so a test has to
 * pump to see them. The remaining tests cover restarting a worker, clearing its queue and
 * destroying it with work outstanding.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "HeadlessDirector.h"
#include "PumpUntil.h"
#include "data/MultiThreadTask.h"

namespace {

class MultiThreadTaskTest : public HeadlessDirector {
protected:
    // Steps the director once per round, which gives waiting callbacks their chance to run.
    bool pumpUntil(const std::function<bool()>& done) {
        return brktest::pumpUntil(done, [this] { step(1, 0.f); });
    }
};

TEST_F(MultiThreadTaskTest, RunsTasksInOrderOffTheMainThreadAndCallsBackOnIt) {
    MultiThreadTask worker;
    std::mutex lock;
    std::vector<int> ran;
    std::vector<int> calledBack;
    std::atomic<bool> taskOnMain{false};
    std::atomic<bool> callbackOffMain{false};
    const std::thread::id mainThread = std::this_thread::get_id();
    for (int i = 0; i < 20; ++i) {
        worker.sendTask(
            [&, i] {
                if (std::this_thread::get_id() == mainThread) taskOnMain = true;
                // The worker writes this list, so it is locked; calledBack is meant to be touched
                // on the main thread alone and has no lock.
                std::lock_guard<std::mutex> guard(lock);
                ran.push_back(i);
            },
            [&, i] {
                if (std::this_thread::get_id() != mainThread) callbackOffMain = true;
                calledBack.push_back(i);
            });
    }
    ASSERT_TRUE(pumpUntil([&] { return calledBack.size() == 20; }));
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[size_t(i)] = i;
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(calledBack, expected);
    EXPECT_FALSE(taskOnMain);
    EXPECT_FALSE(callbackOffMain);
}

// The worker ends when its queue is empty; a task sent after that starts it again.
TEST_F(MultiThreadTaskTest, ATaskSentAfterTheWorkerFinishedStillRuns) {
    MultiThreadTask worker;
    int done = 0;
    for (int round = 0; round < 50; ++round) {
        worker.sendTask([] {}, [&] { ++done; });
        // Every tenth round waits for all callbacks, giving the worker time to run dry before the
        // next task; the rounds between pile tasks up.
        if (round % 10 == 0) {
            ASSERT_TRUE(pumpUntil([&] { return done == round + 1; }));
        }
    }
    ASSERT_TRUE(pumpUntil([&] { return done == 50; }));
}

TEST_F(MultiThreadTaskTest, CallbacksOfADestroyedOwnerAreDropped) {
    int calledBack = 0;
    std::atomic<int> ran{0};
    {
        MultiThreadTask worker;
        worker.sendTask([&] { ++ran; }, [&] { ++calledBack; });
        while (ran == 0) std::this_thread::yield();
        // The task has run, but the director has not been stepped since, so its callback is still
        // undelivered when the worker is destroyed.
        worker.clearTask();
    }
    step(2, 0.f);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(calledBack, 0);
}

TEST_F(MultiThreadTaskTest, ClearDropsWaitingTasks) {
    MultiThreadTask worker;
    std::atomic<bool> started{false}, release{false};
    std::atomic<int> ran{0};
    // Holds the worker inside the first task, so the five sent next stay in the queue.
    worker.sendTask(
        [&] {
            started = true;
            while (!release) std::this_thread::yield();
            ++ran;
        },
        nullptr);
    for (int i = 0; i < 5; ++i) worker.sendTask([&] { ++ran; }, nullptr);
    while (!started) std::this_thread::yield();
    // Clearing before the first task had started could drop that one too, hence the wait above.
    // The release must come before stopTask(), and the count of 1 then shows that the running task
    // was finished while the waiting five were dropped.
    worker.clearTask();
    release = true;
    worker.stopTask();
    EXPECT_EQ(ran, 1);
}

}  // namespace
