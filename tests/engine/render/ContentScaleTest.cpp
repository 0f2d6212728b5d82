/*
 * Takes one picture of 32 x 16 pixels through sprites, sheet frames and a render texture, and text
 * through labels, at a content scale factor of 2. It compares sizes in points with the pixels that
 * are really there. The factor is global state in the Director and is read as content is made, so
 * it has to be set first; the fixture sets it before the test and resets the Director afterwards.
 */
#include "RenderFixture.h"
#include "eng/base/Director.h"
#include "eng/scene/Label.h"
#include "eng/scene/RenderTexture.h"
#include "eng/scene/Sprite.h"
#include "eng/scene/SpriteFrameCache.h"
#include "eng/scene/TextureCache.h"

using namespace eng;
using rendertest::at;
using rendertest::near;

namespace {

// Pictures count in pixels, layout in points: with two pixels per point everything keeps its look at half
// the point size.
class ContentScaleTest : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance()->setContentScaleFactor(2.f); }
    void TearDown() override { Director::getInstance()->reset(); }
};

TEST_F(ContentScaleTest, PicturesFramesTextAndRenderTexturesAreSizedInPoints) {
    // Red on the left half and blue on the right, so a sampled pixel tells which part of the
    // picture was drawn.
    std::string png = rendertest::writePng("scaled.png", 32, 16, [](int x, int) {
        return x < 16 ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 255, 255};
    });
    Sprite* sprite = Sprite::create(png);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(16, 8));

    auto* frames = SpriteFrameCache::getInstance();
    // The sheet gives its rectangles in pixels: the frame is the blue right half, 16 x 16 pixels
    // or 8 x 8 points.
    ASSERT_TRUE(frames->addSpriteFramesWithData(
        "<plist><dict><key>frames</key><dict><key>right.png</key><dict><key>frame</key>"
        "<string>{{16,0},{16,16}}</string><key>sourceSize</key><string>{16,16}</string></dict></dict>"
        "<key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>",
        TextureCache::getInstance()->addImage(png)));
    Sprite* right = Sprite::createWithSpriteFrameName("right.png");
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->getContentSize(), Size(8, 8));

    // Drawn through a view of two pixels per point, the sprite covers its 32 x 16 pixels exactly.
    RefPtr<Node> root(Node::create());
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    root->addChild(sprite);
    right->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    right->setPosition(20, 0);
    root->addChild(right);
    OffscreenRenderBackend backend(64, 16);
    // Maps x to 2x and y to 16 - 2y, since nodes count y upwards and the target counts rows
    // downwards. The whole sprite covers columns 0 to 32, and the frame at x 20 covers 40 to 56,
    // so column 36 falls in the black gap.
    backend.setViewTransform({2, 0, 0, -2, 0, 16});
    Renderer renderer;
    root->visit(&renderer, AffineTransform::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer.render(backend, {0, 0, 0, 255});
    EXPECT_TRUE(near(at(backend, 4, 8), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(backend, 28, 8), {0, 0, 255, 255}));
    EXPECT_TRUE(near(at(backend, 45, 8), {0, 0, 255, 255}));
    EXPECT_TRUE(near(at(backend, 36, 8), {0, 0, 0, 255}));

    // The factor is 1 just long enough to measure a plain label, then 2 again for everything
    // below.
    Director::getInstance()->setContentScaleFactor(1.f);
    Size plain = Label::createWithTTF("Points", "", 20)->getContentSize();
    Director::getInstance()->setContentScaleFactor(2.f);
    Label* sharp = Label::createWithTTF("Points", "", 20);
    EXPECT_NEAR(sharp->getContentSize().width, plain.width, 2.f) << "same size in points";
    EXPECT_NEAR(sharp->getTextSprite()->getTexture()->getPixelsWide(), plain.width * 2, 4.f) << "twice the pixels";

    RefPtr<RenderTexture> rt(RenderTexture::create(10, 6));
    ASSERT_NE(rt.get(), nullptr);
    EXPECT_EQ(rt->getContentSize(), Size(10, 6));
    EXPECT_EQ(rt->getTexture()->getPixelsWide(), 20);
    // Has no parent to keep it alive, so the test holds its own reference.
    RefPtr<Sprite> blue(Sprite::createWithSpriteFrameName("right.png"));
    blue->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    rt->beginWithClear(0, 0, 0, 0);
    rt->renderNode(blue);
    rt->end();
    // The target is 20 x 12 pixels and the sprite fills columns 0 to 15, so column 14 is blue and
    // column 18 keeps the transparent clear colour.
    EXPECT_EQ(rt->getTexture()->getPixel(14, 10), Color4B(0, 0, 255, 255)) << "8 points are 16 pixels";
    EXPECT_EQ(rt->getTexture()->getPixel(18, 10).a, 0);
}

}  // namespace
