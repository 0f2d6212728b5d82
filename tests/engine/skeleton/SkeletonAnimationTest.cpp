/*
 * Poses skeleton nodes and checks the triangles that reach the render backend. SetUp writes a page
 * picture, dataIn reads skeleton data against an atlas in a given folder, and drawn visits a node,
 * renders the queued commands into a CaptureBackend and returns its batches. Time is moved by
 * calling update on the node, or through the Director's scheduler where scheduling itself is
 * tested. The later tests use their own atlas and skeleton text, in which attachments flip through
 * numbered regions.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempWritableFolder.h"
#include "TestSkeleton.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/base/Director.h"
#include "eng/base/Log.h"
#include "eng/base/Scheduler.h"
#include "eng/render/Renderer.h"
#include "eng/scene/Texture2D.h"
#include "eng/skeleton/SkeletonAnimation.h"

using namespace eng;

namespace {

// Keeps what the renderer hands over.
class CaptureBackend : public RenderBackend {
public:
    // One draw call. Vertices and indices are copied, so they can be read after the renderer that
    // supplied them is gone; the texture is a plain pointer and is not kept alive.
    struct Batch {
        Texture2D* texture;
        BlendFunc blend;
        std::vector<Vertex> vertices;
        uint32_t indexCount;
        std::vector<uint16_t> indices;
    };
    std::vector<Batch> batches;

    // Starting a frame drops the previous one, so batches describe a single frame.
    void beginFrame(const Color4B&) override { batches.clear(); }
    void drawTriangles(Texture2D* texture, const BlendFunc& blend, GrayMode, const Vertex* vertices,
                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount) override {
        batches.push_back({texture, blend, std::vector<Vertex>(vertices, vertices + vertexCount), indexCount,
                           std::vector<uint16_t>(indices, indices + indexCount)});
    }
    void setScissor(const Rect*) override {}
    void endFrame() override {}
    Size getTargetSize() const override { return {256, 256}; }
};

class SkeletonAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per process: ctest runs the tests of this suite side by side.
        _dir = std::filesystem::path(BRK_BINARY_DIR) / "tmp" / ("skeleton_node_" + std::to_string(getpid()));
        std::filesystem::create_directories(_dir);
        // Opaque white in the page's own size, 64 x 32, so drawn colours come from the node's tint
        // and opacity alone.
        std::vector<uint8_t> pixels(64 * 32 * 4, 255);
        RefPtr<Texture2D> page(Texture2D::createWithPixels(pixels.data(), 64, 32, true));
        ASSERT_TRUE(page->saveToFile((_dir / "test.png").string()));
    }
    void TearDown() override {
        // Nodes the tests create are left to the autorelease pool; emptying it here keeps them
        // from living on into the next test.
        AutoreleasePool::getInstance()->clear();
        std::filesystem::remove_all(_dir);
    }

    // Reads the shared test skeleton with its pages looked up in dir. The local atlas reference
    // ends on return, so whatever drawing needs from the atlas has to be held through the data. A
    // folder without the picture still gives data.
    RefPtr<SkeletonData> dataIn(const std::string& dir) {
        RefPtr<Atlas> atlas(Atlas::create(skeltest::kAtlas, dir));
        atlas->release();
        SkeletonJson json(atlas, 1.f);
        RefPtr<SkeletonData> data(json.readSkeletonData(skeltest::skeletonJson()));
        data->release();
        return data;
    }

    std::vector<CaptureBackend::Batch> drawn(SkeletonAnimation* node) {
        Renderer renderer;
        // The identity transform with the dirty flag makes the node work out its world transform
        // from its own position, as if it were the root.
        node->visit(&renderer, AffineTransform::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        CaptureBackend backend;
        renderer.render(backend, Color4B::BLACK);
        return backend.batches;
    }

    std::filesystem::path _dir;
};

}  // namespace

TEST_F(SkeletonAnimationTest, DrawsTintedPremultipliedQuadsInWorldSpace) {
    SkeletonAnimation* node = SkeletonAnimation::createWithData(dataIn(_dir.string()));
    ASSERT_NE(node, nullptr);
    node->setPosition(100, 50);
    node->setColor(Color3B(255, 128, 0));
    node->setOpacity(128);
    auto batches = drawn(node);
    ASSERT_EQ(batches.size(), 1u);  // both slots share page and blend
    // Two quads of 4 vertices and 6 indices each, body and arm, merged into one batch.
    ASSERT_EQ(batches[0].vertices.size(), 8u);
    EXPECT_EQ(batches[0].indexCount, 12u);
    EXPECT_NE(batches[0].texture, nullptr);
    EXPECT_EQ(batches[0].blend, BlendFunc::ALPHA_PREMULTIPLIED);
    // Body: 16 x 32, centred 16 above its bone at (0, 10).
    const Vertex& bottomLeft = batches[0].vertices[0];
    // 100 less half the width of 16 gives 92. In y, the node's 50 and the bone's 10 give 60 for
    // the lower edge, and 32 more give 92 for the upper one.
    EXPECT_NEAR(bottomLeft.position.x, 92.f, 1e-3f);
    EXPECT_NEAR(bottomLeft.position.y, 60.f, 1e-3f);
    EXPECT_NEAR(batches[0].vertices[2].position.x, 108.f, 1e-3f);
    EXPECT_NEAR(batches[0].vertices[2].position.y, 92.f, 1e-3f);
    EXPECT_NEAR(bottomLeft.texCoord.y, 1.f, 1e-6f);
    // Colour is multiplied by opacity: 255 * 128 / 255 = 128 for red, and 128 * 128 / 255 is about
    // 64 for green.
    EXPECT_EQ(bottomLeft.color, Color4B(128, 64, 0, 128));
}

TEST_F(SkeletonAnimationTest, NeighbouringSkeletonsOnOnePageShareOneDrawCall) {
    RefPtr<Node> root(Node::create());
    for (int i = 0; i < 2; ++i) {
        // Each node gets data and an atlas read separately, so a single batch also shows that both
        // resolve the page file to the same texture.
        SkeletonAnimation* node = SkeletonAnimation::createWithData(dataIn(_dir.string()));
        ASSERT_NE(node, nullptr);
        node->setPosition(50.f * i, 0);
        root->addChild(node);
    }
    Renderer renderer;
    root->visit(&renderer, AffineTransform::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    CaptureBackend backend;
    renderer.render(backend, Color4B::BLACK);
    ASSERT_EQ(backend.batches.size(), 1u);
    const CaptureBackend::Batch& batch = backend.batches[0];
    ASSERT_EQ(batch.vertices.size(), 16u);
    ASSERT_EQ(batch.indices.size(), 24u);
    // The second skeleton's quads index its own vertices, 50 to the right of the first's.
    for (int k = 0; k < 12; ++k) {
        const Vertex& first = batch.vertices[batch.indices[k]];
        const Vertex& second = batch.vertices[batch.indices[k + 12]];
        // Indices count from the start of the batch, so the second skeleton's are shifted by the 8
        // vertices of the first.
        EXPECT_EQ(batch.indices[k + 12], batch.indices[k] + 8);
        EXPECT_NEAR(second.position.x - first.position.x, 50.f, 1e-3f);
    }
}

TEST_F(SkeletonAnimationTest, UpdateAnimatesAndHiddenSlotsAreSkipped) {
    SkeletonAnimation* node = SkeletonAnimation::createWithData(dataIn(_dir.string()));
    ASSERT_TRUE(node->setAnimation(0, "attack", false));
    int completes = 0;
    node->setCompleteListener([&](TrackEntry*) { ++completes; });
    // Three steps reach 0.3 s, past the key that hides the arm, which leaves the body's 4
    // vertices.
    for (int i = 0; i < 3; ++i) node->update(0.1f);
    EXPECT_EQ(drawn(node)[0].vertices.size(), 4u);  // the arm is hidden from 0.2 s
    node->setAnimation(0, "attack", false);
    EXPECT_EQ(drawn(node)[0].vertices.size(), 8u);  // restarted: drawn at 0 s before any update
    for (int i = 0; i < 3; ++i) node->update(0.1f);
    for (int i = 0; i < 10; ++i) node->update(0.1f);
    // The first run was replaced at 0.3 s and reports nothing. The second gets 1.3 s in all and
    // reports its end once, though updates go on after it.
    EXPECT_EQ(completes, 1);
    // Tracks go first so that no animation is left to pose the skeleton again; the setup pose then
    // brings the arm back.
    node->clearTracks();
    node->setToSetupPose();
    EXPECT_EQ(drawn(node)[0].vertices.size(), 8u);
    EXPECT_FALSE(node->setSkin("blue"));
    EXPECT_TRUE(node->setSkin("red"));
    Rect bounds = node->getSkeletonBounds();
    EXPECT_NEAR(bounds.getMinY(), 10.f, 1e-3f);
}

TEST_F(SkeletonAnimationTest, MissingPageDrawsNothing) {
    // The folder does not exist. The skeleton still loads and the node is made, but without a page
    // picture no batch is sent.
    SkeletonAnimation* node = SkeletonAnimation::createWithData(dataIn((_dir / "nowhere").string()));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(drawn(node).empty());
    EXPECT_EQ(SkeletonAnimation::createWithData(nullptr), nullptr);
    EXPECT_EQ(SkeletonAnimation::createWithFiles("nowhere.json", "nowhere.atlas"), nullptr);
}

// Removing the node from its own listener drops the last reference in the middle of update, so
// update has to keep the node alive until it has finished.
TEST_F(SkeletonAnimationTest, ListenerMayRemoveTheNode) {
    RefPtr<Node> parent(Node::create());
    SkeletonAnimation* node = SkeletonAnimation::createWithData(dataIn(_dir.string()));
    parent->addChild(node);
    AutoreleasePool::getInstance()->clear();  // the parent holds the only reference now
    // Without this the test would prove nothing: a second reference would keep the node alive
    // whatever update does.
    ASSERT_EQ(node->getReferenceCount(), 1u);
    node->setAnimation(0, "attack", false);
    bool removed = false;
    node->setCompleteListener([&](TrackEntry*) {
        node->removeFromParent();
        // Written through the closure after the removal, so the listener must still exist at this
        // point as well.
        removed = true;
    });
    // One second runs past the end of the animation and fires the listener. The node may be gone
    // afterwards, so only the flag and the parent are looked at.
    node->update(1.f);
    EXPECT_TRUE(removed);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(SkeletonAnimationTest, UpdatesAgainWhenReaddedAfterCleanup) {
    RefPtr<Node> scene(Node::create());
    // The scene has to be running, so that a child added to it is entered and gets the scheduler's
    // updates.
    scene->onEnter();
    SkeletonAnimation* node = SkeletonAnimation::createWithData(dataIn(_dir.string()));
    // Holds the node while it has no parent.
    RefPtr<SkeletonAnimation> keep(node);
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    ASSERT_TRUE(node->setAnimation(0, "attack", true));
    scene->addChild(node);
    scheduler->update(0.1f);
    EXPECT_NEAR(node->getCurrent()->getTrackTime(), 0.1f, 1e-5f);
    for (bool cleanup : {true, false}) {
        node->removeFromParentAndCleanup(cleanup);
        scheduler->update(0.1f);
        // Taken after the tick the node spent detached, so the check covers only the tick after it
        // is added back. Exactly 0.1 s more means it is scheduled once: neither left out nor
        // updated twice. The track itself has to survive the removal, with cleanup or without.
        float before = node->getCurrent()->getTrackTime();
        scene->addChild(node);
        scheduler->update(0.1f);
        EXPECT_NEAR(node->getCurrent()->getTrackTime(), before + 0.1f, 1e-5f) << "cleanup " << cleanup;
    }
    scene->onExit();
}

namespace {

// A newer file whose slots flip through numbered regions: "fx" a region over spark01..spark03, "m" a mesh over m1
// and m2 shown from its second frame. "flicker": fx loops a frame every 0.1 s, then holds frame 1 from 1 s; m plays
// back and forth from its last frame, a frame every 0.25 s.
const char* kSequenceAtlas = R"(
test.png
size: 64, 32
filter: Linear, Linear
spark01
  bounds: 0, 0, 8, 8
spark02
  bounds: 8, 0, 8, 8
spark03
  bounds: 16, 0, 8, 8
m1
  bounds: 32, 0, 8, 8
m2
  bounds: 40, 0, 8, 8
)";

// Frame names are the attachment's path and a number: start 1 and digits 2 turn frame 0 of "spark"
// into spark01. "m" gives neither, and its frames m1 and m2 count from 1 without padding. Setup 1
// is an index from 0, so m starts on m2.
const char* kSequenceJson = R"({"skeleton":{"spine":"4.1.20"},
 "bones":[{"name":"root"}],
 "slots":[{"name":"fx","bone":"root","attachment":"spark"},{"name":"m","bone":"root","attachment":"m"}],
 "skins":[{"name":"default","attachments":{
   "fx":{"spark":{"width":8,"height":8,"sequence":{"count":3,"start":1,"digits":2}}},
   "m":{"m":{"type":"mesh","uvs":[0,1,1,1,0,0],"triangles":[0,1,2],"vertices":[0,0,8,0,0,8],"hull":3,
             "sequence":{"count":2,"setup":1}}}}}],
 "animations":{"flicker":{"attachments":{"default":{
   "fx":{"spark":{"sequence":[{"time":0,"mode":"loop","delay":0.1},{"time":1,"mode":"hold","index":1}]}},
   "m":{"m":{"sequence":[{"time":0,"mode":"pingpongReverse","delay":0.25}]}}}}}}})";

// Returns null when the skeleton does not parse. The error is written either way, so the pointer
// must not be null, and atlasText must be well formed because the atlas is used unchecked.
RefPtr<SkeletonData> sequenceData(const std::string& atlasText, const std::string& dir, std::string* error) {
    RefPtr<Atlas> atlas(Atlas::create(atlasText, dir));
    atlas->release();
    SkeletonJson json(atlas, 1.f);
    RefPtr<SkeletonData> data(json.readSkeletonData(kSequenceJson));
    if (data) data->release();
    *error = json.getError();
    return data;
}

}  // namespace

// Each slot draws the frame its sequence keys pick: the drawn texture coordinates are those of that frame's region.
TEST_F(SkeletonAnimationTest, SequencesDrawTheFrameTheirKeysPick) {
    std::string error;
    RefPtr<SkeletonData> data = sequenceData(kSequenceAtlas, _dir.string(), &error);
    ASSERT_TRUE(data) << error;
    SkeletonAnimation* node = SkeletonAnimation::createWithData(data);
    ASSERT_NE(node, nullptr);
    // The bottom-left corner of the fx quad and the first mesh vertex both sit at their region's left edge.
    auto frames = [&]() {
        auto batches = drawn(node);
        EXPECT_EQ(batches.size(), 1u);
        if (batches.size() != 1 || batches[0].vertices.size() != 7) return std::make_pair(-1.f, -1.f);
        return std::make_pair(batches[0].vertices[0].texCoord.x * 64.f, batches[0].vertices[4].texCoord.x * 64.f);
    };
    EXPECT_EQ(frames(), std::make_pair(0.f, 40.f)) << "setup: spark01, and m's setup frame m2";
    node->setAnimation(0, "flicker", false);
    struct Step {
        float time;
        float spark, mesh;  // the left edges of the regions expected
    };
    // At 0.55 s fx is at step 5, and 5 mod 3 = 2 is spark03 at 16, while m is in its third quarter
    // second, back on m2 at 40. At 1.2 s fx holds frame 1, spark02 at 8, and m is at step 4, an
    // even one, so m2 again.
    const Step steps[] = {{0.05f, 0, 40}, {0.15f, 8, 40},  {0.25f, 16, 32},
                          {0.35f, 0, 32}, {0.55f, 16, 40}, {1.2f, 8, 40}};
    float now = 0.f;
    for (const Step& s : steps) {
        // The small slack keeps rounding in the summed 0.05 steps from adding one step too many.
        while (now < s.time - 1e-4f) {
            node->update(0.05f);
            now += 0.05f;
        }
        EXPECT_EQ(frames(), std::make_pair(s.spark, s.mesh)) << "at " << s.time << " s";
    }
    // The setup pose resets the sequence frames too: fx goes back to spark01 and m to its setup
    // frame m2. No update follows that would pose them from the track again.
    node->setToSetupPose();
    EXPECT_EQ(frames(), std::make_pair(0.f, 40.f));
    AutoreleasePool::getInstance()->clear();
}

// Regions missing from the atlas leave only their own attachments (or frames) blank; the file loads with one
// warning that names them.
TEST_F(SkeletonAnimationTest, MissingRegionsDrawNothingAndAreNamedOnce) {
    // Changes the first match only. A pattern that is not found fails the test, so an edit to the
    // texts above cannot quietly turn this into a test of unchanged input.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    std::string atlasText = replaced(kSequenceAtlas, "spark03\n  bounds: 16, 0, 8, 8\n", "");
    atlasText = replaced(atlasText, "m1\n  bounds: 32, 0, 8, 8\n", "");
    // Adds a slot whose region attachment, ghost, has no picture in the atlas at all, beside the
    // two sequences that each lose one frame.
    std::string json = replaced(kSequenceJson, R"("attachment":"spark"})",
                                R"("attachment":"spark"},{"name":"g","bone":"root","attachment":"ghost"})");
    json =
        replaced(json, R"("fx":{"spark":{"width")", R"("g":{"ghost":{"width":4,"height":4}},"fx":{"spark":{"width")");
    brktest::TempFolder dir("brk-missing");
    dir.write("fx.atlas", atlasText);
    dir.write("fx.json", json);
    // The page picture has to lie beside the atlas; otherwise everything would stay blank and the
    // missing regions would prove nothing.
    std::filesystem::copy_file(_dir / "test.png", dir.path() + "/test.png",
                               std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> warnings;
    log::Sink previous = log::setSink([&](const std::string& m) { warnings.push_back(m); });
    SkeletonAnimation* node = SkeletonAnimation::createWithFiles(dir.path() + "/fx.json", dir.path() + "/fx.atlas");
    // Put back before the first ASSERT, so a failure cannot leave the log writing to a dead
    // vector.
    log::setSink(previous);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    // The names come sorted, not in the order of the file, where the spark attachment stands
    // before m.
    EXPECT_NE(warnings[0].find("regions missing from the atlas (ghost, m1, spark03)"), std::string::npos)
        << warnings[0];
    // Setup: the ghost draws nothing, spark01 and m2 draw.
    auto batches = drawn(node);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].vertices.size(), 7u);
    node->setAnimation(0, "flicker", false);
    for (int i = 0; i < 5; ++i) node->update(0.05f);  // 0.25 s: spark03 and m1, both missing
    EXPECT_TRUE(drawn(node).empty());
    node->update(0.1f);  // 0.35 s: spark01; m1 still
    batches = drawn(node);
    ASSERT_EQ(batches.size(), 1u);
    // Just the quad of spark01; the mesh would add 3 more, but it stays on m1 until 0.5 s.
    EXPECT_EQ(batches[0].vertices.size(), 4u);
    AutoreleasePool::getInstance()->clear();
}
