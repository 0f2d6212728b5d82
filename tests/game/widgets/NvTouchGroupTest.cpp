/*
 * Checks the order in which a touch group lists its touchable children and how touches find their
 * way to them. The list is kept in rising z order and asked from its end, so the child in front
 * gets a touch first. A child that accepts a touch captures it and hears its moves and its end
 * wherever they fall, unless a second finger arrives or the child is removed. The first tests use
 * groups outside a screen and compare the list; the later ones send touches through a running
 * screen and compare what the probes write into a log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NvScreenFixture.h"
#include "eng/base/AutoreleasePool.h"
#include "widgets/NvTouchGroup.h"

namespace {

using Log = std::vector<std::string>;

// Returns the names in list order, so the last one is asked first. The cast goes across from the
// touch interface to the node that carries the name, so whatever is listed has to be a node too.
std::vector<std::string> namesOf(const NvTouchGroupImpl& group) {
    std::vector<std::string> names;
    for (NvTouch* touch : group.getTouchArray()) names.push_back(dynamic_cast<eng::Node*>(touch)->getName());
    return names;
}

// One operation on the group. A Reorder looks its child up by name, so an earlier step must have
// added that name, and a name may occur only once in a case.
struct OrderStep {
    enum Kind { Add, Reorder } kind;
    const char* name;
    int z;
};

struct OrderCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores only.
    const char* title;
    std::vector<OrderStep> steps;
    std::vector<std::string> expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the title instead of
// the struct's raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.title; }

class TouchOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(TouchOrderTest, ListFollowsLocalZ) {
    Log log;
    NvTouchGroup* group = NvTouchGroup::create();
    // The group has no parent to keep it alive, so the test holds a reference of its own until
    // release().
    group->retain();
    for (const OrderStep& s : GetParam().steps) {
        if (s.kind == OrderStep::Add)
            group->addChild(TouchProbe::create(s.name, &log, {}), s.z);
        else
            group->reorderChild(group->getChildByName(s.name), s.z);
    }
    // Compares the whole list, so a child that is missing or listed twice fails as surely as a
    // wrong order.
    EXPECT_EQ(namesOf(*group), GetParam().expected);
    group->release();
    // Drains the pool while log, which the probes point to, still exists.
    eng::AutoreleasePool::getInstance()->clear();
}

// A child moves only as far as its new z requires. In ReorderUpMovesToEnd, a goes from 0 to 100
// and passes b at 0 and c at 50, which gives b, c, a. An entry of equal z is not passed from
// either side, so the result can depend on the direction the child came from.
INSTANTIATE_TEST_SUITE_P(
    Cases, TouchOrderTest,
    ::testing::Values(OrderCase{"SameZLaterLast", {{OrderStep::Add, "a", 0}, {OrderStep::Add, "b", 0}}, {"a", "b"}},
                      OrderCase{"LowerZAddedLaterGoesBefore",
                                {{OrderStep::Add, "z10", 10}, {OrderStep::Add, "z5", 5}},
                                {"z5", "z10"}},
                      OrderCase{"ReorderUpMovesToEnd",
                                {{OrderStep::Add, "a", 0},
                                 {OrderStep::Add, "b", 0},
                                 {OrderStep::Add, "c", 50},
                                 {OrderStep::Reorder, "a", 100}},
                                {"b", "c", "a"}},
                      // Back to 0 it passes only the entries above 0 and stops after b, which has the same z.
                      OrderCase{"ReorderBackStopsAtEqualZ",
                                {{OrderStep::Add, "a", 0},
                                 {OrderStep::Add, "b", 0},
                                 {OrderStep::Add, "c", 50},
                                 {OrderStep::Reorder, "a", 100},
                                 {OrderStep::Reorder, "a", 0}},
                                {"b", "a", "c"}},
                      // Moving right it does not pass entries of its new z, so they keep seeing touches first.
                      OrderCase{"ReorderRightStopsBeforeEqualZ",
                                {{OrderStep::Add, "a", 0},
                                 {OrderStep::Add, "b", 5},
                                 {OrderStep::Add, "c", 5},
                                 {OrderStep::Add, "d", 9},
                                 {OrderStep::Reorder, "a", 5}},
                                {"a", "b", "c", "d"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.title); });

TEST(TouchGroupChildren, RemoveAllEmptiesListAndLaterAddRegistersAfresh) {
    Log log;
    NvTouchGroup* group = NvTouchGroup::create();
    group->retain();
    group->addChild(TouchProbe::create("a", &log, {}));
    group->addChild(eng::Node::create());  // not touchable: never listed
    // The overload with three arguments has to register the child as well.
    group->addChild(TouchProbe::create("b", &log, {}), 3, 77);
    EXPECT_EQ(namesOf(*group), (std::vector<std::string>{"a", "b"}));
    group->removeAllChildren();
    EXPECT_TRUE(group->getTouchArray().empty());
    // Emptying the list must leave the group usable: the new child is the only entry, with nothing
    // left over from before.
    group->addChild(TouchProbe::create("c", &log, {}));
    EXPECT_EQ(namesOf(*group), (std::vector<std::string>{"c"}));
    group->release();
    eng::AutoreleasePool::getInstance()->clear();
}

TEST(TouchGroupChildren, ChildRefusedByTheNodeIsNotRegistered) {
    Log log;
    NvTouchGroup* first = NvTouchGroup::create();
    NvTouchGroup* second = NvTouchGroup::create();
    first->retain();
    second->retain();
    TouchProbe* probe = TouchProbe::create("a", &log, {});
    first->addChild(probe);
    // The second group must not list a child it was refused, or the probe would receive touches
    // through a group that is not its parent.
    second->addChild(probe);  // already has a parent
    EXPECT_TRUE(second->getTouchArray().empty());
    EXPECT_EQ(first->getTouchArray().size(), 1u);
    first->release();
    second->release();
    eng::AutoreleasePool::getInstance()->clear();
}

// --- dispatch through a running screen --------------------------------------------------------------------

class TouchRoutingTest : public NvScreenFixture {
protected:
    // The box is the area in which the probe accepts touches, in its parent's space. It writes
    // what it is told into log under its name.
    TouchProbe* probe(const char* name, eng::Rect box, int z = 0) {
        TouchProbe* p = TouchProbe::create(name, &log, box);
        screen->addChild(p, z);
        return p;
    }
    // The probes keep a pointer to this, so it is a member, which still exists while TearDown
    // runs.
    Log log;
};

TEST_F(TouchRoutingTest, OverlappingSameZLaterAddedTakesTheTouch) {
    probe("first", {100, 100, 200, 200});
    probe("second", {150, 150, 200, 200});
    // The point lies in both boxes, so only the order of the list decides.
    tap({200, 200});
    EXPECT_EQ(log, (Log{"second:began", "second:ended"}));
}

TEST_F(TouchRoutingTest, HigherZAskedFirstWhateverTheOrderOfAdding) {
    probe("z10", {100, 100, 200, 200}, 10);
    // Added last, which would win at equal z, but the lower z puts it before z10 in the list.
    probe("z5", {100, 100, 200, 200}, 5);
    tap({200, 200});
    EXPECT_EQ(log, (Log{"z10:began", "z10:ended"}));
}

TEST_F(TouchRoutingTest, DisabledOrInvisibleChildIsNeverAsked) {
    for (bool disable : {true, false}) {
        log.clear();
        // Both rounds share one screen, so the probes of the first have to go before new ones are
        // added.
        screen->removeAllChildren();
        probe("below", {100, 100, 200, 200});
        TouchProbe* top = probe("top", {100, 100, 200, 200});
        if (disable)
            top->setEnable(false);
        else
            top->setVisible(false);
        tap({200, 200});
        EXPECT_EQ(log, (Log{"below:began", "below:ended"})) << (disable ? "disabled" : "invisible");
    }
}

TEST_F(TouchRoutingTest, CaptureKeepsTheTouchOutsideTheChild) {
    probe("a", {100, 100, 100, 100});
    probe("b", {300, 100, 100, 100});
    touchBegin(0, {150, 150});
    // This point is inside b's box, yet b hears nothing: children are looked up only when a touch
    // begins, and afterwards the capture decides.
    touchMove(0, {350, 150});
    touchEnd(0, {350, 150});
    step();
    EXPECT_EQ(log, (Log{"a:began", "a:moved", "a:ended"}));
}

TEST_F(TouchRoutingTest, SecondFingerCancelsTheFirstAndBecomesTracked) {
    probe("a", {100, 100, 100, 100});
    probe("b", {300, 100, 100, 100});
    touchBegin(0, {150, 150});
    // The press of the first finger is cancelled before the second one is offered to a child, so a
    // hears its cancel before b hears its begin.
    touchBegin(1, {350, 150});
    EXPECT_EQ(screen->getTrackedTouchId(), 1);
    touchMove(0, {160, 160});  // the first finger is no longer followed
    touchMove(1, {360, 160});
    touchEnd(0, {160, 160});  // lifting it leaves the second finger's press alone
    touchMove(1, {370, 160});
    touchEnd(1, {370, 160});
    step();
    EXPECT_EQ(log, (Log{"a:began", "a:cancelled", "b:began", "b:moved", "b:moved", "b:ended"}));
    // With the tracked finger lifted, the id goes back to -1.
    EXPECT_EQ(screen->getTrackedTouchId(), -1);
}

TEST_F(TouchRoutingTest, RemovingTheCaptureCancelsItWithNoTouch) {
    TouchProbe* a = probe("a", {100, 100, 100, 100});
    touchBegin(0, {150, 150});
    // No finger caused this cancel, so the probe is called with a null touch. A child's cancel
    // handler has to cope with that.
    screen->removeChild(a);
    EXPECT_EQ(screen->getTouchRef(), nullptr);
    touchMove(0, {160, 160});
    touchEnd(0, {160, 160});
    step();
    EXPECT_EQ(log, (Log{"a:began", "a:cancelled-null"}));
}

TEST_F(TouchRoutingTest, RemovingAllChildrenCancelsTheCaptureBeforeTheyGo) {
    probe("a", {100, 100, 100, 100});
    touchBegin(0, {150, 150});
    // The cancel must go out while the probes still exist, and the capture must be cleared, or the
    // move after the next frame would go to a deleted child.
    screen->removeAllChildren();
    EXPECT_EQ(screen->getTouchRef(), nullptr);
    step();  // the probe is gone now
    touchMove(0, {160, 160});
    touchEnd(0, {160, 160});
    EXPECT_EQ(log, (Log{"a:began", "a:cancelled-null"}));
}

TEST_F(TouchRoutingTest, SwallowingGroupTakesTouchesInsideItsRectangleEdgesIncluded) {
    probe("below", {0, 0, 640, 960});
    NvTouchGroup* group = NvTouchGroup::create();
    // With this anchor the position is the lower left corner, so the group covers x 100 to 300 and
    // y 100 to 200.
    group->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    group->setPosition(100, 100);
    group->setContentSize({200, 100});
    group->setSwallowTouch(true);
    screen->addChild(group, 5);
    struct Case {
        eng::Vec2 at;
        bool swallowed;
    };
    // The corners (100, 100) and (300, 200) count as inside; one point further out, at 99, 301 or
    // 201, the tap passes through.
    for (Case c : {Case{{100, 100}, true}, Case{{300, 200}, true}, Case{{200, 150}, true}, Case{{99, 150}, false},
                   Case{{301, 150}, false}, Case{{200, 201}, false}}) {
        log.clear();
        tap(c.at);
        // The probe behind covers the whole screen, so an empty log means that the group took the
        // tap.
        EXPECT_EQ(log.empty(), c.swallowed) << c.at.x << "," << c.at.y;
    }
    // The group holds the capture but has none of its own: moves and the end go nowhere.
    log.clear();
    touchBegin(0, {150, 150});
    touchMove(0, {10, 10});
    touchEnd(0, {10, 10});
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchRoutingTest, NestedGroupRoutesToItsOwnChildren) {
    NvTouchGroup* group = NvTouchGroup::create();
    group->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
    group->setPosition(100, 100);
    group->setContentSize({300, 300});
    // The box is in group space. With the group at (100, 100) it covers 150 to 250 on screen in
    // both directions.
    group->addChild(TouchProbe::create("inner", &log, {50, 50, 100, 100}));
    screen->addChild(group);
    // Added after the group, but z -1 puts it behind, so the group is asked first.
    probe("outer", {0, 0, 640, 960}, -1);
    tap({200, 200});  // inside inner (group space 100,100)
    // In group space this is (20, 20), short of the inner box, which starts at 50. The group finds
    // no taker and declines, so the screen goes on to outer.
    tap({120, 120});  // inside the group, outside inner: the group does not swallow
    EXPECT_EQ(log, (Log{"inner:began", "inner:ended", "outer:began", "outer:ended"}));
}

}  // namespace
