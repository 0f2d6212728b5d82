/*
 * Checks how image widgets size and scale themselves and how the clipping widgets cut off what
 * they hold. Pictures come from two sources: frames registered under a name, and PNG files written
 * into a temporary folder. A sprite looks for a frame of the given name first and falls back to a
 * file at that path. The tests read sizes, scales and parents directly; the last one also renders
 * a small node tree into an offscreen buffer and reads single pixels back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "HeadlessDirector.h"
#include "TempWritableFolder.h"
#include "TestFrames.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/render/Renderer.h"
#include "eng/scene/DrawNode.h"
#include "widgets/NvClipper.h"
#include "widgets/NvClippingNode.h"
#include "widgets/NvFrameCache.h"
#include "widgets/NvScale9Sprite.h"
#include "widgets/NvSprite.h"

namespace {

class SpriteTest : public HeadlessDirector {
protected:
    // A PNG file of w x h in a temporary folder; returns its path.
    std::string writeFile(const std::string& name, int w, int h) {
        std::string path = temp.path() + "/" + name;
        // Four bytes per pixel, and the cast comes first so that the product is computed in
        // size_t. The colour is arbitrary, because the tests that use these files read only sizes.
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 200);
        eng::Texture2D* texture = eng::Texture2D::createWithPixels(pixels.data(), w, h, true);
        // An ASSERT cannot stand here, since it returns without a value and this function has to
        // return the path.
        EXPECT_TRUE(texture->saveToFile(path));
        return path;
    }
    // GoogleTest builds a new fixture for each test, so a test starts with its own frames object
    // and folder object.
    TestFrames frames;
    brktest::TempFolder temp{"brk-widgets"};
};

TEST_F(SpriteTest, FitTypesScaleUniformly) {
    frames.add("wide.png", 200, 50);
    struct Case {
        int type;
        float scale;
    };
    // For 200 x 50 in a box of 100 x 100 the width ratio is 0.5 and the height ratio 2. FitInside
    // takes the smaller and FitCover the larger; 9, none of the types named here, gives 1.
    for (Case c : {Case{NvSprite::FitNone, 1.f}, Case{NvSprite::FitWidth, 0.5f}, Case{NvSprite::FitHeight, 2.f},
                   Case{NvSprite::FitInside, 0.5f}, Case{NvSprite::FitCover, 2.f}, Case{9, 1.f}}) {
        NvSprite* sprite = NvSprite::create("wide.png");
        // None of the expected fits gives 0.25, so it shows whether setFit() wrote a scale:
        // FitNone must leave it alone, while type 9 must replace it with 1.
        sprite->setScale(0.25f);
        sprite->setFit(c.type, {100, 100});
        EXPECT_FLOAT_EQ(sprite->getScale(), c.type == NvSprite::FitNone ? 0.25f : c.scale) << "type " << c.type;
        EXPECT_FLOAT_EQ(sprite->getScaleY(), sprite->getScale());
    }
}

TEST_F(SpriteTest, SetImageRefitsAndAnEmptySpriteIsLeftAlone) {
    frames.add("wide.png", 200, 50);
    frames.add("tall.png", 50, 200);
    NvSprite* sprite = NvSprite::create("wide.png");
    sprite->setFit(NvSprite::FitInside, {100, 100});
    // The sprite remembers its fit type and box. For 50 x 200 the ratios are 2 and 0.5, so
    // FitInside arrives at 0.5 again, this time from the height.
    sprite->setImage("tall.png");
    EXPECT_FLOAT_EQ(sprite->getScale(), 0.5f);
    EXPECT_EQ(sprite->getContentSize(), eng::Size(50, 200));
    sprite->setFit(NvSprite::FitCover, {100, 100});
    EXPECT_FLOAT_EQ(sprite->getScale(), 2.f);

    // A name found neither as a frame nor as a file empties the sprite; the old picture does not
    // stay. A size of 0 x 0 has no ratio to the box, so the scale remains the 2 set before.
    sprite->setImage("missing.png");
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getContentSize(), eng::Size(0, 0));
    EXPECT_FLOAT_EQ(sprite->getScale(), 2.f);  // zero area: no fit
}

TEST_F(SpriteTest, FrameBeforeFileThenEmpty) {
    std::string path = writeFile("pic.png", 30, 20);
    // No frame has this name yet, so the file is read. The frame added next has a different size,
    // which is how the test tells the two sources apart.
    NvSprite* fromFile = NvSprite::create(path);
    EXPECT_EQ(fromFile->getContentSize(), eng::Size(30, 20));
    frames.add(path, 8, 6);  // a frame of the same name wins
    EXPECT_EQ(NvSprite::create(path)->getContentSize(), eng::Size(8, 6));
    // An empty name, an unknown path and a null frame still give a sprite object, just one without
    // a picture, so the results can be used without a null check.
    NvSprite* none = NvSprite::create("");
    EXPECT_EQ(none->getTexture(), nullptr);
    EXPECT_EQ(NvSprite::create("no/such.png")->getContentSize(), eng::Size(0, 0));
    EXPECT_EQ(NvSprite::createWithFrame(nullptr)->getTexture(), nullptr);

    NvSprite* swapped = NvSprite::create("");
    std::string other = writeFile("other.png", 12, 34);
    swapped->setImage(other);
    EXPECT_EQ(swapped->getContentSize(), eng::Size(12, 34));
    // The value does not fit into 32 bits, so a narrower type anywhere on its way would change it.
    swapped->setResourceID(1234567890123LL);
    EXPECT_EQ(swapped->getResourceID(), 1234567890123LL);
}

TEST_F(SpriteTest, FrameCacheRemembersMissesAndHitsUntilReset) {
    NvFrameCache* cache = NvFrameCache::create();
    // This lookup has to come before the frame is added, because it is what stores the miss.
    EXPECT_EQ(cache->getFrame("late.png"), nullptr);
    eng::SpriteFrame* late = frames.add("late.png", 4, 4);
    EXPECT_EQ(cache->getFrame("late.png"), nullptr) << "the miss is remembered";
    cache->reset();
    EXPECT_EQ(cache->getFrame("late.png"), late);

    eng::SpriteFrame* kept = frames.add("kept.png", 4, 4);
    EXPECT_EQ(cache->getFrame("kept.png"), kept);
    // With the name gone from the shared cache, the frame can only come from what this cache has
    // stored. Reading its size at the end shows that the object is still alive.
    eng::SpriteFrameCache::getInstance()->removeSpriteFrameByName("kept.png");
    EXPECT_EQ(cache->getFrame("kept.png"), kept) << "the hit is remembered and still valid";
    EXPECT_EQ(kept->getOriginalSize(), eng::Size(4, 4));
}

TEST_F(SpriteTest, NineSliceKeepsItsSizeAcrossImagesAndIgnoresMissingOnes) {
    frames.add("panel.png", 30, 30, {255, 0, 0, 255});
    frames.add("panel2.png", 60, 60, {0, 255, 0, 255});
    NvScale9Sprite* panel = NvScale9Sprite::create("panel.png", {200, 120});
    EXPECT_EQ(panel->getContentSize(), eng::Size(200, 120));
    eng::SpriteFrame* first = panel->getSpriteFrame();
    ASSERT_NE(first, nullptr);
    // Unlike NvSprite, which empties itself, the nine-slice keeps its frame when the new image is
    // missing.
    panel->setImage("nothing.png");
    EXPECT_EQ(panel->getSpriteFrame(), first);
    // A new image changes the original size, 60 x 60, but not the 200 x 120 the panel is stretched
    // to. The file below behaves the same way.
    panel->setImage("panel2.png");
    EXPECT_EQ(panel->getOriginalSize(), eng::Size(60, 60));
    EXPECT_EQ(panel->getContentSize(), eng::Size(200, 120));

    std::string path = writeFile("slice.png", 24, 24);
    panel->setImage(path);
    EXPECT_EQ(panel->getOriginalSize(), eng::Size(24, 24));
    EXPECT_EQ(panel->getContentSize(), eng::Size(200, 120));

    // Without an image there is no frame, yet the requested size still holds.
    NvScale9Sprite* empty = NvScale9Sprite::create("", {50, 40});
    EXPECT_EQ(empty->getSpriteFrame(), nullptr);
    EXPECT_EQ(empty->getContentSize(), eng::Size(50, 40));
}

TEST_F(SpriteTest, ClippingNodeStencilIsItsOwnRectangle) {
    NvClippingNode* clip = NvClippingNode::create({120, 80});
    EXPECT_EQ(clip->getContentSize(), eng::Size(120, 80));
    EXPECT_EQ(clip->getAnchorPoint(), eng::Vec2::ANCHOR_MIDDLE);
    auto* stencil = dynamic_cast<eng::DrawNode*>(clip->getStencil());
    ASSERT_NE(stencil, nullptr);
    // The rectangle is drawn in the node's own space, so it starts at (0, 0) even though the
    // anchor is in the middle.
    EXPECT_EQ(stencil->getDrawnBounds(), eng::Rect(0, 0, 120, 80));
}

TEST_F(SpriteTest, ClipperCentresItsContentAndRegistersChildrenForTouches) {
    EXPECT_EQ(NvClipper::create(nullptr), nullptr);
    frames.add("content.png", 64, 32);
    NvSprite* content = NvSprite::create("content.png");
    NvClipper* clipper = NvClipper::create(content);
    ASSERT_NE(clipper, nullptr);
    // The clipper takes its size from the content and puts the content's centre at half of that:
    // 64 / 2 = 32 and 32 / 2 = 16.
    EXPECT_EQ(clipper->getContentSize(), eng::Size(64, 32));
    EXPECT_EQ(content->getParent(), clipper);
    EXPECT_EQ(content->getPosition(), eng::Vec2(32, 16));
    EXPECT_TRUE(clipper->isAutoDraw());

    NvClipper* inner = NvClipper::create(NvSprite::create("content.png"));  // a touchable child
    clipper->addChild(inner, 3);
    // The content is a child as well, but a plain sprite is not touchable, so the list holds only
    // the inner clipper.
    ASSERT_EQ(clipper->getTouchArray().size(), 1u);
    clipper->removeChild(inner);
    EXPECT_TRUE(clipper->getTouchArray().empty());

    NvSprite* next = NvSprite::create("content.png");
    clipper->setContent(next);
    EXPECT_EQ(content->getParent(), nullptr);
    EXPECT_EQ(clipper->getContent(), next);
}

TEST_F(SpriteTest, ClipperShowsOnlyWhatFallsInsideItsTexture) {
    frames.add("red.png", 64, 32, {255, 0, 0, 255});
    NvSprite* content = NvSprite::create("red.png");
    NvClipper* clipper = NvClipper::create(content);
    ASSERT_NE(clipper, nullptr);
    clipper->setPosition(50, 50);    // covers 18..82 x 34..66
    // The centre at x 80 puts the left edge at 80 - 32 = 48 in the clipper, which is 18 + 48 = 66
    // in the picture. The clipper ends at 82, so 16 of the 64 points remain.
    content->setPositionX(32 + 48);  // slid right: only its left quarter stays inside
    eng::Node* root = eng::Node::create();
    root->addChild(clipper);
    eng::OffscreenRenderBackend backend(100, 100);
    eng::Renderer renderer;
    // The tree belongs to no running scene, so the test draws it by hand. visit() comes first,
    // since it hands the renderer what render() then draws over black.
    root->visit(&renderer, eng::AffineTransform::IDENTITY, eng::Node::FLAGS_TRANSFORM_DIRTY);
    renderer.render(backend, {0, 0, 0, 255});
    // Rows count from the top of a picture 100 high: y 50 is row 49.
    auto at = [&](int x, int y) { return backend.getPixel(x, 99 - y); };
    EXPECT_EQ(at(20, 50), eng::Color4B(0, 0, 0, 255)) << "left of the slid content";
    EXPECT_EQ(at(75, 50), eng::Color4B(255, 0, 0, 255)) << "its left part, inside";
    // The content itself reaches from 66 to 130, so x 90 is black only because the clipper cuts it
    // off.
    EXPECT_EQ(at(90, 50), eng::Color4B(0, 0, 0, 255)) << "beyond the clipper";
}

}  // namespace
