/*
 * Exercises the load queue of ResourceManager and the node pool of SkeletonGroup with small atlas
 * and JSON files written to the tests' writable folder. A typical test queues names, calls start,
 * pumps frames until the completion has run, then reads back groups, nodes or the image queue. Two
 * tests build a SkeletonGroup directly, which parses its files when a node is first asked for. The
 * fixture writes a valid "hero" pair before each test and removes it afterwards, so a test that
 * writes other files must see to their removal.
 */
#include <gtest/gtest.h>

#include "../../engine/skeleton/TestSkeleton.h"
#include "ServicesTestSupport.h"
#include "data/entry.h"
#include "eng/base/FileUtils.h"
#include "eng/skeleton/SkeletonAnimation.h"
#include "services/ResourceManager.h"
#include "services/SkeletonGroup.h"

namespace {

class ResourceManagerTest : public servicestest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        write("hero.atlas", skeltest::kAtlas);
        write("hero.json", skeltest::skeletonJson());
        resources = new ResourceManager(nullptr);
    }
    void TearDown() override {
        resources->release();
        // The list also names a file that only one test writes; for the others removeFile finds
        // nothing there and its result is ignored.
        for (const char* name : {"hero.atlas", "hero.json", "pages.atlas"}) files()->removeFile(path(name));
        ServicesTest::TearDown();
    }
    static eng::FileUtils* files() { return eng::FileUtils::getInstance(); }
    void write(const std::string& name, const std::string& text) {
        // A fatal assertion needs a function that returns void. It ends write only, so the calling
        // test runs on with the failure recorded.
        ASSERT_TRUE(files()->writeStringToFile(text, path(name)));
    }
    // Starts and frames until the completion; how many times it ran.
    int startAndWait() {
        int done = 0;
        resources->start([&] { ++done; });
        EXPECT_EQ(done, 0) << "the completion comes from the worker's jobs, never from inside start";
        EXPECT_TRUE(pumpUntil([&] { return done > 0; }));
        // The wait ends at the first completion. Three more frames let a second call show up in
        // the returned count, which callers expect to be exactly 1.
        for (int i = 0; i < 3; ++i) frame();
        return done;
    }

    ResourceManager* resources = nullptr;
};

// Starts the same manager twice, first with nothing queued and then with two images that do not
// exist, so a failed load must neither stall the chain nor stay in the queue.
TEST_F(ResourceManagerTest, AnEmptyStartCompletesOnceAndLeavesNothingQueued) {
    EXPECT_EQ(startAndWait(), 1);
    resources->addImage("no-such-image.png");
    resources->addImage("another-missing.png");
    EXPECT_EQ(startAndWait(), 1) << "images that fail to load still move the chain on";
    EXPECT_TRUE(resources->getImages().empty());
    EXPECT_TRUE(resources->getSpines().empty());
}

TEST_F(ResourceManagerTest, DuplicateSpinesMakeOneGroupParsedOnceAcrossStarts) {
    resources->addSpine("hero", 1.f);
    resources->addSpine("hero", 1.f);
    EXPECT_EQ(startAndWait(), 1);
    SkeletonGroup* group = resources->getSkeletonGroup("hero");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isLoaded());
    eng::SkeletonData* data = group->getSkeleton();
    ASSERT_NE(data, nullptr);

    // The group already exists, so the new scale of 2 is ignored: group, parsed data and the first
    // scale of 1 all stay.
    resources->addSpine("hero", 2.f);
    EXPECT_EQ(startAndWait(), 1);
    EXPECT_EQ(resources->getSkeletonGroup("hero"), group);
    EXPECT_EQ(group->getSkeleton(), data) << "not parsed again";
    EXPECT_FLOAT_EQ(group->getScale(), 1.f);

    eng::SkeletonAnimation* node = resources->getSkeleton("hero");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getName(), "hero");
    EXPECT_EQ(resources->getSkeleton("never-added"), nullptr);
}

