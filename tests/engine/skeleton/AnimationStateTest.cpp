/*
 * Plays short animations on the test skeleton and checks bone poses, track times and the order of
 * listener calls. A Rig ties one SkeletonData to one Skeleton and one AnimationState; tests set or
 * queue animations on the state, move time with step() or run(), then read bones, slots or the
 * Rig's log. A step goes update, apply, updateWorldTransform, dispatchEvents, so the pose is
 * finished before listeners hear of it. Two tests read their own JSON through fromJson() and drive
 * the state by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestSkeleton.h"
#include "eng/skeleton/AnimationState.h"

using namespace eng;

namespace {

constexpr float kPi = 3.14159265358979f;

// Members are built in the order written, so data has to stay first: the skeleton and the state
// are both constructed from it. The listeners capture this, so a Rig must stay where it was made;
// a copy's state would still log into the first one's vector.
struct Rig {
    RefPtr<SkeletonData> data = skeltest::makeData();
    Skeleton skeleton{data};
    AnimationState state{data};
    std::vector<std::string> log;

    Rig() {
        // A line holds the kind, animation name, event name and int value, such as "event walk
        // fire 3". A test that sets its own listener on the state replaces this one, and these
        // lines then stop.
        state.setEventListener([this](TrackEntry* e, const SkeletonEvent& ev) {
            log.push_back("event " + e->getAnimationName() + " " + ev.data->name + " " + std::to_string(ev.intValue));
        });
        state.setCompleteListener([this](TrackEntry* e) { log.push_back("complete " + e->getAnimationName()); });
    }
    void step(float dt) {
        state.update(dt);
        // World transforms are derived from the local pose that apply() writes, so they come after
        // it. Listeners run last, when a change of tracks can no longer disturb this step's pose.
        state.apply(skeleton);
        skeleton.updateWorldTransform();
        state.dispatchEvents();
    }
    void run(float seconds, float dt) {
        // Rounds to whole steps, so the time played can differ from the time asked for: 3.2 s at
        // 0.5 s gives 6 steps (3.0 s), at 0.25 s 13 steps (3.25 s), at 3 s a single step. Zero
        // seconds gives no step at all.
        int steps = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < steps; ++i) step(dt);
    }
    int count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }
    Bone& bone(const char* name) { return *skeleton.findBone(name); }
};

// A skeleton read from `json` over the test atlas; null (with the reader's error reported) when it does not read.
RefPtr<SkeletonData> fromJson(const std::string& json) {
    // The atlas arrives with one reference and RefPtr adds its own; release() gives up the first,
    // leaving the pointer as the only holder here. The skeleton data below is handled the same
    // way, once it is known not to be null.
    RefPtr<Atlas> atlas(skeltest::makeAtlas());
    atlas->release();
    SkeletonJson reader(atlas, 1.f);
    RefPtr<SkeletonData> data(reader.readSkeletonData(json));
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // Callers must check the result for null themselves.
    EXPECT_TRUE(data) << reader.getError();
    if (data) data->release();
    return data;
}

}  // namespace

// walk: body turns 90 * t degrees; x slides 0 -> 10 by 0.5 s, then holds (stepped) until 1 s; the arm sits at
// (5, 20) on the body, turned 90.
TEST(AnimationStateTest, BoneWorldTransformsFollowTheKeys) {
    struct Case {
        float time, rotation, x;
    };
    // At 1.25 s the loop has wrapped to 0.25 s: 90 * 0.25 = 22.5 degrees, and x is half way
    // through its slide, at 5.
    const Case cases[] = {
        {0.f, 0.f, 0.f}, {0.25f, 22.5f, 5.f}, {0.5f, 45.f, 10.f}, {0.75f, 67.5f, 10.f}, {1.25f, 22.5f, 5.f}};  // looped
    for (const Case& c : cases) {
        Rig rig;
        ASSERT_TRUE(rig.state.setAnimation(0, "walk", true));
        // Poses the start of the animation. The case at time 0 gets no step from run(), so without
        // this nothing would have been applied to its skeleton.
        rig.step(0.f);
        rig.run(c.time, 0.05f);
        Bone& body = rig.bone("body");
        EXPECT_NEAR(body.getWorldRotationX(), c.rotation, 1e-3f) << c.time;
        EXPECT_NEAR(body.getWorldX(), c.x, 1e-3f) << c.time;
        EXPECT_NEAR(body.getWorldY(), 10.f, 1e-3f) << c.time;
        float r = c.rotation * kPi / 180.f;
        Bone& arm = rig.bone("arm");
        // The arm's offset (5, 20) is turned by the body's angle and added to the body's place. At
        // 0.5 s, with 45 degrees and x at 10, that is 10 + 3.54 - 14.14 = -0.61 across and 10 +
        // 3.54 + 14.14 = 27.68 up.
        EXPECT_NEAR(arm.getWorldX(), c.x + 5 * std::cos(r) - 20 * std::sin(r), 1e-3f) << c.time;
        EXPECT_NEAR(arm.getWorldY(), 10 + 5 * std::sin(r) + 20 * std::cos(r), 1e-3f) << c.time;
        EXPECT_NEAR(arm.getWorldRotationX(), c.rotation + 90.f, 1e-3f) << c.time;
    }
}

TEST(AnimationStateTest, BezierCurveEasesBetweenKeys) {
    Rig rig;
    rig.state.setAnimation(0, "attack", false);
    rig.run(0.1f, 0.05f);
    // Local rotation less the arm's setup angle of 90. The key turns it by -60 over 0.4 s, so a
    // straight line would stand at -15 after 0.1 s.
    float quarter = rig.bone("arm").rotation - 90.f;
    EXPECT_LT(quarter, 0.f);
    EXPECT_GT(quarter, -15.f);  // eased in: less than the linear -15
    rig.run(0.1f, 0.05f);
    EXPECT_NEAR(rig.bone("arm").rotation - 90.f, -30.f, 0.05f);  // symmetric curve: half way at half time
    // Scale is keyed without the curve: from 1 to 2 over 0.6 s, a third of the way at 0.2 s.
    EXPECT_NEAR(rig.bone("arm").scaleX, 1.f + 0.2f / 0.6f, 1e-4f);
}

TEST(AnimationStateTest, EventFiresOncePerLoopWhateverTheStep) {
    for (float dt : {1.f / 60.f, 0.1f, 0.25f, 0.5f, 3.f}) {
        Rig rig;
        rig.state.setAnimation(0, "walk", true);
        // The steps of 0.5 s land exactly on events and loop ends, and the single step of 3 s
        // crosses three loops at once; each must still report three of both. No step size reaches
        // the next event at 3.5 s.
        rig.run(3.2f, dt);  // events at 0.5, 1.5, 2.5; loops end at 1, 2, 3
        EXPECT_EQ(rig.count("event walk fire 3"), 3) << dt;
        EXPECT_EQ(rig.count("complete walk"), 3) << dt;
    }
}

TEST(AnimationStateTest, CompletionOfAOneShotFiresOnceEntryListenerFirst) {
    Rig rig;
    TrackEntry* entry = rig.state.setAnimation(0, "attack", false);
    ASSERT_TRUE(entry);
    EXPECT_EQ(rig.state.getCurrent(0)->getAnimationName(), "attack");
    entry->setCompleteListener([&](TrackEntry*) { rig.log.push_back("own complete"); });
    entry->setEventListener([&](TrackEntry*, const SkeletonEvent& ev) { rig.log.push_back("own " + ev.stringValue); });
    rig.run(2.f, 0.1f);
    // For each notice the entry's own listener runs before the state's, and the event comes before
    // the completion. Comparing the whole log also shows that nothing fires again in the 1.4 s
    // after the animation's end.
    const std::vector<std::string> expected = {"own shot", "event attack fire 7", "own complete", "complete attack"};
    EXPECT_EQ(rig.log, expected);
    // The finished entry stays current, holding the last pose.
    ASSERT_TRUE(rig.state.getCurrent(0));
    EXPECT_TRUE(rig.state.getCurrent(0)->isComplete());
    EXPECT_NEAR(rig.bone("arm").scaleX, 2.f, 1e-4f);
}

TEST(AnimationStateTest, QueuedAnimationsTakeOverAtTheEnd) {
    Rig rig;
    rig.state.setAnimation(0, "attack", false);
    TrackEntry* walk = rig.state.addAnimation(0, "walk", true, 0.f);
    ASSERT_TRUE(walk);
    rig.run(0.5f, 0.1f);
    EXPECT_EQ(rig.state.getCurrent(0)->getAnimationName(), "attack");
    rig.run(0.2f, 0.1f);
    ASSERT_EQ(rig.state.getCurrent(0), walk);
    // Attack lasts 0.6 s and 0.7 s have been played: the time left over goes into the next entry
    // instead of being dropped.
    EXPECT_NEAR(walk->getTrackTime(), 0.1f, 1e-4f);
    EXPECT_EQ(rig.count("complete attack"), 1);

    // Queued behind a looping entry: starts when its current loop ends.
    Rig loop;
    loop.state.setAnimation(0, "walk", true);
    loop.run(1.3f, 0.1f);
    // Added at 1.3 s, in the middle of walk's second loop, which ends at 2 s. At 1.9 s walk is
    // therefore still current, and at 2.1 s attack has taken over.
    loop.state.addAnimation(0, "attack", false, 0.f);
    loop.run(0.6f, 0.1f);
    EXPECT_EQ(loop.state.getCurrent(0)->getAnimationName(), "walk");
    loop.run(0.2f, 0.1f);
    EXPECT_EQ(loop.state.getCurrent(0)->getAnimationName(), "attack");

    // On an empty track the delay counts down before the entry poses anything.
    Rig delayed;
    TrackEntry* late = delayed.state.addAnimation(1, "walk", false, 0.5f);
    // The entry is current at once, although its delay has not run out; being current does not
    // mean that it already poses bones.
    ASSERT_EQ(delayed.state.getCurrent(1), late);
    delayed.run(0.4f, 0.1f);
    EXPECT_NEAR(delayed.bone("body").rotation, 0.f, 1e-4f);
    delayed.run(0.2f, 0.1f);
    // 0.6 s played less the 0.5 s delay leaves 0.1 s of walk, or 9 degrees.
    EXPECT_NEAR(delayed.bone("body").rotation, 9.f, 1e-3f);
}

TEST(AnimationStateTest, ReplacingAnAnimationPutsItsKeyedPoseBack) {
    Rig rig;
    rig.state.setAnimation(0, "attack", false);
    rig.run(0.4f, 0.1f);
    Slot* arm = rig.skeleton.findSlot("arm");
    EXPECT_NEAR(rig.bone("arm").rotation, 30.f, 1e-3f);
    EXPECT_EQ(arm->attachment, nullptr);
    EXPECT_LT(arm->color.g, 1.f);
    rig.state.setAnimation(0, "walk", true);
    // A step of no length applies walk at time 0. The arm then has to show its setup rotation,
    // picture and colour again, with nothing left over from attack.
    rig.step(0.f);
    EXPECT_NEAR(rig.bone("arm").rotation, 90.f, 1e-4f);
    EXPECT_NE(arm->attachment, nullptr);
    EXPECT_FLOAT_EQ(arm->color.g, 1.f);
}

TEST(AnimationStateTest, SetupPoseAndClearedTracks) {
    Rig rig;
    rig.state.setAnimation(0, "walk", true);
    rig.run(0.75f, 0.05f);
    rig.state.clearTracks();
    EXPECT_EQ(rig.state.getCurrent(0), nullptr);
    // With no entry on any track a step has nothing to apply, so the body keeps the 90 * 0.75 =
    // 67.5 degrees it had.
    rig.step(0.1f);
    EXPECT_NEAR(rig.bone("body").rotation, 67.5f, 1e-3f);  // clearing leaves the pose
    rig.skeleton.setToSetupPose();
    // The world values read below are only brought up to date by this call; setToSetupPose() is
    // followed by it for that reason. The arm then stands at 10 + 20 = 30.
    rig.skeleton.updateWorldTransform();
    EXPECT_FLOAT_EQ(rig.bone("body").rotation, 0.f);
    EXPECT_NEAR(rig.bone("body").getWorldX(), 0.f, 1e-5f);
    EXPECT_NEAR(rig.bone("arm").getWorldY(), 30.f, 1e-5f);
}

TEST(AnimationStateTest, SkinSwitchChangesAttachmentsByName) {
    Rig rig;
    Slot* body = rig.skeleton.findSlot("body");
    Slot* arm = rig.skeleton.findSlot("arm");
    EXPECT_EQ(body->attachment->getRegion()->name, "body");
    EXPECT_TRUE(rig.skeleton.setSkin("red"));
    EXPECT_EQ(body->attachment->getRegion()->name, "red/body");
    EXPECT_EQ(arm->attachment->getRegion()->name, "arm");  // not in the skin: from the default skin
    // An unknown skin is refused with false, and the skin in use stays.
    EXPECT_FALSE(rig.skeleton.setSkin("blue"));
    EXPECT_EQ(rig.skeleton.getSkin()->getName(), "red");
    EXPECT_TRUE(rig.skeleton.setSkin(""));
    EXPECT_EQ(body->attachment->getRegion()->name, "body");
}

TEST(AnimationStateTest, ListenersMayChangeTheTracks) {
    Rig rig;
    rig.state.setAnimation(0, "attack", false);
    // Replaces the Rig's logging listener, so no event line is expected below. It clears the very
    // track whose event is being reported, yet the completion from the same update must still
    // arrive.
    rig.state.setEventListener([&](TrackEntry* e, const SkeletonEvent&) { rig.state.clearTrack(e->getTrackIndex()); });
    rig.state.setCompleteListener([&](TrackEntry*) {
        rig.log.push_back("complete");
        rig.state.clearTracks();
        rig.state.setAnimation(0, "walk", true);
        // Replaces the listener that is running, so it stays the last statement of the lambda.
        rig.state.setCompleteListener(nullptr);
    });
    rig.step(0.7f);  // the event and the completion come from one update
    EXPECT_EQ(rig.log, std::vector<std::string>{"complete"});
    ASSERT_TRUE(rig.state.getCurrent(0));
    EXPECT_EQ(rig.state.getCurrent(0)->getAnimationName(), "walk");
    // The event listener is still set and clears the track at walk's first event, 0.5 s in; with
    // the complete listener gone too, the log keeps its one line.
    rig.run(2.f, 0.1f);
    EXPECT_EQ(rig.log.size(), 1u);
}

TEST(AnimationStateTest, TimeScalesMultiply) {
    Rig rig;
    rig.state.setTimeScale(2.f);
    TrackEntry* entry = rig.state.setAnimation(0, "walk", true);
    entry->setTimeScale(0.5f);
    rig.run(0.25f, 0.05f);
    // State scale times entry scale: 2 * 0.5 = 1, so 0.25 s pass. After the change it is 2 * 2 =
    // 4, and one step of 0.05 s adds 0.2 to give 0.45.
    EXPECT_NEAR(entry->getTrackTime(), 0.25f, 1e-4f);
    entry->setTimeScale(2.f);
    rig.run(0.05f, 0.05f);
    EXPECT_NEAR(entry->getTrackTime(), 0.45f, 1e-4f);
    rig.state.setTimeScale(-1.f);  // never backwards
    rig.step(1.f);
    EXPECT_NEAR(entry->getTrackTime(), 0.45f, 1e-4f);
}

TEST(AnimationStateTest, UnknownNamesAndTracksChangeNothing) {
    Rig rig;
    TrackEntry* walk = rig.state.setAnimation(0, "walk", true);
    EXPECT_EQ(rig.state.setAnimation(0, "run", true), nullptr);
    EXPECT_EQ(rig.state.addAnimation(0, "run", true, 0.f), nullptr);
    EXPECT_EQ(rig.state.setAnimation(-1, "walk", true), nullptr);
    // An index this large is refused like a negative one, and the entry on track 0 stays current.
    EXPECT_EQ(rig.state.setAnimation(1 << 20, "walk", true), nullptr);
    EXPECT_EQ(rig.state.getCurrent(0), walk);
    EXPECT_EQ(rig.state.getCurrent(5), nullptr);
    EXPECT_EQ(rig.state.getCurrent(-3), nullptr);
    rig.state.clearTrack(7);
}

// Past 2^24 loops a frame's loop count can no longer be stepped in floats; the update still ends and fires
// at most the capped number of loops.
TEST(AnimationStateTest, LoopsTooShortToCountStayCapped) {
    // The only keys sit at 1e-30 s, which makes that the loop's length. One frame of 1/7 s then
    // spans about 1.4e29 loops, far beyond 2^24 = 16777216, from where adding 1 to a float can
    // leave it unchanged.
    const char* json = R"({"bones":[{"name":"root"}],"events":{"hit":{}},"animations":{"a":{
        "bones":{"root":{"rotate":[{"time":1e-30,"angle":1}]}},"events":[{"time":1e-30,"name":"hit"}]}}})";
    RefPtr<SkeletonData> data = fromJson(json);
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    AnimationState state(data);
    int events = 0, completes = 0;
    state.setEventListener([&](TrackEntry*, const SkeletonEvent&) { ++events; });
    state.setCompleteListener([&](TrackEntry*) { ++completes; });
    ASSERT_TRUE(state.setAnimation(0, "a", true));
    for (int frame = 0; frame < 5; ++frame) {
        state.update(1.f / 7.f);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
        state.dispatchEvents();
    }
    EXPECT_LE(events, 5 * 1001);
    EXPECT_LE(completes, 5 * 1001);

    // A long jump over a one-second loop fires the last thousand loops.
    Rig rig;
    rig.state.setAnimation(0, "walk", true);
    // One step crosses a million loops of walk, of which 1000 are reported.
    rig.step(1e6f);
    EXPECT_EQ(rig.count("complete walk"), 1000);
    EXPECT_EQ(rig.count("event walk fire 3"), 1000);
}

// Rotation keys more than half a turn apart turn the short way, as the format's editors expect: a long turn
// is drawn with keys in between.
TEST(AnimationStateTest, RotationKeysFarApartTurnTheShortWay) {
    struct Case {
        float from, to, halfway;
    };
    // The turn is brought to within half a turn first: 0 to -200 becomes +160, half way 80; 0 to
    // 200 becomes -160, half way -80; 170 to -170 becomes +20, half way 180. The last case is
    // short already and stays as it is.
    const Case cases[] = {{0, -200, 80}, {0, 200, -80}, {170, -170, 180}, {0, 90, 45}};
    for (const Case& c : cases) {
        const std::string json = R"({"bones":[{"name":"root"}],"animations":{"turn":{"bones":{"root":{"rotate":[)"
                                 R"({"time":0,"angle":)" +
                                 std::to_string(c.from) + R"(},{"time":1,"angle":)" + std::to_string(c.to) + "}]}}}}}";
        RefPtr<SkeletonData> data = fromJson(json);
        ASSERT_TRUE(data);
        Skeleton skeleton(data);
        AnimationState state(data);
        ASSERT_TRUE(state.setAnimation(0, "turn", false));
        state.update(0.5f);
        state.apply(skeleton);
        EXPECT_NEAR(skeleton.findBone("root")->rotation, c.halfway, 1e-3f) << c.from << " to " << c.to;
    }
}
