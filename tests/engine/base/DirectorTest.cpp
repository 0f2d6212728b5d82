/*
 * Runs a director frame by frame without a window and checks what happens in which frame and in
 * what order. The step calls advance the frames, so scene changes, queued work and time take
 * effect only where a test asks for them. Probe nodes write their lifecycle and draw calls to the
 * fixture's log, while two small backends count batches and record clips. Tests clear the log
 * after their setup, because adding a probe to a running scene already writes to it. A backend
 * local to a test must be replaced with nullptr before it goes out of scope, since the director is
 * given its address.
 */
#include <gmock/gmock.h>

#include <string>
#include <thread>
#include <vector>

#include "HeadlessDirector.h"
#include "eng/actions/Actions.h"
#include "eng/base/Director.h"
#include "eng/base/Scheduler.h"
#include "eng/render/Renderer.h"

using namespace eng;
using ::testing::ElementsAre;

namespace {

// A node that logs its own callbacks. Entering is logged after the base call and leaving before
// it, so the entries of nested nodes would follow the order in which the base class walks them.
class Probe : public Node {
public:
    static Probe* create(std::vector<std::string>* log) {
        auto* p = new Probe();
        p->_log = log;
        // The caller gets no reference of its own: unless a parent or a retain keeps the probe, it
        // goes when the frame ends.
        p->autorelease();
        return p;
    }
    void onEnter() override {
        Node::onEnter();
        _log->push_back("enter");
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        _log->push_back("finish");
    }
    void onExit() override {
        _log->push_back("exit");
        Node::onExit();
    }
    void cleanup() override {
        _log->push_back("cleanup");
        Node::cleanup();
    }
    void draw(Renderer* renderer, const AffineTransform& t, uint32_t) override {
        // The x translation is cut to a whole number, so the log shows where the node stood at the
        // moment it was drawn.
        _log->push_back("draw " + std::to_string(static_cast<int>(t.tx)));
        // The quad only has to produce a batch; the counting backends never look at its vertices.
        Vertex quad[4];
        renderer->addQuad(getGlobalZOrder(), nullptr, BlendFunc::ALPHA_PREMULTIPLIED, quad);
    }

private:
    std::vector<std::string>* _log = nullptr;
};

// Counts frames and batches and ignores everything else it is handed. The counts are never reset,
// so a test compares running totals.
class CountingBackend : public RenderBackend {
public:
    void beginFrame(const Color4B&) override { ++frames; }
    void drawTriangles(Texture2D*, const BlendFunc&, GrayMode, const Vertex*, uint32_t, const uint16_t*,
                       uint32_t) override {
        ++batches;
    }
    void setScissor(const Rect*) override {}
    void endFrame() override {}
    Size getTargetSize() const override { return {640.f, 960.f}; }
    int frames = 0, batches = 0;
};

// Records the clip in force at every draw.
class ClipRecordingBackend : public CountingBackend {
public:
    void drawTriangles(Texture2D* t, const BlendFunc& b, GrayMode g, const Vertex* v, uint32_t n, const uint16_t* i,
                       uint32_t c) override {
        CountingBackend::drawTriangles(t, b, g, v, n, i, c);
        clips.push_back(clip);
    }
    // A null rectangle means no clip and is stored as an empty Rect, so tests can compare both
    // cases with one value. The value stays after the frame, which lets a clip left behind be
    // seen.
    void setScissor(const Rect* rect) override { clip = rect ? *rect : Rect(); }
    Rect clip;
    std::vector<Rect> clips;
};

class DirectorTest : public HeadlessDirector {
protected:
    std::vector<std::string> log;  // outlives the probes, which go in TearDown
};

}  // namespace

TEST_F(DirectorTest, ReplaceSceneSwitchesAtTheNextFrameAndReleasesTheOldScene) {
    NullRenderBackend backend;
    director->setRenderBackend(&backend);
    Scene* old = director->getRunningScene();
    // The extra reference keeps the old scene alive after the switch, so its count can be read:
    // exactly 1 means the director has let go.
    old->retain();
    old->addChild(Probe::create(&log));
    Scene* next = Scene::create();
    next->addChild(Probe::create(&log));
    director->replaceScene(next);
    EXPECT_EQ(director->getRunningScene(), old);
    // Drops what the old scene's probe logged on entering. Both probes share this log, so the
    // order shows that the old scene is left and cleaned up before the new one enters.
    log.clear();
    step();
    EXPECT_EQ(director->getRunningScene(), next);
    EXPECT_THAT(log, ElementsAre("exit", "cleanup", "enter", "finish", "draw 0"));
    EXPECT_EQ(old->getReferenceCount(), 1u);
    EXPECT_FALSE(old->isRunning());
    old->release();
    director->setRenderBackend(nullptr);
}

TEST_F(DirectorTest, NextDeltaZeroAppliesToOneFrame) {
    std::vector<float> dts;
    director->getScheduler()->schedule([&](float dt) { dts.push_back(dt); }, this, 0.f, false, "dt");
    director->setNextDeltaTimeZero(true);
    step(2);
    // Only the first of the two frames gets zero; the flag clears itself and the second has the
    // normal step.
    EXPECT_THAT(dts, ElementsAre(0.f, kDt));
    EXPECT_EQ(director->getDeltaTime(), kDt);
}

TEST_F(DirectorTest, AutoreleasedObjectsLiveUntilTheFrameEnds) {
    Node* n = Node::create();
    n->retain();
    EXPECT_EQ(n->getReferenceCount(), 2u);
    step();
    EXPECT_EQ(n->getReferenceCount(), 1u);
    n->release();
}