// The game launched again at another screen width reads its bones again, in that width's pixels.
TEST_F(ResourceManagerTest, AGroupMadeAtAnotherScreenWidthIsMadeAgain) {
    // The scale is global to the program, so it is saved here and put back at the end for the
    // tests that follow.
    const float scale = entry::_scale;
    resources->addSpine("hero", 1.f);
    EXPECT_EQ(startAndWait(), 1);
    SkeletonGroup* before = resources->getSkeletonGroup("hero");
    ASSERT_NE(before, nullptr);
    EXPECT_FLOAT_EQ(before->getPixelScale(), entry::scalef(1.f));

    // Doubling the scale changes what entry::scalef(1.f) returns, so the queued name no longer
    // matches the pixel scale of its group and a new group takes its place.
    entry::_scale = scale * 2;
    resources->addSpine("hero", 1.f);
    EXPECT_EQ(startAndWait(), 1);
    SkeletonGroup* after = resources->getSkeletonGroup("hero");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_FLOAT_EQ(after->getPixelScale(), entry::scalef(1.f));
    EXPECT_NE(after->getPixelScale(), before->getPixelScale());
    EXPECT_TRUE(after->isLoaded());
    EXPECT_NE(after->getSkeleton(), nullptr);
    EXPECT_NE(before->getSkeleton(), nullptr) << "the old group lives on for nodes and jobs that hold it";
    entry::_scale = scale;
}

TEST_F(ResourceManagerTest, AtlasPagesAreQueuedExceptAPageOnTheFirstLine) {
    // A page name counts when it follows an empty line, whether that line ends in \n or \r\n. Here
    // second.png and third.png qualify, while first.png has no line before it.
    write("pages.atlas", "first.png\nsize: 8, 8\nfilter: Linear, Linear\n\nsecond.png\nsize: 8, 8\n\r\nthird.png\n");
    resources->findPng("pages.atlas");
    resources->findPng("hero.atlas");
    resources->findPng("missing.atlas");
    // Names keep the order of the calls: two from pages.atlas, then test.png from hero.atlas. The
    // missing atlas adds nothing.
    EXPECT_EQ(resources->getImages(), (std::vector<std::string>{"second.png", "third.png", "test.png"}));
    resources->reset();
    EXPECT_TRUE(resources->getImages().empty());
}

TEST_F(ResourceManagerTest, MissingFilesLeaveAGroupWithoutData) {
    resources->addSpine("ghost", 1.f);
    EXPECT_EQ(startAndWait(), 1);
    SkeletonGroup* group = resources->getSkeletonGroup("ghost");
    ASSERT_NE(group, nullptr);
    // Loaded means that the attempt is over, not that there is data; callers must still check
    // getSkeleton for null.
    EXPECT_TRUE(group->isLoaded());
    EXPECT_EQ(group->getSkeleton(), nullptr);
    EXPECT_EQ(resources->getSkeleton("ghost"), nullptr);

    write("broken.atlas", skeltest::kAtlas);
    write("broken.json", "{ \"bones\": [ ");
    // Built without the manager, so the truncated JSON is parsed inside getAnimation, which
    // returns null on failure. The test owns this group and releases it itself.
    SkeletonGroup* broken = new SkeletonGroup("broken", 1.f);
    EXPECT_EQ(broken->getAnimation(), nullptr);
    broken->release();
    files()->removeFile(path("broken.atlas"));
    files()->removeFile(path("broken.json"));
}

TEST_F(ResourceManagerTest, PooledNodesComeBackResetAndUnloadingDropsTheData) {
    SkeletonGroup* group = new SkeletonGroup("hero", 1.f);
    eng::SkeletonAnimation* node = group->getAnimation();
    ASSERT_NE(node, nullptr);
    scene->addChild(node);
    node->setPosition(eng::Vec2(40.f, 50.f));
    node->setAnimation(0, "walk", true);

    // Handing a node back detaches it from its parent, so the caller need not do so first.
    group->addCache(node);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(group->getCacheSize(), 1u);
    // Getting the same pointer back shows that the pool is used before a new node is made; the
    // animation and the position set above must be gone by now.
    eng::SkeletonAnimation* again = group->getAnimation();
    EXPECT_EQ(again, node);
    EXPECT_EQ(again->getCurrent(0), nullptr) << "tracks cleared";
    EXPECT_EQ(again->getPosition(), eng::Vec2(0.f, 0.f));
    EXPECT_EQ(group->getCacheSize(), 0u);
    scene->addChild(again);
    again->setAnimation(0, "walk", true);
    step(3);
    EXPECT_NEAR(again->getCurrent(0)->getTrackTime(), 3 * kDt, 1e-4f) << "a reused node plays on";
    // The node leaves the scene before the skeleton data it was built from is dropped.
    again->removeFromParent();

    group->unloadData();
    EXPECT_FALSE(group->isLoaded());
    EXPECT_EQ(group->getSkeleton(), nullptr);
    // This works only because hero.atlas and hero.json are still on disk until TearDown.
    ASSERT_NE(group->getAnimation(), nullptr) << "loads again on demand";
    group->release();
}

}  // namespace
