// The generated rig (meshes, a weighted mesh, an IK leg, draw-order and deform keys, older atlas form), posed by
// stepping its animations and drawn offscreen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "eng/base/AutoreleasePool.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/render/Renderer.h"
#include "eng/scene/Texture2D.h"
#include "eng/skeleton/SkeletonAnimation.h"

using namespace eng;

namespace {

constexpr int kWidth = 320, kHeight = 240;
const Color4B kRed(255, 0, 0, 255), kMagenta(255, 0, 255, 255), kBlue(0, 0, 255, 255), kCyan(0, 255, 255, 255);

class SkeletonRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        _node = SkeletonAnimation::createWithFiles(RIG_FIXTURE_DIR "/rig.json", RIG_FIXTURE_DIR "/rig.atlas");
        ASSERT_NE(_node, nullptr);
        _node->setPosition(kWidth / 2, kHeight / 2);
    }
    void TearDown() override { AutoreleasePool::getInstance()->clear(); }

    // Shows only the named slots' setup attachments (or `attachment` in the first one).
    void showOnly(std::initializer_list<const char*> slots) {
        Skeleton* skeleton = _node->getSkeleton();
        for (Slot& slot : skeleton->getSlots()) skeleton->setAttachment(slot.data->index, "");
        for (const char* name : slots) {
            Slot* slot = skeleton->findSlot(name);
            skeleton->setAttachment(slot->data->index, slot->data->attachmentName);
        }
    }
    // Poses `animation` at `time` on `track` by stepping the node.
    void pose(const char* animation, float time, int track = 0) {
        _node->setAnimation(track, animation, false);
        _node->update(0.f);
        if (time > 0.f) _node->update(time);
    }
    void draw() {
        _backend = std::make_unique<OffscreenRenderBackend>(kWidth, kHeight);
        Renderer renderer;
        _node->visit(&renderer, AffineTransform::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        renderer.render(*_backend, Color4B(0, 0, 0, 255));
    }
    // The pixel at a skeleton-space point.
    Color4B at(float x, float y) const {
        return _backend->getPixel(static_cast<int>(kWidth / 2 + x), static_cast<int>(kHeight / 2 - y) - 1);
    }
    int count(const Color4B& colour) const {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) n += _backend->getPixel(x, y) == colour;
        return n;
    }
    Vec2 tipOf(const char* bone) const {
        Bone* b = _node->getSkeleton()->findBone(bone);
        return b->localToWorld({b->getData().length, 0.f});
    }

    SkeletonAnimation* _node = nullptr;
    std::unique_ptr<OffscreenRenderBackend> _backend;
};

}  // namespace

TEST_F(SkeletonRigTest, OlderAtlasTakesItsPageSizeFromThePicture) {
    const AtlasPage& page = *_node->getSkeletonData()->atlas->getPages()[0];
    Texture2D* texture = Atlas::getTexture(const_cast<AtlasPage&>(page));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(page.width, texture->getPixelsWide());
    EXPECT_EQ(page.height, texture->getPixelsHigh());
    EXPECT_GT(page.width, 80);
}

TEST_F(SkeletonRigTest, MeshDrawsWhereItsRegionWould) {
    showOnly({"panel"});
    draw();
    std::vector<uint8_t> mesh = _backend->copyPixels();
    EXPECT_EQ(count(kRed), 40 * 20);
    EXPECT_EQ(at(-19, 51), kRed);
    EXPECT_EQ(at(19, 69), kRed);
    EXPECT_NE(at(0, 71), kRed);

    showOnly({});
    _node->getSkeleton()->setAttachment(_node->getSkeleton()->findSlot("panel_region")->data->index, "panel");
    draw();
    EXPECT_EQ(_backend->copyPixels(), mesh);
}

TEST_F(SkeletonRigTest, DeformKeysMoveMeshVertices) {
    showOnly({"panel"});
    for (auto [time, top] : {std::pair{0.f, 70.f}, {0.5f, 75.f}, {1.f, 80.f}}) {
        pose("wave", time);
        EXPECT_NEAR(_node->getSkeletonBounds().getMaxY(), top, 1e-3f) << time;
    }
    // Another attachment in the slot drops the deform.
    Skeleton* skeleton = _node->getSkeleton();
    skeleton->setAttachment(0, "");
    EXPECT_TRUE(skeleton->getSlots()[0].deform.empty());
}

