/*
 * Writes small pictures and sprite sheets to a temporary directory, loads them through the caches,
 * renders a node tree into a small buffer and compares single pixels. Probes use x to the right
 * and y upwards, over an opaque black background. The frame and texture caches are singletons, so
 * whatever a test loads can still be there for the next one. For that reason the tests use
 * distinct file and frame names, and a new test should do the same.
 */
#include <fstream>

#include "RenderFixture.h"
#include "eng/base/Log.h"
#include "eng/scene/Sprite.h"
#include "eng/scene/SpriteFrameCache.h"
#include "eng/scene/TextureCache.h"

using namespace eng;
using rendertest::at;
using rendertest::near;

namespace {

TEST(Sprite, TintAndOpacityMultiplyTheTexture) {
    std::string png = rendertest::solidPng("white16.png", 16, 16, {255, 255, 255, 255});
    RefPtr<Node> root(Node::create());
    Sprite* s = Sprite::create(png);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(16, 16));
    s->setPosition(20, 20);
    s->setScale(2.f);
    s->setColor({255, 0, 0});
    root->addChild(s);
    Sprite* faded = Sprite::create(png);
    faded->setPosition(50, 20);
    // White at opacity 128 over black gives 255 * 128 / 255 = 128 in the colour channels, while
    // the buffer's own alpha stays 255. The wider tolerance of 8 leaves room for blending and
    // rounding.
    faded->setOpacity(128);
    root->addChild(faded);

    auto b = rendertest::render(root, 64, 40);
    rendertest::saveScreenshot(*b, "sprite_tint.png");
    EXPECT_TRUE(near(at(*b, 20, 20), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(*b, 5, 20), {255, 0, 0, 255}));  // scaled to 32 wide: 4..36
    EXPECT_TRUE(near(at(*b, 2, 20), {0, 0, 0, 255}));
    EXPECT_TRUE(near(at(*b, 50, 20), {128, 128, 128, 255}, 8));
    // Two sprites made from the same file must share one texture for this to hold. A second
    // texture or a different blend between them would split the batch and give 2.
    EXPECT_EQ(b->getDrawCalls(), 1u) << "both sprites share texture and blend";
}

TEST(Sprite, FlipsAndRotationFollowTheNode) {
    // Left half red, right half blue.
    std::string png = rendertest::writePng("halves.png", 16, 8, [](int x, int) {
        return x < 8 ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 255, 255};
    });
    RefPtr<Node> root(Node::create());
    Sprite* plain = Sprite::create(png);
    // Covers x 4..20 and y 26..34, so the probes at x 7 and 17 fall on either side of the colour
    // change at x 12.
    plain->setPosition(12, 30);
    Sprite* flipped = Sprite::create(png);
    flipped->setPosition(40, 30);
    // Mirrors the picture within its own box, x 32..48, without moving it. The probe at x 35
    // therefore finds blue where the unflipped sprite would show red.
    flipped->setFlippedX(true);
    Sprite* turned = Sprite::create(png);
    turned->setPosition(12, 10);
    // The 16 x 8 box becomes 8 wide and 16 high around (12, 10), so it spans y 2..18 and the
    // probes at y 15 and 5 fall in different halves.
    turned->setRotation(90);  // clockwise: the left half ends on top
    root->addChild(plain);
    root->addChild(flipped);
    root->addChild(turned);
    auto b = rendertest::render(root, 60, 40);
    rendertest::saveScreenshot(*b, "sprite_flip_rotate.png");
    EXPECT_TRUE(near(at(*b, 7, 30), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(*b, 17, 30), {0, 0, 255, 255}));
    EXPECT_TRUE(near(at(*b, 35, 30), {0, 0, 255, 255}));
    EXPECT_TRUE(near(at(*b, 45, 30), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(*b, 12, 15), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(*b, 12, 5), {0, 0, 255, 255}));
}

