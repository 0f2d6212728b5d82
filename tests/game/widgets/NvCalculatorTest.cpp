/*
 * Checks the scrolling arithmetic without any view: drag, fling, bounce, glide and page snapping.
 * Time comes from a global clock that the tests set by hand, so velocities are exact and do not
 * depend on the machine. A gesture runs in a fixed order of press, drag samples and release, after
 * which each refresh call advances the model by one frame until it reports that it has stopped. A
 * small subclass makes the model usable alone, and a recording listener shows what it reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "data/entry.h"
#include "widgets/NvCalculator.h"
#include "widgets/NvScrollListener.h"

namespace {

// The model alone: counts what it shows and what it reports.
class Model : public NvCalculator {
public:
    void updateContent() override { ++updates; }
    int updates = 0;
};

// Keeps the flags in the order they came, so a test can check both how often something was
// reported and which report was last.
class Recorder : public NvScrollListener {
public:
    void onScrollChanged(bool atRest) override { rests.push_back(atRest); }
    void onPress() override { ++presses; }
    void onRelease(bool cancelled) override { releases.push_back(cancelled); }
    void onSizeChanged() override { ++sizes; }
    std::vector<bool> rests;
    std::vector<bool> releases;
    int presses = 0, sizes = 0;
};

class CalculatorTest : public ::testing::Test {
protected:
    // Scale and clock are globals shared by all tests, so they are reset to keep one test's time
    // out of the next.
    void SetUp() override {
        entry::_scale = 1.f;
        entry::_currentTime = 0.f;
    }
    // A drag sampled at the given (time, travel) points after a press at time 0, then released at `releaseAt`.
    void drag(Model& model, const std::vector<std::pair<float, float>>& samples, float releaseAt) {
        entry::_currentTime = 0.f;
        // Travel counts only between a press and a release, so this has to come before the
        // samples.
        model.onDown();
        for (auto [t, travel] : samples) {
            entry::_currentTime = t;
            model.onDrag(travel);
        }
        // Set apart from the last sample's time so that a pause before lifting the finger can be
        // tested.
        entry::_currentTime = releaseAt;
        model.onUp(false);
    }
    // Frames until the model rests, at most `limit`.
    int settle(Model& model, int limit = 500) {
        // The limit keeps a model that does not come to rest from hanging the test; a return value
        // equal to it may mean that the model is still moving.
        int frames = 0;
        while (!model.isStopped() && frames < limit) {
            model.refresh();
            ++frames;
        }
        return frames;
    }
};

struct VelocityCase {
    const char* what;
    std::vector<std::pair<float, float>> samples;  // after the reset sample (0, 0)
    float now;
    float scale;
    float expected;
};

// Velocity is travel per 0.02 s between the oldest usable sample and the newest. The steady case
// gives 20 x 0.02 / 0.10 = 4. In the stale case the sample at 0.05 is 0.26 s old and is dropped,
// leaving 10 x 0.02 / 0.10 = 2. After the reversal the count starts at the turning point: -20 x
// 0.02 / 0.10 = -4.
TEST_F(CalculatorTest, VelocityFromTheFreshSamplesThatMoveOneWay) {
    const VelocityCase cases[] = {
        {"three steady samples", {{0.05f, 10}, {0.10f, 20}}, 0.10f, 1, 4.f},
        {"samples 0.3 s old", {{0.05f, 10}, {0.10f, 20}}, 0.40f, 1, 0.f},
        {"the walk stops at the first stale sample", {{0.05f, 10}, {0.20f, 20}, {0.30f, 30}}, 0.31f, 1, 2.f},
        {"a reversal restarts the estimate", {{0.05f, 20}, {0.10f, 10}, {0.15f, 0}}, 0.15f, 1, -4.f},
        {"only the reset sample", {}, 0.f, 1, 0.f},
        {"speed scale multiplies", {{0.05f, 10}, {0.10f, 20}}, 0.10f, 2, 8.f},
        {"five samples kept, oldest dropped",
         {{0.02f, 0}, {0.04f, 0}, {0.06f, 0}, {0.08f, 10}, {0.10f, 20}},
         0.10f,
         1,
         (20 - 0) * 0.02f / (0.10f - 0.02f)},
        {"same-time samples use the 0.01 s floor", {{0.f, 5}}, 0.f, 1, 5 * 0.02f / 0.01f},
    };
    for (const VelocityCase& c : cases) {
        NvVelocity velocity;
        velocity.setSpeedScale(c.scale);
        entry::_currentTime = 0.f;
        // Records a sample of value 0 at time 0, which takes one of the five places; that is why
        // the case with five more samples loses its oldest.
        velocity.reset();
        for (auto [t, v] : c.samples) {
            entry::_currentTime = t;
            velocity.update(v);
        }
        entry::_currentTime = c.now;
        EXPECT_NEAR(velocity.getVelocity(), c.expected, 1e-4f) << c.what;
        EXPECT_LE(velocity.getCount(), NvVelocity::kSamples) << c.what;
    }
}

TEST_F(CalculatorTest, SetupClampsAndReportsTheRange) {
    Model model;
    Recorder recorder;
    model.setListener(&recorder);
    EXPECT_EQ(model.getTarget(), NvCalculator::kUnset);
    model.setup(200, 100 / 3.f);
    EXPECT_EQ(model.getMinOffset(), 0);
    EXPECT_EQ(model.getMaxOffset(), 200);
    EXPECT_NEAR(model.getBounce(), 33.33f, 0.01f);
    EXPECT_TRUE(model.isStopped());
    EXPECT_EQ(recorder.sizes, 1);
    // Placed inside the old range so that the next setup has something to clamp.
    model.setOffset(150, false);
    model.setup(-50, 10);  // content now shorter than the view
    EXPECT_EQ(model.getMaxOffset(), 0);
    EXPECT_EQ(model.getCurrentOffset(), 0) << "the offset is clamped into the new range";
    EXPECT_FALSE(model.canClip());
    EXPECT_TRUE(model.canDrag()) << "can out still lets it be pulled";
    model.setCanOut(false);
    EXPECT_FALSE(model.canDrag());
}

// Travel is measured from the press, not from the previous sample, so going from -60 to 50 lands
// on 50. Outside the range only a third counts: -60 gives -20, and 260 gives 200 + 60 / 3 = 220.
TEST_F(CalculatorTest, DragPastTheStartMovesAThirdAndSettlesBackAtThirtyPercent) {
    Model model;
    model.setup(200, 100 / 3.f);
    model.onDown();
    model.onDrag(-60);
    EXPECT_FLOAT_EQ(model.getCurrentOffset(), -20);
    model.onDrag(50);
    EXPECT_FLOAT_EQ(model.getCurrentOffset(), 50) << "inside the range the offset follows the finger";
    model.onDrag(260);
    EXPECT_FLOAT_EQ(model.getCurrentOffset(), 220) << "past the end: max + a third";
    model.onDrag(-60);
    model.onUp(false);
    EXPECT_EQ(model.getTarget(), 0);
    // Each frame covers 30 % of what is left, so 70 % of the distance remains: -20, -14, -9.8 and
    // so on.
    const float expected[] = {-14.f, -9.8f, -6.86f, -4.802f};
    for (float e : expected) {
        model.refresh();
        EXPECT_NEAR(model.getCurrentOffset(), e, 1e-3f);
    }
    settle(model);
    // An exact comparison: the model has to land on the target, not just come close to it.
    EXPECT_EQ(model.getCurrentOffset(), 0);

    model.setCanOut(false);
    model.onDown();
    model.onDrag(-60);
    EXPECT_EQ(model.getCurrentOffset(), 0) << "without can out the drag stops at the end";
}

TEST_F(CalculatorTest, FlingDecaysByARatioAndStopsBelowTheThreshold) {
    Model model;
    Recorder recorder;
    model.setListener(&recorder);
    model.setup(1000, 100);
    drag(model, {{0.05f, 10}, {0.10f, 20}}, 0.10f);
    EXPECT_FLOAT_EQ(model.getSpeed(), 4.f);
    // Drops the reports made during the drag, so the count below equals the number of frames.
    recorder.rests.clear();
    model.refresh();
    // The speed is reduced before the move, so the first step is 4 x 0.9 = 3.6 and not 4.
    EXPECT_FLOAT_EQ(model.getCurrentOffset(), 20 + 3.6f);
    model.refresh();
    EXPECT_FLOAT_EQ(model.getCurrentOffset(), 20 + 3.6f + 3.24f);
    int frames = 2 + settle(model);
    // 4 x 0.9^n drops below 1 at n = 14; that frame still moves, then the model rests.
    EXPECT_EQ(frames, 14);
    // Sum of the steps: 3.6 x (1 - 0.9^14) / (1 - 0.9), added to the 20 already dragged.
    EXPECT_NEAR(model.getCurrentOffset(), 20 + 36 * (1 - std::pow(0.9f, 14.f)), 1e-3f);
    ASSERT_EQ(recorder.rests.size(), 14u);
    EXPECT_TRUE(recorder.rests.back()) << "at rest reported once, when the model stops";
    EXPECT_EQ(std::count(recorder.rests.begin(), recorder.rests.end(), true), 1);

    drag(model, {{0.05f, 10}, {0.10f, 20}}, 0.40f);
    EXPECT_EQ(model.getSpeed(), 0) << "a release long after the last move is no fling";
}

TEST_F(CalculatorTest, FlingPastTheEndIsCutByTheBounceAndComesBack) {
    Model model;
    model.setup(100, 30);
    model.setOffset(80, false);
    // The drag itself ends at 88; steps of 7.2 and 6.48 then carry the model past the end at 100.
    drag(model, {{0.01f, 4}, {0.02f, 8}}, 0.02f);  // fast: 8 units per frame
    ASSERT_GT(model.getSpeed(), 5.f);
    float furthest = 0;
    for (int i = 0; i < 500 && !model.isStopped(); ++i) {
        model.refresh();
        furthest = std::max(furthest, model.getCurrentOffset());
    }
    EXPECT_GT(furthest, 100.f);
    // The overshoot may not exceed the bounce of 30 given to setup.
    EXPECT_LE(furthest, 100.f + 30.f);
    EXPECT_EQ(model.getCurrentOffset(), 100) << "settles on the end";

    model.setCanOut(false);
    model.setOffset(80, false);
    drag(model, {{0.01f, 4}, {0.02f, 8}}, 0.02f);
    for (int i = 0; i < 500 && !model.isStopped(); ++i) {
        model.refresh();
        EXPECT_LE(model.getCurrentOffset(), 100.f) << "pinned at the end without can out";
    }
}

TEST_F(CalculatorTest, SetOffsetClampsAndGlidesWhenAnimated) {
    Model model;
    model.setup(200, 10);
    model.setOffset(500, false);
    EXPECT_EQ(model.getCurrentOffset(), 200);
    EXPECT_TRUE(model.isStopped());
    model.setOffset(0, false);
    model.setOffset(500, true);
    model.refresh();
    // A glide covers a tenth of the remaining way per frame: 20 of 200, then 18 of 180. The target
    // was clamped from 500 to 200 first.
    EXPECT_FLOAT_EQ(model.getCurrentOffset(), 20);
    model.refresh();
    EXPECT_FLOAT_EQ(model.getCurrentOffset(), 38);
    settle(model);
    EXPECT_EQ(model.getCurrentOffset(), 200);
    EXPECT_FLOAT_EQ(model.getPercentOffset(), 1.f);

    model.prepareJum();
    EXPECT_EQ(model.getCurrentOffset(), -10) << "slides in from a bounce before the start";
    settle(model);
    EXPECT_EQ(model.getCurrentOffset(), 0);
}

// A drag or release without a press is ignored, and so is the second release, because the first
// one ended the drag.
TEST_F(CalculatorTest, ReleasesAndPressesReachTheListenerOnlyDuringADrag) {
    Model model;
    Recorder recorder;
    model.setListener(&recorder);
    model.setup(100, 10);
    model.onUp(false);
    model.onDrag(10);
    EXPECT_TRUE(recorder.releases.empty());
    EXPECT_EQ(model.getCurrentOffset(), 0);
    model.onDown();
    model.onUp(true);
    model.onUp(true);
    EXPECT_EQ(recorder.presses, 1);
    EXPECT_EQ(recorder.releases, std::vector<bool>{true});
}

struct SnapCase {
    const char* what;
    float velocity;
    int current, down;
    // Middle of the view, not its start, which is why the cases add half a page to the offset.
    float centre;
    int expected;
};

// A fling goes one page from where the press began, not from the current page: pressed on 0 and
// already on 1, a forward fling still ends on 1. A speed of 5 is too slow to count, so the centre
// decides: 350 lies in page 0, and 790 in page 1.
TEST_F(CalculatorTest, SnapPageGoesOnePagePerFlingElseToTheNearest) {
    const float p = 400;
    const SnapCase cases[] = {
        {"released at 590, no fling: stays on page 1", 0, 1, 1, 590 + 200, 1},
        {"fling forward from the press page", 12, 0, 0, 50 + 200, 1},
        {"fling forward lifted past the next page's middle", 12, 1, 0, 500 + 200, 1},
        {"fling back from the press page", -12, 2, 2, 780 + 200, 1},
        {"fling back already before the press page", -12, 1, 2, 500 + 200, 1},
        {"slow: nearest page", 5, 0, 0, 150 + 200, 0},
    };
    for (const SnapCase& c : cases)
        EXPECT_EQ(NvCalculator::snapPage(c.velocity, c.current, c.down, c.centre, p), c.expected) << c.what;
}

}  // namespace