TEST_F(DirectorTest, MainThreadQueueRunsOtherThreadsWorkAtTheNextFrame) {
    std::vector<int> order;
    std::thread::id mainId = std::this_thread::get_id();
    bool allOnMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            director->performFunctionInMainThread([&, i] {
                order.push_back(i);
                allOnMain = allOnMain && std::this_thread::get_id() == mainId;
            });
    });
    // Joining first makes sure that all 100 functions are queued before the frame, so an empty
    // list here shows that none ran on the worker.
    worker.join();
    EXPECT_TRUE(order.empty());
    step();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_TRUE(allOnMain);
}

TEST_F(DirectorTest, FrameRunsActionsBeforeDrawingAndDrawsOnlyThroughARealBackend) {
    CountingBackend backend;
    director->setRenderBackend(&backend);
    Probe* p = Probe::create(&log);
    p->setGlobalZOrder(1.f);
    scene->addChild(p);
    // The move lasts exactly one frame. A log entry of 50 and not 0 therefore proves that actions
    // run before drawing.
    p->runAction(MoveTo::create(kDt, Vec2(50.f, 0.f)));
    log.clear();
    step();
    EXPECT_THAT(log, ElementsAre("draw 50"));
    EXPECT_EQ(backend.frames, 1);
    EXPECT_EQ(backend.batches, 1);
    // Back on the null backend nobody sees the frame: actions still run, nothing draws or reaches a backend.
    director->setRenderBackend(nullptr);
    p->runAction(MoveTo::create(kDt, Vec2(70.f, 0.f)));
    log.clear();
    step();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(p->getPositionX(), 70.f);
    EXPECT_EQ(backend.frames, 1);
    EXPECT_EQ(director->getRenderBackend()->getDrawCalls(), 0u);
    EXPECT_EQ(director->getRenderer()->getCommandCount(), 0u);
}

TEST_F(DirectorTest, AWindowOfAnotherShapeDrawsNothingBesideTheDesign) {
    ClipRecordingBackend backend;
    director->setRenderBackend(&backend);
    Probe* p = Probe::create(&log);
    p->setGlobalZOrder(-5.f);  // below the scene's own z, and still clipped
    scene->addChild(p);
    struct Case {
        Size frame, design;
        Rect clip;  // none when the design fills the window
    };
    // The second window keeps scale 1 and leaves 800 - 466.67 units beside the design, so it is
    // clipped. The third has the same ratio both ways, 540/640 and 960/1137.78, and needs no clip.
    // The fourth scales by 300/960 and is far wider than the design. Clips are in design units,
    // not window pixels.
    const Case cases[] = {
        {{640, 960}, {640, 960}, Rect()},
        {{800, 700}, {466.67f, 700}, Rect(0, 0, 466.67f, 700)},
        {{540, 960}, {640, 1137.78f}, Rect()},
        {{2000, 300}, {640, 960}, Rect(0, 0, 640, 960)},
    };
    for (const Case& c : cases) {
        view->setFrameSize(c.frame);
        view->setDesignResolutionSize(c.design.width, c.design.height, ResolutionPolicy::SHOW_ALL);
        backend.clips.clear();
        step();
        ASSERT_EQ(backend.clips.size(), 1u);
        EXPECT_EQ(backend.clips[0], c.clip) << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(backend.clip, Rect()) << "no clip left for the next frame";
    }
    director->setRenderBackend(nullptr);
}

TEST_F(DirectorTest, StoppedAnimationFreezesTimeAndRestartZeroesTheNextDelta) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(MoveBy::create(1.f, Vec2(60.f, 0.f)));
    // Six frames of 1/60 s at 60 units a second move the node by 6.
    step(6);
    director->stopAnimation();
    // These 60 frames would finish the move if time still ran.
    step(60);
    EXPECT_NEAR(n->getPositionX(), 6.f, 1e-3f);
    director->startAnimation();
    // The 5 s passed here are replaced by a delta of zero; the next normal frame adds one unit and
    // gives 7.
    step(1, 5.f);  // the long gap in the background does not count
    EXPECT_NEAR(n->getPositionX(), 6.f, 1e-3f);
    step();
    EXPECT_NEAR(n->getPositionX(), 7.f, 1e-3f);
}

TEST_F(DirectorTest, EndExitsTheRunningSceneAtTheNextFrame) {
    scene->addChild(Probe::create(&log));
    log.clear();
    director->end();
    EXPECT_FALSE(director->isEnded());
    step();
    EXPECT_TRUE(director->isEnded());
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_THAT(log, ElementsAre("exit", "cleanup"));
    // Another frame after the end must not exit or clean up the scene a second time.
    step();
    EXPECT_THAT(log, ElementsAre("exit", "cleanup"));
}

TEST_F(DirectorTest, SettingsKeepTheirValues) {
    director->setContentScaleFactor(640.f / 1080.f);
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 640.f / 1080.f);
    // A factor of zero is ignored and the previous value stays.
    director->setContentScaleFactor(0.f);
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 640.f / 1080.f);
    director->setDisplayStats(true);
    EXPECT_TRUE(director->isDisplayStats());
    director->setAnimationInterval(1.0 / 30.0);
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30.0);
    // The count is read first because only the difference matters; the fixture may have run frames
    // already.
    unsigned frames = director->getTotalFrames();
    step(3);
    EXPECT_EQ(director->getTotalFrames(), frames + 3);
}
