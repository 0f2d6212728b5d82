/*
 * Checks how a label built from one image per character lays out its row, keeps or replaces its
 * sprites and picks its frames. The fixture registers frames of known sizes, so that the expected
 * widths can be added up by hand: digit d is 10 + d wide. A typical test sets a string, holds on
 * to some of its sprites, sets another string and compares pointers, child order and content size.
 * The frames have to be registered before a string is set, because a character without a frame
 * gets an empty sprite.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessDirector.h"
#include "TestFrames.h"
#include "widgets/NvFrameCache.h"
#include "widgets/NvLabelImage.h"
#include "widgets/NvSprite.h"

namespace {

class LabelImageTest : public HeadlessDirector {
protected:
    void SetUp() override {
        HeadlessDirector::SetUp();
        // Digit d is 10 + d wide; the plus is taller than the digits.
        for (char d = '0'; d <= '9'; ++d) frames.add(std::string("g_") + d + ".png", 10 + (d - '0'), 20);
        frames.add("g_+.png", 8, 30);
    }
    NvLabelImage* make(float spacing = 0, float spaceAdvance = 0) {
        NvLabelImage* label = NvLabelImage::create("g_%c.png", spacing, spaceAdvance);
        scene->addChild(label);
        return label;
    }
    // Takes a counted reference to the sprites of c. A sprite that the next setString drops stays
    // alive this way, so its pointer can still be compared and its parent read.
    static std::vector<eng::RefPtr<NvSprite>> held(NvLabelImage* label, char c) {
        std::vector<eng::RefPtr<NvSprite>> out;
        for (NvSprite* sprite : label->getSprites(c)) out.emplace_back(sprite);
        return out;
    }

    TestFrames frames;
};

TEST_F(LabelImageTest, NewStringReusesTheSpritesOfCharactersThatStay) {
    NvLabelImage* label = make();
    label->setString("128");
    auto one = held(label, '1'), two = held(label, '2'), eight = held(label, '8');
    ASSERT_EQ(label->getChildrenCount(), 3u);

    label->setString("256");
    ASSERT_EQ(label->getSprites('2').size(), 1u);
    EXPECT_EQ(label->getSprites('2')[0], two[0].get());
    EXPECT_EQ(one[0]->getParent(), nullptr);
    EXPECT_EQ(eight[0]->getParent(), nullptr);
    EXPECT_EQ(label->getChildrenCount(), 3u);
    // The row follows the text: 2, 5, 6.
    EXPECT_EQ(label->getChildren()[0], two[0].get());
    EXPECT_EQ(label->getContentSize(), eng::Size(12 + 15 + 16, 20));

    // With two equal characters and only one still wanted, the choice of sprite shows: ones[1]
    // stays and ones[0] leaves the row.
    label->setString("11");
    auto ones = held(label, '1');
    ASSERT_EQ(ones.size(), 2u);
    label->setString("1");
    ASSERT_EQ(label->getSprites('1').size(), 1u);
    EXPECT_EQ(label->getSprites('1')[0], ones[1].get()) << "the last one of the list is taken";
    EXPECT_EQ(ones[0]->getParent(), nullptr);
    EXPECT_EQ(label->getChildrenCount(), 1u);
}

TEST_F(LabelImageTest, CharactersThatKeepTheirPlaceAreNotReordered) {
    NvLabelImage* label = make();
    label->setString("128");
    auto one = held(label, '1'), two = held(label, '2');
    // The arrival numbers are read before the string changes. If the label took 1 and 2 out and
    // put them back, or reordered them, the numbers would differ although the pointers stayed the
    // same.
    const unsigned oneArrival = one[0]->getOrderOfArrival(), twoArrival = two[0]->getOrderOfArrival();

    label->setString("129");
    EXPECT_EQ(label->getSprites('1')[0], one[0].get());
    EXPECT_EQ(label->getSprites('2')[0], two[0].get());
    EXPECT_EQ(one[0]->getOrderOfArrival(), oneArrival);
    EXPECT_EQ(two[0]->getOrderOfArrival(), twoArrival);
    ASSERT_EQ(label->getChildrenCount(), 3u);
    EXPECT_EQ(label->getChildren()[2], label->getSprites('9')[0]);
    EXPECT_EQ(label->getContentSize(), eng::Size(11 + 12 + 19, 20));
}

TEST_F(LabelImageTest, SameStringTwiceDoesNothing) {
    NvLabelImage* label = make();
    label->setString("42");
    // A size no layout would give serves as a mark: laying out 42 again would overwrite it with 26
    // x 20.
    label->setContentSize(eng::Size(1, 1));
    label->setString("42");
    EXPECT_EQ(label->getContentSize(), eng::Size(1, 1));
}

TEST_F(LabelImageTest, SpacingGoesBetweenCharactersButNotAfterTheLast) {
    NvLabelImage* plain = make();
    plain->setString("12");
    EXPECT_EQ(plain->getContentSize().width, 11 + 12);
    for (eng::Node* child : plain->getChildren())
        EXPECT_FALSE(dynamic_cast<NvSprite*>(child)->hasParam(Param::kMargin));

    NvLabelImage* spaced = make(4);
    spaced->setString("12");
    EXPECT_EQ(spaced->getContentSize().width, 11 + 12 + 4);
    // The 1 was followed by a 2 and carried the spacing of 4. As the last character it must give
    // that up, or the row would be 15 wide.
    spaced->setString("1");
    EXPECT_EQ(spaced->getContentSize().width, 11) << "the reused 1 lost its margin at the end";
}

TEST_F(LabelImageTest, SpaceIsAnEmptyImageThatAdvances) {
    NvLabelImage* label = make(0, 10);
    label->setString("1 2");
    EXPECT_EQ(label->getContentSize().width, 11 + 10 + 12);
    ASSERT_EQ(label->getSprites(' ').size(), 1u);
    EXPECT_EQ(label->getSprites(' ')[0]->getTexture(), nullptr);
    // Sprites are placed by their centre: the 2 starts at 11 + 10 = 21 and is 12 wide, so its
    // centre is at 27.
    EXPECT_FLOAT_EQ(label->getSprites('2')[0]->getPositionX(), 11 + 10 + 6);
}

TEST_F(LabelImageTest, AWiderRowShrinksToItsMaxWidthAroundItsAnchorAndGrowsBackWhenItFits) {
    NvLabelImage* label = make();
    label->setAnchorPoint(eng::Vec2(1.f, 0.5f));
    label->setPosition(eng::Vec2(100, 50));
    label->setString("99");  // 38 wide
    label->setMaxWidth(30);
    EXPECT_FLOAT_EQ(label->getScale(), 30.f / 38);
    const eng::Rect box = label->getBoundingBox();
    EXPECT_NEAR(box.size.width, 30, 1e-3);
    EXPECT_NEAR(box.getMaxX(), 100, 1e-3) << "the right edge stays where it was placed";
    // Seven nines are 133 wide, so the scale has to be worked out from the new row (30 / 133) and
    // not from the already shrunken one.
    label->setString("9999999");
    EXPECT_NEAR(label->getBoundingBox().size.width, 30, 1e-3);
    // 11 is less than the limit of 30. A plain 30 / 11 would enlarge the row, so the scale stops
    // at 1.
    label->setString("1");
    EXPECT_FLOAT_EQ(label->getScale(), 1.f) << "a row that fits is never enlarged";
    label->setMaxWidth(0);
    label->setString("99");
    EXPECT_FLOAT_EQ(label->getScale(), 1.f) << "without a width the row keeps its size";
}

TEST_F(LabelImageTest, BottomsSitOnTheBaseLineAndUnknownCharactersTakeNoRoom) {
    NvLabelImage* label = make();
    label->setString("+1?");
    EXPECT_EQ(label->getContentSize(), eng::Size(8 + 11, 30));
    // The row is as high as the plus, 30. Centres at 15 and 10 put the bottoms of the 30 high plus
    // and the 20 high digit both at 0.
    EXPECT_FLOAT_EQ(label->getSprites('+')[0]->getPositionY(), 15);
    EXPECT_FLOAT_EQ(label->getSprites('1')[0]->getPositionY(), 10);
    EXPECT_EQ(label->getSprites('?')[0]->getContentSize(), eng::Size(0, 0));
}

TEST_F(LabelImageTest, FrameCacheIsAskedBeforeTheEngine) {
    // The cache has to exist before the frame is removed from the engine below, since it can then
    // still answer for g_7.png.
    eng::RefPtr<NvFrameCache> cache(NvFrameCache::create());
    ASSERT_NE(cache->getFrame("g_7.png"), nullptr);
    eng::SpriteFrameCache::getInstance()->removeSpriteFrameByName("g_7.png");

    NvLabelImage* label = make();
    label->setString("7");
    EXPECT_EQ(label->getContentSize().width, 0) << "without the cache the engine no longer knows it";
    label->setFrameCache(cache.get());
    // Setting 7 again would return early as the same string, so a second 7 is added. The width of
    // 17 comes from that new sprite alone; the first one isn't looked up again.
    label->setString("77");
    EXPECT_EQ(label->getContentSize().width, 17) << "the reused 7 stays empty, the new one comes from the cache";
}

TEST_F(LabelImageTest, NewPatternDropsEverythingAndTintReachesEveryCharacter) {
    NvLabelImage* label = make();
    label->setString("90");
    label->setColor(eng::Color3B(255, 0, 0));
    for (eng::Node* child : label->getChildren()) EXPECT_EQ(child->getDisplayedColor(), eng::Color3B(255, 0, 0));

    label->setPattern("g_%c.png");
    EXPECT_EQ(label->getString(), "90") << "the same pattern changes nothing";
    label->setPattern("h_%c.png");
    EXPECT_EQ(label->getString(), "");
    EXPECT_EQ(label->getChildrenCount(), 0u);
    EXPECT_TRUE(label->getSprites('9').empty());
}

TEST_F(LabelImageTest, PatternIsNotAFormatString) {
    frames.add("p%_5.png", 9, 9);
    // Only %% and the first %c are replaced. What follows stays as plain text, where a printf call
    // would look for arguments that aren't there.
    NvLabelImage* label = NvLabelImage::create("p%%_%c.png%s%n", 0, 0);
    scene->addChild(label);
    label->setString("5");
    EXPECT_EQ(label->getContentSize().width, 0) << "the name is p%_5.png%s%n, which names nothing";
    label->setPattern("p%%_%c.png");
    label->setString("5");
    EXPECT_EQ(label->getContentSize().width, 9);
}

}  // namespace
