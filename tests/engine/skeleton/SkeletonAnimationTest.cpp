/*
 * Runs SkeletonAnimation nodes through the scene graph and checks what reaches the render backend,
 * and how nodes behave when listeners or parents remove them. SetUp() writes a page picture,
 * dataIn() reads the test skeleton against a folder, and drawn() visits a node, renders the queue
 * and returns the batches that CaptureBackend copied. Nodes come from create calls that leave a
 * reference in the autorelease pool, which TearDown() empties before it deletes the folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSkeleton.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/base/Director.h"
#include "eng/base/Scheduler.h"
#include "eng/render/Renderer.h"
#include "eng/scene/Texture2D.h"
#include "eng/skeleton/SkeletonAnimation.h"

using namespace eng;

namespace {

// Keeps what the renderer hands over.
class CaptureBackend : public RenderBackend {
public:
    struct Batch {
        Texture2D* texture;
        BlendFunc blend;
        // Vertices and indices are copied, because drawn() returns the batches after its renderer
        // is gone. The texture stays a plain pointer and is good only while something else holds
        // the texture.
        std::vector<Vertex> vertices;
        uint32_t indexCount;
        std::vector<uint16_t> indices;
    };
    std::vector<Batch> batches;

    // Each frame starts afresh, so batches describe the last frame rendered.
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
        // White and opaque all over, so that the picture adds no colour of its own. The size has
        // to agree with the 64 x 32 page in the atlas text.
        std::vector<uint8_t> pixels(64 * 32 * 4, 255);
        RefPtr<Texture2D> page(Texture2D::createWithPixels(pixels.data(), 64, 32, true));
        ASSERT_TRUE(page->saveToFile((_dir / "test.png").string()));
    }
    void TearDown() override {
        // Nodes left in the pool go first, while the folder with their page still exists.
        AutoreleasePool::getInstance()->clear();
        std::filesystem::remove_all(_dir);
    }

    // The folder decides where the page picture is looked for, while the atlas text stays the
    // same. Reading succeeds even when the folder holds no picture; MissingPageDrawsNothing relies
    // on that.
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
        // visit() only queues the node's triangles; they reach the backend in render(). The dirty
        // flag makes the node work out its transform from the position just set.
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
    ASSERT_EQ(batches[0].vertices.size(), 8u);
    EXPECT_EQ(batches[0].indexCount, 12u);
    EXPECT_NE(batches[0].texture, nullptr);
    EXPECT_EQ(batches[0].blend, BlendFunc::ALPHA_PREMULTIPLIED);
    // Body: 16 x 32, centred 16 above its bone at (0, 10).
    const Vertex& bottomLeft = batches[0].vertices[0];
    // The node stands at (100, 50) and the bone at (0, 10), so x runs from 100 - 8 to 100 + 8 and
    // y from 60 to 60 + 32 = 92. Vertex 2 is the corner opposite vertex 0.
    EXPECT_NEAR(bottomLeft.position.x, 92.f, 1e-3f);
    EXPECT_NEAR(bottomLeft.position.y, 60.f, 1e-3f);
    EXPECT_NEAR(batches[0].vertices[2].position.x, 108.f, 1e-3f);
    EXPECT_NEAR(batches[0].vertices[2].position.y, 92.f, 1e-3f);
    EXPECT_NEAR(bottomLeft.texCoord.y, 1.f, 1e-6f);
    // Colour is multiplied by opacity, as the premultiplied blend needs: 255 * 128 / 255 = 128,
    // 128 * 128 / 255 is about 64, and blue stays 0.
    EXPECT_EQ(bottomLeft.color, Color4B(128, 64, 0, 128));
}

TEST_F(SkeletonAnimationTest, NeighbouringSkeletonsOnOnePageShareOneDrawCall) {
    RefPtr<Node> root(Node::create());
    for (int i = 0; i < 2; ++i) {
        // Each node gets data and an atlas of its own, so a single batch also shows that both
        // atlases hand out one texture for the same page file.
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
        // Each skeleton adds 8 vertices and 12 indices to the batch. The second's indices must be
        // moved up by 8, or they would draw the first skeleton twice.
        EXPECT_EQ(batch.indices[k + 12], batch.indices[k] + 8);
        EXPECT_NEAR(second.position.x - first.position.x, 50.f, 1e-3f);
    }
}

TEST_F(SkeletonAnimationTest, UpdateAnimatesAndHiddenSlotsAreSkipped) {
    SkeletonAnimation* node = SkeletonAnimation::createWithData(dataIn(_dir.string()));
    ASSERT_TRUE(node->setAnimation(0, "attack", false));
    int completes = 0;
    node->setCompleteListener([&](TrackEntry*) { ++completes; });
    for (int i = 0; i < 3; ++i) node->update(0.1f);
    EXPECT_EQ(drawn(node)[0].vertices.size(), 4u);  // the arm is hidden from 0.2 s
    node->setAnimation(0, "attack", false);
    EXPECT_EQ(drawn(node)[0].vertices.size(), 8u);  // restarted: drawn at 0 s before any update
    // 0.3 s and then 1 s more carry the restarted attack past its end at 0.6 s. The first attack
    // was replaced at 0.3 s and never finished, so one completion is counted.
    for (int i = 0; i < 3; ++i) node->update(0.1f);
    for (int i = 0; i < 10; ++i) node->update(0.1f);
    EXPECT_EQ(completes, 1);
    node->clearTracks();
    node->setToSetupPose();
    EXPECT_EQ(drawn(node)[0].vertices.size(), 8u);
    EXPECT_FALSE(node->setSkin("blue"));
    EXPECT_TRUE(node->setSkin("red"));
    Rect bounds = node->getSkeletonBounds();
    // The body's lower edge lies at its bone, 10 above the skeleton's origin. The node was never
    // moved, so its position cannot show in this number.
    EXPECT_NEAR(bounds.getMinY(), 10.f, 1e-3f);
}

TEST_F(SkeletonAnimationTest, MissingPageDrawsNothing) {
    SkeletonAnimation* node = SkeletonAnimation::createWithData(dataIn((_dir / "nowhere").string()));
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(drawn(node).empty());
    EXPECT_EQ(SkeletonAnimation::createWithData(nullptr), nullptr);
    EXPECT_EQ(SkeletonAnimation::createWithFiles("nowhere.json", "nowhere.atlas"), nullptr);
}

TEST_F(SkeletonAnimationTest, ListenerMayRemoveTheNode) {
    RefPtr<Node> parent(Node::create());
    SkeletonAnimation* node = SkeletonAnimation::createWithData(dataIn(_dir.string()));
    parent->addChild(node);
    AutoreleasePool::getInstance()->clear();  // the parent holds the only reference now
    ASSERT_EQ(node->getReferenceCount(), 1u);
    node->setAnimation(0, "attack", false);
    bool removed = false;
    node->setCompleteListener([&](TrackEntry*) {
        // This drops the last reference while update() is still on the stack, so the node has to
        // outlive its own removal until update() returns. After that the pointer must not be used,
        // which is why the checks below ask the flag and the parent.
        node->removeFromParent();
        removed = true;
    });
    node->update(1.f);
    EXPECT_TRUE(removed);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(SkeletonAnimationTest, UpdatesAgainWhenReaddedAfterCleanup) {
    RefPtr<Node> scene(Node::create());
    // Entering by hand makes the scene a running one, so a child added to it gets its updates from
    // the scheduler. onExit() at the end is the counterpart.
    scene->onEnter();
    SkeletonAnimation* node = SkeletonAnimation::createWithData(dataIn(_dir.string()));
    // Keeps the node alive through the removals below, when the parent lets go of it.
    RefPtr<SkeletonAnimation> keep(node);
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    ASSERT_TRUE(node->setAnimation(0, "attack", true));
    scene->addChild(node);
    scheduler->update(0.1f);
    EXPECT_NEAR(node->getCurrent()->getTrackTime(), 0.1f, 1e-5f);
    for (bool cleanup : {true, false}) {
        node->removeFromParentAndCleanup(cleanup);
        scheduler->update(0.1f);
        // Read after an update made while the node was out of the scene, so whatever that update
        // did is already counted. Once the node is back, one tick must add exactly 0.1: nothing
        // would mean that it was not scheduled again, 0.2 that it was scheduled twice.
        float before = node->getCurrent()->getTrackTime();
        scene->addChild(node);
        scheduler->update(0.1f);
        EXPECT_NEAR(node->getCurrent()->getTrackTime(), before + 0.1f, 1e-5f) << "cleanup " << cleanup;
    }
    scene->onExit();
}