TEST_F(SkeletonRigTest, WeightedMeshFollowsBothBones) {
    showOnly({"limb"});
    Rect straight = _node->getSkeletonBounds();
    EXPECT_NEAR(straight.getMinX(), -100.f, 1e-3f);
    EXPECT_NEAR(straight.getMaxX(), -20.f, 1e-3f);
    EXPECT_NEAR(straight.getMaxY(), -35.f, 1e-3f);
    pose("bend", 1.f);
    // The far end turns up a quarter with the forearm; the near end stays with the arm.
    Rect bent = _node->getSkeletonBounds();
    EXPECT_NEAR(bent.getMinX(), -100.f, 1e-3f);
    EXPECT_NEAR(bent.getMaxY(), 0.f, 1e-3f);
    EXPECT_GT(bent.getMaxX(), -60.f);  // blended vertices round the elbow off
    EXPECT_LT(bent.getMaxX(), -45.f);
    draw();
    EXPECT_EQ(at(-60, -3), Color4B(0, 255, 0, 255));
    EXPECT_EQ(at(-90, -40), Color4B(0, 255, 0, 255));
}

TEST_F(SkeletonRigTest, IkLegReachesItsTarget) {
    // Setup: the target sits at full reach straight below the hip.
    Vec2 tip = tipOf("shin");
    EXPECT_NEAR(tip.x, 60.f, 1e-2f);
    EXPECT_NEAR(tip.y, 20.f, 1e-2f);

    pose("reach", 1.f);
    tip = tipOf("shin");
    EXPECT_NEAR(tip.x, 90.f, 1e-2f);
    EXPECT_NEAR(tip.y, 40.f, 1e-2f);
    // Bending negative puts the knee clockwise of the hip-to-target line, to the leg's right going down.
    Bone* shin = _node->getSkeleton()->findBone("shin");
    Vec2 hip(60.f, 100.f), knee(shin->getWorldX(), shin->getWorldY());
    Vec2 toTarget = Vec2(90.f, 40.f) - hip, toKnee = knee - hip;
    EXPECT_GT(toTarget.x * toKnee.y - toTarget.y * toKnee.x, 0.f);
    EXPECT_NEAR(std::hypot(toKnee.x, toKnee.y), 40.f, 1e-2f);

    showOnly({"shin"});
    draw();
    Vec2 back = tip + (knee - tip) * (3.f / 40.f);
    EXPECT_EQ(at(back.x, back.y), kMagenta);
}

TEST_F(SkeletonRigTest, IkMixBlendsBackToTheAnimatedPose) {
    pose("reach", 1.f, 0);
    pose("relax", 1.f, 1);  // mix 0: the leg hangs as animated, whatever the target
    Vec2 tip = tipOf("shin");
    EXPECT_NEAR(tip.x, 60.f, 1e-2f);
    EXPECT_NEAR(tip.y, 20.f, 1e-2f);
    pose("relax", 0.5f, 1);
    tip = tipOf("shin");
    EXPECT_GT(tip.x, 62.f);
    EXPECT_LT(tip.x, 88.f);
}

// The L-shaped mask leaves out the back card's lower right quarter and ends with it: the front card is whole.
TEST_F(SkeletonRigTest, ClippingMasksSlotsUpToItsEnd) {
    showOnly({"mask", "back"});
    draw();
    EXPECT_EQ(at(-65, 65), kBlue);
    EXPECT_EQ(at(-55, 65), kBlue);
    EXPECT_EQ(at(-65, 55), kBlue);
    EXPECT_EQ(at(-55, 55), Color4B(0, 0, 0, 255));
    EXPECT_EQ(count(kBlue), 300);
    showOnly({"mask", "back", "front"});
    draw();
    EXPECT_EQ(count(kCyan), 400);
}

TEST_F(SkeletonRigTest, DrawOrderKeysRestackSlots) {
    showOnly({"back", "front"});
    const Color4B topAt[] = {kCyan, kBlue, kCyan};  // setup, after the key at 0.5, back to setup at 1
    const float times[] = {0.25f, 0.75f, 1.f};
    for (int i = 0; i < 3; ++i) {
        pose("swap", times[i]);
        draw();
        EXPECT_EQ(at(-55, 60), topAt[i]) << times[i];
        EXPECT_EQ(at(-65, 60), kBlue);
    }
}
