/*
 * Checks text labels by building them, stepping frames by hand and reading back the string,
 * texture window, colour and scale. A fixture helper places labels at (320, 480), the point the
 * touch cases press. Counters, pulses, marquees and ordinary clicks advance as frames are stepped,
 * so an expected number depends on how many steps came before it, and adding or removing a step
 * shifts the later ones. The trimming cases at the end measure labels, except for one group that
 * passes in a recording function instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NvScreenFixture.h"
#include "TestFrames.h"
#include "widgets/NvLabel.h"
#include "widgets/NvLabelImage.h"
#include "widgets/entry_labels.h"

namespace {

class LabelTest : public NvScreenFixture {
protected:
    void SetUp() override {
        NvScreenFixture::SetUp();
        stepSeconds(0.5f);  // past the start-up click block
    }
    NvLabel* text(const std::string& s, float size = 30) {
        NvLabel* label = NvLabel::createSTF(s, "Arial", size);
        label->setPosition(320, 480);
        screen->addChild(label);
        return label;
    }
    // Steps until the shown value reaches the target and returns the value after each frame, the
    // target included. The cap of 100 frames lets a counter that never arrives fail the caller's
    // comparison instead of hanging the test. The string check expects plain digits, which holds
    // for the values up to 100 counted here but not for a number shown with separators.
    std::vector<int> countFrames(NvLabel* label) {
        std::vector<int> shown;
        for (int i = 0; i < 100 && label->getCurrent() != label->getTarget(); ++i) {
            step();
            shown.push_back(label->getCurrent());
            EXPECT_EQ(label->getString(), std::to_string(label->getCurrent()));
        }
        return shown;
    }
};

// Only the bitmap type is chosen by the name: a ".ttf" name passed to create() still gives a
// system font label, and a TTF label has to come from createTTF().
TEST_F(LabelTest, CreateMakesABitmapLabelOnlyForFntNames) {
    EXPECT_EQ(NvLabel::create("1", "Arial", 20)->getLabelType(), eng::Label::Type::SYSTEM_FONT);
    EXPECT_EQ(NvLabel::create("1", "UTM Alter Gothic.ttf", 20)->getLabelType(), eng::Label::Type::SYSTEM_FONT);
    // The factory returns a label even when the font fails to load, so the failure shows in its
    // empty text and zero size, not in a null pointer.
    NvLabel* bitmap = NvLabel::create("1", "missing.fnt", 20);
    EXPECT_EQ(bitmap->getString(), "") << "a font that cannot be loaded leaves the label empty";
    EXPECT_EQ(bitmap->getContentSize(), eng::Size(0, 0));
    NvLabel* ttf = NvLabel::createTTF("Hi", eng::TTFConfig("UTM Alter Gothic.ttf", 24));
    EXPECT_EQ(ttf->getLabelType(), eng::Label::Type::TTF);
    EXPECT_EQ(ttf->getHorizontalAlignment(), eng::TextHAlignment::LEFT);
    EXPECT_GT(ttf->layout().width, 0);
}

// A step is a fifth of the remaining gap, rounded away from zero. From 0 to 100 the gaps 100, 80
// and 64 give steps of 20, 16 and 13 (12.8 rounded up), hence 20, 36, 49. If the fraction were
// dropped, a gap below 5 would give a step of 0 and the counter would stick at 96.
TEST_F(LabelTest, CounterClosesAFifthOfTheGapEachFrame) {
    NvLabel* label = text("");
    label->enableSmooth(7);
    label->setCurrent(0);
    EXPECT_EQ(label->getString(), "0");
    label->setTarget(100, true);
    EXPECT_EQ(countFrames(label),
              (std::vector<int>{20, 36, 49, 60, 68, 75, 80, 84, 88, 91, 93, 95, 96, 97, 98, 99, 100}));
    // Counting down rounds the same way: at 64 the step is 13 again, so 51 follows, and the last
    // steps of 1 land on 0 without passing it.
    label->setTarget(0, true);
    EXPECT_EQ(countFrames(label), (std::vector<int>{80, 64, 51, 40, 32, 25, 20, 16, 12, 9, 7, 5, 4, 3, 2, 1, 0}));

    // The gap is 4,000,000,000, above the largest 32-bit int of 2,147,483,647, so it has to be
    // computed in a wider type. A fifth of it is 800,000,000, which takes -2,000,000,000 to
    // -1,200,000,000.
    label->setCurrent(-2000000000);
    label->setTarget(2000000000, true);
    step();
    EXPECT_EQ(label->getCurrent(), -1200000000) << "a gap wider than an int still closes by a fifth";

    // The count towards 2,000,000,000 is still under way here; a target set without animation
    // replaces it, and the text is final with no frame stepped.
    label->setTarget(1234567, false);
    EXPECT_EQ(label->getString(), "1.234.567") << "shown at once, in the money format";
}

// The label is near 1.1 a quarter of a second after the change and back at 1 by 0.55 seconds. The
// enlarged scale is read with a tolerance because it depends on where the frames fall; the resting
// scale must return to 1, or a label would stay enlarged after its number changed.
TEST_F(LabelTest, AnimatedTargetPulses) {
    NvLabel* label = text("");
    label->enableSmooth(7);
    label->setTarget(0, true);
    EXPECT_EQ(label->getNumberOfRunningActions(), 0u) << "no change, no pulse";
    label->setTarget(50, true);
    stepSeconds(0.25f);
    EXPECT_NEAR(label->getScale(), 1.1f, 0.01f);
    stepSeconds(0.3f);
    EXPECT_FLOAT_EQ(label->getScale(), 1.f);
}

// The marquee offset is where the window's left edge lies in the text. From 0 up, the texture
// rectangle starts at the offset. Below 0 the text is entering from the right: at -80 in a window
// of 100, the rectangle starts at 0 and is 20 wide, and the sprite is moved to x = 80.
TEST_F(LabelTest, MarqueeShowsAWindowThatScrollsRestartsAndRests) {
    NvLabel* label = text("A marquee text that is much wider than its window");
    const float textWidth = label->getContentSize().width;
    // Text has to be wider than the window to scroll. At twice the window's width it also still
    // fills the window at offset 5, which the check for a width of 100 relies on.
    ASSERT_GT(textWidth, 200);
    label->setupMarquee(100, 5);
    eng::Sprite* image = label->getTextSprite();
    ASSERT_NE(image, nullptr);

    step();
    EXPECT_EQ(image->getTextureRect().origin.x, 5);
    EXPECT_EQ(image->getTextureRect().size.width, 100);
    EXPECT_EQ(image->getPositionX(), 0);

    // The number of frames depends on the font's text width, so the loop waits for the offset to
    // turn negative instead of counting. The cap keeps a marquee that never restarts from looping
    // for ever.
    int frames = 0;
    while (label->getMarqueeOffset() >= 0 && frames++ < 1000) step();
    EXPECT_EQ(label->getMarqueeOffset(), -100) << "re-enters from the window's right edge";
    EXPECT_EQ(image->getTextureRect().size.width, 0);
    EXPECT_EQ(image->getPositionX(), 100);
    step(4);
    EXPECT_EQ(label->getMarqueeOffset(), -80);
    EXPECT_EQ(image->getTextureRect().origin.x, 0);
    EXPECT_EQ(image->getTextureRect().size.width, 20);
    EXPECT_EQ(image->getPositionX(), 80);

    // At 5 units a frame, the way from -100 to 0 takes 20 frames: four above and sixteen here.
    step(16);
    EXPECT_EQ(label->getMarqueeOffset(), 0) << "back at the start";
    // Three seconds are 180 frames at 60 a second, so 179 frames stay one short of the end of the
    // rest. The three frames after that may hold one or two scroll steps, so an offset of up to 10
    // is accepted.
    step(179);
    EXPECT_EQ(label->getMarqueeOffset(), 0) << "rests for three seconds";
    step(3);
    EXPECT_GT(label->getMarqueeOffset(), 0) << "and then scrolls on";
    EXPECT_LE(label->getMarqueeOffset(), 10);
    EXPECT_LE(image->getTextureRect().size.width, 100);
}

TEST_F(LabelTest, MarqueeLeavesShortTextAlone) {
    NvLabel* label = text("Short", 20);
    // One unit wider than the text is enough for it to fit, so neither the rectangle nor the
    // offset may change over the ten frames.
    label->setupMarquee(label->getContentSize().width + 1, 5);
    const eng::Rect full = label->getTextSprite()->getTextureRect();
    step(10);
    EXPECT_EQ(label->getTextSprite()->getTextureRect(), full);
    EXPECT_EQ(label->getMarqueeOffset(), 0);
}

// A press darkens the label and calls the dark callback, and a release restores it and calls the
// light one. The click follows some frames later, so the count is still 0 one frame after the
// release and 1 two frames after that.
TEST_F(LabelTest, TextButtonTakesTouchesOnlyOnceEnabled) {
    NvLabel* label = text("Press me");
    int clicks = 0, lights = 0, darks = 0;
    label->setOnClick([&] { ++clicks; })->setOnLight([&] { ++lights; })->setOnDark([&] { ++darks; });
    tap({320, 480});
    step(2);
    EXPECT_EQ(clicks + darks, 0) << "a new label ignores touches";

    label->setEnable(true);
    touchBegin(0, {320, 480});
    step();
    EXPECT_EQ(label->getColor(), eng::Color3B(150, 150, 150));
    EXPECT_EQ(darks, 1);
    touchEnd(0, {320, 480});
    step();
    EXPECT_EQ(label->getColor(), eng::Color3B::WHITE);
    EXPECT_EQ(lights, 1);
    EXPECT_EQ(clicks, 0) << "the click goes through the screen's click request";
    step(2);
    EXPECT_EQ(clicks, 1);

    // Dragging out cancels; the space widens the area.
    stepSeconds(0.3f);
    touchBegin(0, {320, 480});
    step();
    // The finger moves 120 above the label's centre, and leaving the label is enough to restore
    // its light look. Coming back before the release does not revive the press, so the click count
    // stays at 1.
    touchMove(0, {320, 600});
    step();
    EXPECT_EQ(lights, 2);
    touchEnd(0, {320, 480});
    step(3);
    EXPECT_EQ(clicks, 1);

    const float top = label->getBoundingBox().getMaxY();
    // The second space value extends the touch area upwards, so a tap 8 above the top edge falls
    // inside the extra 10.
    label->setFastMode(true)->setSpace(0, 10, 0, 0);
    tap({320, top + 8});
    EXPECT_EQ(clicks, 2) << "fast mode runs at once";
}

TEST_F(LabelTest, DeferredClickIsDroppedOnceTheLabelHasLeftTheScreen) {
    NvLabel* label = text("Close");
    int clicks = 0;
    label->setEnable(true);
    label->setOnClick([&] { ++clicks; });
    touchBegin(0, {320, 480});
    step();
    touchEnd(0, {320, 480});
    // No frame is stepped between the release and the removal, so the label is gone before a
    // deferred click could run. The three steps below match what the button case needs to see its
    // click.
    label->removeFromParent();
    step(3);
    EXPECT_EQ(clicks, 0);
}

// The colour number holds red, green and blue from the high byte down, so 0x102030 gives 0x10,
// 0x20, 0x30, and the alpha is filled in as 255. The bitmap builder takes no colour and leaves the
// text white.
TEST_F(LabelTest, BuildersColourPlaceAndAdd) {
    NvLabel* stf = entry::addLabelSTF(screen, "S", "Arial", 20, {10, 20}, 0x102030, {0, 1});
    EXPECT_EQ(stf->getParent(), screen);
    EXPECT_EQ(stf->getTextColor(), eng::Color4B(0x10, 0x20, 0x30, 255));
    EXPECT_EQ(stf->getPosition(), eng::Vec2(10, 20));
    EXPECT_EQ(stf->getAnchorPoint(), eng::Vec2(0, 1));
    NvLabel* any = entry::addLabel(screen, "A", "Arial", 20, {1, 2}, 0xFF0000, {0.5f, 0.5f});
    EXPECT_EQ(any->getTextColor(), eng::Color4B(255, 0, 0, 255));
    NvLabel* ttf = entry::addLabelTTF(screen, "T", eng::TTFConfig("Arial", 20), {3, 4}, 0x00FF00, {1, 0});
    EXPECT_EQ(ttf->getLabelType(), eng::Label::Type::TTF);
    EXPECT_EQ(ttf->getTextColor(), eng::Color4B(0, 255, 0, 255));
    NvLabel* bmf = entry::addLabelBMF(screen, "B", "missing.fnt", 20, {5, 6}, {0, 0});
    EXPECT_EQ(bmf->getParent(), screen);
    EXPECT_EQ(bmf->getTextColor(), eng::Color4B::WHITE);
}

TEST_F(LabelTest, TrimShortensWithDotsUntilItFits) {
    NvLabel* label = text("Brick Rampart champion of the week");
    const float full = label->getContentSize().width;
    entry::trim(label, full + 1);
    EXPECT_EQ(label->getString(), "Brick Rampart champion of the week") << "already fits";

    entry::trim(label, full / 2);
    const std::string& trimmed = label->getString();
    ASSERT_GT(trimmed.size(), 3u);
    EXPECT_EQ(trimmed.substr(trimmed.size() - 3), "...");
    EXPECT_LT(label->getContentSize().width, full / 2);
    // One unit more would not have fitted.
    NvLabel* longer = text(std::string("Brick Rampart champion of the week").substr(0, trimmed.size() - 2) + "...");
    // The trimmed size includes the three dots, so cutting at size minus 2 keeps one letter more
    // than the trim did. The text is ASCII, where one byte is one unit. The two width checks
    // together pin the limit: a text fits only when it is narrower than the given width.
    EXPECT_GE(longer->getContentSize().width, full / 2);

    NvLabel* shortText = text("Castle");
    entry::trim(shortText, 1);
    EXPECT_EQ(shortText->getString(), "Castle") << "six units or fewer stay";
    // Nothing fits into a width of 1, so the cutting runs to its lower bound: the eight units of
    // "Dragons!" shrink to seven plus the dots, and the result is kept although it is still too
    // wide.
    NvLabel* tight = text("Dragons!");
    entry::trim(tight, 1);
    EXPECT_EQ(tight->getString(), "Dragons...") << "seven units are kept at least";
}

TEST(TrimText, CountsUtf16UnitsAndNeverCutsAPair) {
    std::vector<std::string> tried;
    // Answering 1000 against a limit of 10 means that no attempt fits, so the list ends up holding
    // each candidate in the order it was tried.
    auto record = [&](const std::string& t) {
        tried.push_back(t);
        return 1000.f;
    };
    entry::trimText("\xC3\xA9t\xC3\xA9 ok!", 10, record);  // "été ok!": seven units
    // The text has seven units but nine bytes. Counting bytes would have allowed two more cuts
    // before reaching seven.
    EXPECT_EQ(tried, (std::vector<std::string>{"\xC3\xA9t\xC3\xA9 ok!..."}));

    tried.clear();
    // A castle emoji is two units: cuts inside it are skipped.
    entry::trimText("abcdef\xF0\x9F\x8F\xB0z", 10, record);
    // Six letters, two units for the emoji and the "z" make nine. The attempts keep nine units,
    // then eight; seven would split the pair, and fewer than seven are not tried.
    EXPECT_EQ(tried, (std::vector<std::string>{"abcdef\xF0\x9F\x8F\xB0z...", "abcdef\xF0\x9F\x8F\xB0..."}));

    tried.clear();
    // The byte 0xFF cannot occur in UTF-8, so the text is given up before the measuring function
    // is called even once.
    entry::trimText("abcdefgh\xFF", 10, record);
    EXPECT_TRUE(tried.empty()) << "not UTF-8: left alone";
}

TEST_F(LabelTest, TrimWorksOnBitmapNumberLabelsToo) {
    TestFrames frames;
    for (char d = '1'; d <= '8'; ++d) frames.add(std::string("trim_") + d + ".png", 10, 10);
    NvLabelImage* image = NvLabelImage::create("trim_%c.png", 0, 0);
    image->setString("12345678");
    // Eight digits of 10 units measure 80, which is over 75, while seven measure 70 and fit.
    entry::trim(image, 75);
    EXPECT_EQ(image->getString(), "1234567...") << "the dots have no picture here and take no room";
}

}  // namespace