// A sheet holding a 12 x 8 picture (left half green, right half yellow, top three rows white) stored rotated 90
// degrees clockwise at (2, 2), and an unrotated trimmed frame.
std::string writeSheet() {
    std::string png = rendertest::writePng("sheet.png", 32, 32, [](int x, int y) {
        // The stored area is 8 wide and 12 high, the picture's 12 x 8 with its sides swapped.
        if (x >= 2 && x < 10 && y >= 2 && y < 14) {
            // Sheet (x, y) shows picture (px, py) with px = y - 2 and py (from the top) = 7 - (x - 2).
            int px = y - 2, py = 7 - (x - 2);
            // Sheet pixel (9, 2) gives px 0 and py 0, the picture's top left corner, which a
            // clockwise turn moves to the top right. Sheet pixel (2, 2) gives px 0 and py 7, the
            // bottom left corner, and is green. The white rows make a picture drawn upside down
            // show up as well as one drawn sideways.
            if (py < 3) return Color4B{255, 255, 255, 255};
            return px < 6 ? Color4B{0, 255, 0, 255} : Color4B{255, 255, 0, 255};
        }
        // The 4 x 4 magenta block is the part of trimmed.png that was kept. Its transparent margin
        // exists only as numbers in the property list.
        if (x >= 16 && x < 20 && y >= 16 && y < 20) return Color4B{255, 0, 255, 255};
        return Color4B{0, 0, 0, 0};
    });
    std::string plist = rendertest::tempDir() + "sheet.plist";
    FILE* f = fopen(plist.c_str(), "w");
    // The frame of turned.png is listed as 12 x 8, the size before turning, so a reader has to
    // swap the sides to find its area in the texture. For outside.png, 30 + 8 = 38 runs past the
    // 32 pixel texture. The picture is named in the metadata by its bare file name.
    fputs(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>turned.png</key><dict>
    <key>frame</key><string>{{2,2},{12,8}}</string>
    <key>offset</key><string>{0,0}</string>
    <key>rotated</key><true/>
    <key>sourceSize</key><string>{12,8}</string>
  </dict>
  <key>trimmed.png</key><dict>
    <key>frame</key><string>{{16,16},{4,4}}</string>
    <key>offset</key><string>{2,0}</string>
    <key>rotated</key><false/>
    <key>sourceSize</key><string>{10,4}</string>
  </dict>
  <key>outside.png</key><dict>
    <key>frame</key><string>{{30,30},{8,8}}</string>
    <key>offset</key><string>{0,0}</string>
    <key>rotated</key><false/>
    <key>sourceSize</key><string>{8,8}</string>
  </dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>sheet.png</string></dict>
</dict></plist>)",
          f);
    // Closing writes out what is still buffered, so it has to happen before a caller loads the
    // path.
    fclose(f);
    return plist;
}

TEST(SpriteFrameCache, RotatedAndTrimmedFramesOfASheetDrawUpright) {
    std::string plist = writeSheet();
    auto* cache = SpriteFrameCache::getInstance();
    // Succeeds although one of the three frames is unusable: a bad frame costs only itself, not
    // the sheet.
    ASSERT_TRUE(cache->addSpriteFramesWithFile(plist));
    SpriteFrame* turned = cache->getSpriteFrameByName("turned.png");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->isRotated());
    EXPECT_EQ(cache->getSpriteFrameByName("outside.png"), nullptr) << "a frame beyond its texture is dropped";

    RefPtr<Node> root(Node::create());
    Sprite* s = Sprite::createWithSpriteFrameName("turned.png");
    ASSERT_NE(s, nullptr);
    // The content size is the upright source size, not the 8 x 12 area the frame takes up in the
    // texture.
    EXPECT_EQ(s->getContentSize(), Size(12, 8));
    // With the bottom left corner at the origin and no scaling, buffer coordinates equal picture
    // coordinates counted from the bottom left, which keeps the probes easy to work out.
    s->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    s->setPosition(0, 0);
    root->addChild(s);
    Sprite* t = Sprite::createWithSpriteFrameName("trimmed.png");
    // The size comes from sourceSize, not from the 4 x 4 that was kept, so trimming does not
    // change layout.
    EXPECT_EQ(t->getContentSize(), Size(10, 4));
    t->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    t->setPosition(0, 10);
    root->addChild(t);

    auto b = rendertest::render(root, 16, 16);
    rendertest::saveScreenshot(*b, "sheet_rotated.png");
    // The left half is x 0..6 and the white rows are y 5..8 counted from the bottom, so y 3 stays
    // clear of the white and x 2 and 9 fall on either side of the middle.
    EXPECT_TRUE(near(at(*b, 2, 3), {0, 255, 0, 255}));
    EXPECT_TRUE(near(at(*b, 9, 3), {255, 255, 0, 255}));
    EXPECT_TRUE(near(at(*b, 3, 6), {255, 255, 255, 255})) << "the picture's top rows are on top";
    // The trimmed 4 x 4 sits 2 right of the centre of its 10 wide source: x 5..9.
    EXPECT_TRUE(near(at(*b, 6, 12), {255, 0, 255, 255}));
    // This point lies inside the sprite's 10 x 4 box but in the trimmed margin, so the background
    // has to show through.
    EXPECT_TRUE(near(at(*b, 2, 12), {0, 0, 0, 255}));

    // Removal goes by the property list path used for loading, and the lookup afterwards must find
    // nothing.
    cache->removeSpriteFramesFromFile(plist);
    EXPECT_EQ(cache->getSpriteFrameByName("turned.png"), nullptr);
}

