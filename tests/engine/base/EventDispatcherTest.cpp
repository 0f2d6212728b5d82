/*
 * Feeds touches and keys into the view and checks which listeners the dispatcher calls, in what
 * order and with what data. The two factory helpers register listeners at a fixed priority, and
 * their callbacks append lines such as "first moved 1" to the fixture's log, which the tests
 * compare as a whole. Input is delivered during the call that injects it, so no frame has to be
 * stepped before reading the log. One-by-one listeners decide per touch whether to follow it,
 * while all-at-once listeners get a whole phase as one list.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "HeadlessDirector.h"
#include "eng/base/EventDispatcher.h"
#include "eng/base/EventListenerKeyboard.h"
#include "eng/base/EventListenerTouchAllAtOnce.h"
#include "eng/base/EventListenerTouchOneByOne.h"
#include "eng/base/Touch.h"

using namespace eng;
using ::testing::ElementsAre;

namespace {

class EventDispatcherTest : public HeadlessDirector {
protected:
    EventDispatcher* dispatcher() { return director->getEventDispatcher(); }

    // The accept flag is what onTouchBegan returns: true claims the touch, and without a claim the
    // later phases of that touch are not delivered. The name is captured by value because the
    // callbacks outlive this call.
    EventListenerTouchOneByOne* oneByOne(const std::string& name, int priority, bool accept, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [this, name, accept](Touch* t, Event*) {
            log.push_back(name + " began " + std::to_string(t->getId()));
            return accept;
        };
        l->onTouchMoved = [this, name](Touch* t, Event*) {
            log.push_back(name + " moved " + std::to_string(t->getId()));
        };
        l->onTouchEnded = [this, name](Touch* t, Event*) {
            log.push_back(name + " ended " + std::to_string(t->getId()));
        };
        l->onTouchCancelled = [this, name](Touch* t, Event*) {
            log.push_back(name + " cancelled " + std::to_string(t->getId()));
        };
        dispatcher()->addEventListenerWithFixedPriority(l, priority);
        return l;
    }

    EventListenerTouchAllAtOnce* allAtOnce(const std::string& name, int priority) {
        auto* l = EventListenerTouchAllAtOnce::create();
        // Builds one callback per phase. The phase pointer may be kept because it is given string
        // literals, which last for the whole program.
        auto record = [this, name](const char* phase) {
            return [this, name, phase](const std::vector<Touch*>& touches, Event*) {
                std::string ids;
                // Ids are joined without a separator, so touches 4 and 5 in one call log as "45".
                for (Touch* t : touches) ids += std::to_string(t->getId());
                log.push_back(name + " " + phase + " " + ids);
            };
        };
        l->onTouchesBegan = record("began");
        l->onTouchesMoved = record("moved");
        l->onTouchesEnded = record("ended");
        l->onTouchesCancelled = record("cancelled");
        dispatcher()->addEventListenerWithFixedPriority(l, priority);
        return l;
    }

    std::vector<std::string> log;
};

}  // namespace

TEST_F(EventDispatcherTest, TouchLocationsAndIdsFollowTheFinger) {
    Touch* seen = nullptr;
    Vec2 start, previous, now;
    auto* l = EventListenerTouchOneByOne::create();
    // The comma expression stores the touch and then returns true, which claims it so that the
    // moves arrive.
    l->onTouchBegan = [&](Touch* t, Event*) { return seen = t, true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        now = t->getLocation();
    };
    dispatcher()->addEventListenerWithFixedPriority(l, -1);
    touchBegin(3, {10.f, 20.f});
    touchMove(3, {15.f, 25.f});
    // A second move is needed to tell the previous location from the start: previous is (15, 25),
    // start is (10, 20), and the delta is (30, 40) - (15, 25) = (15, 15).
    touchMove(3, {30.f, 40.f});
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->getId(), 3);
    EXPECT_EQ(start, Vec2(10.f, 20.f));
    EXPECT_EQ(previous, Vec2(15.f, 25.f));
    EXPECT_EQ(now, Vec2(30.f, 40.f));
    EXPECT_EQ(seen->getDelta(), Vec2(15.f, 15.f));
}

TEST_F(EventDispatcherTest, PrioritiesClaimsAndSwallowing) {
    // Registered out of order on purpose: calls follow rising priority, -2, -1, 5. The all-at-once
    // listener comes last although its 0 is below 5, because one-by-one listeners are served
    // first.
    oneByOne("late", 5, true, false);
    oneByOne("refuses", -2, false, false);
    oneByOne("first", -1, true, false);
    allAtOnce("all", 0);
    touchBegin(1, {1.f, 1.f});
    touchMove(1, {2.f, 2.f});
    touchEnd(1, {2.f, 2.f});
    EXPECT_THAT(log, ElementsAre("refuses began 1", "first began 1", "late began 1", "all began 1",
                                 // only the claimers hear the rest
                                 "first moved 1", "late moved 1", "all moved 1", "first ended 1", "late ended 1",
                                 "all ended 1"));

    log.clear();
    // Being first at -3, it claims and swallows touch 2, so neither the other one-by-one listeners
    // nor the all-at-once one hears it. The cancel still reaches the claimer.
    oneByOne("swallower", -3, true, true);
    touchBegin(2, {1.f, 1.f});
    touchCancel(2, {1.f, 1.f});
    EXPECT_THAT(log, ElementsAre("swallower began 2", "swallower cancelled 2"));
}

TEST_F(EventDispatcherTest, AllAtOnceHearsEveryTouchOfAPhase) {
    allAtOnce("all", -1);
    int ids[] = {4, 5};
    float xs[] = {1.f, 2.f}, ys[] = {1.f, 2.f};
    view->handleTouchesBegin(2, ids, xs, ys);
    view->handleTouchesBegin(1, ids, xs, ys);  // already down: ignored
    view->handleTouchesMove(2, ids, xs, ys);
    // Passes the address of the second id with a count of 1, so only touch 5 ends and touch 4
    // stays active for the count below.
    view->handleTouchesEnd(1, &ids[1], xs, ys);
    int unknown = 9;
    view->handleTouchesMove(1, &unknown, xs, ys);  // never began: ignored
    EXPECT_THAT(log, ElementsAre("all began 45", "all moved 45", "all ended 5"));
    EXPECT_EQ(view->getActiveTouchCount(), 1u);
}

TEST_F(EventDispatcherTest, ListenersAddedOrRemovedWhileDispatching) {
    auto* victim = oneByOne("victim", 2, true, false);
    EventListenerTouchOneByOne* added = nullptr;
    auto* l = EventListenerTouchOneByOne::create();
    // Changes the listener list from inside a callback. The victim (priority 2) is removed before
    // its turn and must not be called; the new listener must wait for the next touch.
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("remover");
        dispatcher()->removeEventListener(victim);
        dispatcher()->removeEventListener(l);
        // Adds one listener at most, even if this callback were to run again.
        if (!added) added = oneByOne("added", 0, true, false);
        return true;
    };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    touchBegin(1, {0.f, 0.f});
    EXPECT_THAT(log, ElementsAre("remover"));
    EXPECT_FALSE(victim->isRegistered());
    log.clear();
    // Touch 1 logs nothing here: its claimer has been removed, and the added listener never saw it
    // begin.
    touchEnd(1, {0.f, 0.f});
    touchBegin(2, {0.f, 0.f});
    EXPECT_THAT(log, ElementsAre("added began 2"));
    EXPECT_EQ(dispatcher()->getListenerCount(), 1u);
}

TEST_F(EventDispatcherTest, DisabledListenersHearNothing) {
    auto* l = oneByOne("l", 0, true, false);
    l->setEnabled(false);
    touchBegin(1, {0.f, 0.f});
    EXPECT_TRUE(log.empty());
}

TEST_F(EventDispatcherTest, EndedTouchesStayValidUntilTheFrameEnds) {
    Touch* kept = nullptr;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) { return kept = t, true; };
    dispatcher()->addEventListenerWithFixedPriority(l, 0);
    touchBegin(1, {5.f, 6.f});
    touchEnd(1, {7.f, 8.f});
    EXPECT_EQ(kept->getLocation(), Vec2(7.f, 8.f));
    // No frame is stepped before these reads, since the pool would drop this last reference at the
    // end of the frame.
    EXPECT_EQ(kept->getReferenceCount(), 1u);  // held by the frame's pool only
}

TEST_F(EventDispatcherTest, KeyboardBackKeyIsEscape) {
    std::vector<std::string> keys;
    auto* l = EventListenerKeyboard::create();
    l->onKeyPressed = [&](EventKeyboard::KeyCode k, Event*) {
        keys.push_back(k == EventKeyboard::KeyCode::KEY_BACK ? "back down" : "other down");
    };
    l->onKeyReleased = [&](EventKeyboard::KeyCode k, Event*) {
        keys.push_back(k == EventKeyboard::KeyCode::KEY_BACK ? "back up" : "other up");
    };
    dispatcher()->addEventListenerWithFixedPriority(l, -1);
    view->handleKeyEvent(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    view->handleKeyEvent(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    // A release without an earlier press is still reported, and a key other than escape is not
    // turned into the back key.
    view->handleKeyEvent(EventKeyboard::KeyCode::KEY_ENTER, false);
    EXPECT_THAT(keys, ElementsAre("back down", "back up", "other up"));
}