TEST(SpriteFrameCache, DamagedSheetsAreRefused) {
    auto* cache = SpriteFrameCache::getInstance();
    // Frames added from data use the texture passed in, so no picture name is needed in the
    // metadata. At 4 x 4 it is also the bound that the frames below are checked against.
    RefPtr<Texture2D> tex(TextureCache::getInstance()->addImage(rendertest::solidPng("t4.png", 4, 4, {1, 2, 3, 255})));
    EXPECT_FALSE(cache->addSpriteFramesWithData("<plist><dict><key>frames</key>", tex));
    // Well-formed, but the root is an array and not a dictionary, so there is nowhere to look up
    // "frames".
    EXPECT_FALSE(cache->addSpriteFramesWithData("<plist><array/></plist>", tex));
    EXPECT_FALSE(cache->addSpriteFramesWithFile(rendertest::tempDir() + "missing.plist"));
    // Frame "a" has neither an offset nor a source size, so both are optional. Entry "b" is a
    // string where a dictionary belongs and is skipped without failing the call.
    EXPECT_TRUE(cache->addSpriteFramesWithData(
        "<plist><dict><key>frames</key><dict><key>a</key><dict><key>frame</key><string>{{0,0},{4,4}}</string>"
        "</dict><key>b</key><string>junk</string></dict><key>metadata</key><dict><key>format</key>"
        "<integer>2</integer></dict></dict></plist>",
        tex));
    EXPECT_NE(cache->getSpriteFrameByName("a"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("b"), nullptr);

    // Not-a-number anywhere in a frame drops it like a frame outside its texture.
    EXPECT_TRUE(cache->addSpriteFramesWithData(
        "<plist><dict><key>frames</key><dict>"
        "<key>x</key><dict><key>frame</key><string>{{-nan,0},{4,4}}</string></dict>"
        "<key>w</key><dict><key>frame</key><string>{{0,0},{+nan,4}}</string></dict>"
        "<key>h</key><dict><key>frame</key><string>{{0,0},{4,-nan}}</string></dict>"
        "<key>o</key><dict><key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{-nan,0}</string>"
        "</dict><key>s</key><dict><key>frame</key><string>{{0,0},{4,4}}</string><key>sourceSize</key>"
        "<string>{+nan,4}</string></dict><key>ok</key><dict><key>frame</key><string>{{1,1},{2,2}}</string></dict>"
        "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>",
        tex));
    for (const char* name : {"x", "w", "h", "o", "s"}) EXPECT_EQ(cache->getSpriteFrameByName(name), nullptr) << name;
    // The good frame comes last in the list and still loads, so the damaged ones before it do not
    // end the reading.
    EXPECT_NE(cache->getSpriteFrameByName("ok"), nullptr);
}

TEST(SpriteFrameCache, FormatThreeFramesWithAliases) {
    auto* cache = SpriteFrameCache::getInstance();
    RefPtr<Texture2D> tex(
        TextureCache::getInstance()->addImage(rendertest::solidPng("t32.png", 32, 32, {1, 2, 3, 255})));
    // Format 3 uses other key names than format 2 for the same facts. The numbers differ between
    // rectangle, trimmed size and source size, so a mix-up of keys would show in the checks.
    ASSERT_TRUE(cache->addSpriteFramesWithData(
        "<plist><dict><key>frames</key><dict><key>hero.png</key><dict>"
        "<key>aliases</key><array><string>hero_alias.png</string></array>"
        "<key>spriteOffset</key><string>{1,-1}</string><key>spriteSize</key><string>{10,6}</string>"
        "<key>spriteSourceSize</key><string>{12,8}</string><key>textureRect</key><string>{{4,4},{10,6}}</string>"
        "<key>textureRotated</key><true/></dict></dict>"
        "<key>metadata</key><dict><key>format</key><integer>3</integer></dict></dict></plist>",
        tex));
    SpriteFrame* hero = cache->getSpriteFrameByName("hero.png");
    ASSERT_NE(hero, nullptr);
    // The rectangle keeps its sides as written, 10 x 6, although the frame is rotated. Code that
    // samples the texture has to swap them itself.
    EXPECT_EQ(hero->getRect(), Rect(4, 4, 10, 6));
    EXPECT_TRUE(hero->isRotated());
    EXPECT_EQ(hero->getOffset(), Vec2(1, -1));
    EXPECT_EQ(hero->getOriginalSize(), Size(12, 8));
    // An alias leads to the very same frame object, not to an equal copy.
    EXPECT_EQ(cache->getSpriteFrameByName("hero_alias.png"), hero);
}

// Format 0 keeps its numbers in plain keys; a format-3 sheet may name its picture under "target" as a name and an
// extension, whatever the sheet itself is called. Dropped frames are counted in one warning.
TEST(SpriteFrameCache, FormatZeroAndPicturesNamedByTarget) {
    auto* cache = SpriteFrameCache::getInstance();
    // The name has nothing in common with named_apart.plist, so a loader that guessed the picture
    // from the sheet's own name would not find it.
    rendertest::solidPng("pages_of_art.png", 32, 32, {0, 255, 0, 255});
    std::string plist = rendertest::tempDir() + "named_apart.plist";
    // The stream is a temporary that is destroyed at the end of this statement, which closes the
    // file before it is loaded.
    std::ofstream(plist) << "<plist><dict><key>frames</key><dict><key>leaf.png</key><dict>"
                            "<key>spriteSize</key><string>{8,8}</string><key>textureRect</key><string>{{0,0},{8,8}}"
                            "</string></dict></dict><key>metadata</key><dict><key>format</key><integer>3</integer>"
                            "<key>target</key><dict><key>textureFileName</key><string>pages_of_art</string>"
                            "<key>textureFileExtension</key><string>.png</string></dict></dict></dict></plist>";
    ASSERT_TRUE(cache->addSpriteFramesWithFile(plist));
    SpriteFrame* leaf = cache->getSpriteFrameByName("leaf.png");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->getTexture()->getPixelsWide(), 32);
    RefPtr<Node> root(Node::create());
    Sprite* sprite = Sprite::createWithSpriteFrameName("leaf.png");
    sprite->setPosition(4, 4);
    root->addChild(sprite);
    // The 8 x 8 frame centred at (4, 4) fills the whole buffer, so a pixel in the middle shows the
    // picture's green.
    EXPECT_TRUE(near(at(*rendertest::render(root, 8, 8), 4, 4), {0, 255, 0, 255}));

    RefPtr<Texture2D> tex(
        TextureCache::getInstance()->addImage(rendertest::solidPng("t16.png", 16, 16, {9, 9, 9, 255})));
    std::vector<std::string> warnings;
    // The sink holds a reference to the local list, so it must not stay installed once this test
    // has returned.
    eng::log::Sink previous = eng::log::setSink([&](const std::string& m) { warnings.push_back(m); });
    // In the 16 x 16 texture old.png spans x 2..8 and y 3..8 and fits. The frame far.png ends at
    // 20 + 6 = 26 and is dropped.
    bool loaded = cache->addSpriteFramesWithData(
        "<plist><dict><key>frames</key><dict><key>old.png</key><dict>"
        "<key>x</key><real>2</real><key>y</key><real>3</real><key>width</key><real>6</real><key>height</key>"
        "<real>5</real><key>offsetX</key><real>1</real><key>offsetY</key><real>-1</real><key>originalWidth</key>"
        "<real>8</real><key>originalHeight</key><real>-7</real></dict>"
        "<key>far.png</key><dict><key>x</key><real>20</real><key>width</key><real>6</real><key>height</key>"
        "<real>5</real></dict></dict>"
        "<key>metadata</key><dict><key>format</key><integer>0</integer></dict></dict></plist>",
        tex);
    // Restored before the assertion on the result, because a failed ASSERT leaves the function at
    // once and would skip this line.
    eng::log::setSink(previous);
    ASSERT_TRUE(loaded);
    SpriteFrame* old = cache->getSpriteFrameByName("old.png");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->getRect(), Rect(2, 3, 6, 5));
    EXPECT_EQ(old->getOffset(), Vec2(1, -1));
    EXPECT_EQ(old->getOriginalSize(), Size(8, 7)) << "sizes count without their sign";
    EXPECT_EQ(cache->getSpriteFrameByName("far.png"), nullptr);
    // The drop is reported in a summary that carries the count, and the good frame adds no warning
    // of its own.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("1 damaged frames"), std::string::npos) << warnings[0];
}

TEST(Sprite, MissingFilesGiveNoSprite) {
    EXPECT_EQ(Sprite::create(rendertest::tempDir() + "nothing.png"), nullptr);
    // This file exists but cannot be decoded, a different failure from the missing path above with
    // the same null result.
    std::string junk = rendertest::tempDir() + "junk.png";
    FILE* f = fopen(junk.c_str(), "w");
    fputs("not a picture", f);
    fclose(f);
    EXPECT_EQ(Sprite::create(junk), nullptr);
    // A sprite without a picture is valid and can sit in the tree. It just adds nothing to draw,
    // hence zero draw calls.
    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    RefPtr<Node> root(Node::create());
    root->addChild(empty);
    auto b = rendertest::render(root, 4, 4);
    EXPECT_EQ(b->getDrawCalls(), 0u);
}

}  // namespace
