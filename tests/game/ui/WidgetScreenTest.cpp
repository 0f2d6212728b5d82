/*
 * Runs a confirm dialog from question to answer on a screen of game widgets, checking state and
 * rendered pixels. Setup loads the sprite sheets, attaches an offscreen backend and only then
 * builds the widgets, which need the sheets for their pictures. Tapping the upgrade button calls
 * the method that makes a new popup, whose accept callback changes the score and the bar and whose
 * cancel callback raises a counter. The test accepts once and cancels once, so each path is seen
 * to leave the other's result alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DialogFixture.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/scene/LayerColor.h"
#include "eng/scene/SpriteFrameCache.h"
#include "ui/ConfirmPopup.h"
#include "widgets/NvButton.h"
#include "widgets/NvCheckbox.h"
#include "widgets/NvFrameCache.h"
#include "widgets/NvLabel.h"
#include "widgets/NvLabelImage.h"
#include "widgets/NvProgress.h"
#include "widgets/entry_labels.h"

namespace {

// A screen of the game's own widgets and art: a button that asks a confirm question, a checkbox, a
// bitmap-number score, a linear and a radial progress bar. Driven by taps through the view, drawn offscreen.
class WidgetScreenTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("brk.plist"));
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gov.plist"));
        director->setRenderBackend(&backend);
        build();
        stepSeconds(0.5f);
    }
    void TearDown() override {
        // Detached before the fixture goes, because the director would otherwise hold a pointer to
        // a destroyed member.
        director->setRenderBackend(nullptr);
        DialogFixture::TearDown();
    }

    void build() {
        screen->setBackground("menu_bg.jpg");
        entry::addLabel(screen, "Castle upgrades", "Supercell-Magic.ttf", 40, {320, 880}, 0xFFF2C0,
                        eng::Vec2::ANCHOR_MIDDLE);

        frames = NvFrameCache::create();
        // The %c in the pattern takes a character of the string, so each digit of the score has
        // its own picture.
        score = NvLabelImage::create("brk2_%c.png", 2, 20);
        score->setFrameCache(frames.get());
        score->setPosition(320, 780);
        screen->addChild(score);
        score->setString("1250");

        exp = NvProgress::create("game_exp_fr.png", "game_exp_bg.png", true, 0, 0, eng::Vec2::ZERO);
        exp->setPosition(320, 690);
        screen->addChild(exp);
        // Progress is a fraction from 0 to 1; false sets it at once, while true, used on accept,
        // lets the bar move there over time.
        exp->setPercent(0.4f, false);

        cooldown = NvProgress::create("skill0.png", "", false, 90, -360, eng::Vec2(0.5f, 0.5f));
        cooldown->setPosition(100, 780);
        screen->addChild(cooldown);
        cooldown->setPercent(0.75f, false);

        music = NvCheckbox::create("btn_musicno.png", "btn_musicyes.png", nullptr, {}, {});
        music->setPosition(540, 780);
        screen->addChild(music);

        upgrade = NvButton::create(eng::Size(260, 76), "button2.png", "", "Upgrade", "UTM Alter Gothic.ttf", 36,
                                   0xFFFFFF, {-0.5f, -0.5f}, eng::Vec2::ANCHOR_MIDDLE);
        upgrade->setPosition(320, 200);
        upgrade->setOnClick([this] { ask(); });
        screen->addChild(upgrade);
    }

    void ask() {
        // Each question gets a new popup, and assigning it here drops the reference to the
        // previous one. The reference lets the test query the popup after it has closed.
        popup = ConfirmPopup::create();
        popup->show(
            "Spend 100 gold to strengthen your castle?",
            [this] {
                score->setString("1350");
                exp->setPercent(0.9f, true);
            },
            "Yes", [this] { ++cancels; }, "No");
    }

    // Flips a bottom-up scene point to the backend's top-down rows; fractions are cut off, not
    // rounded.
    eng::Color4B pixel(float x, float y) const {
        return backend.getPixel(static_cast<int>(x), static_cast<int>(backend.getTargetSize().height - 1 - y));
    }
    static int brightness(eng::Color4B c) { return c.r + c.g + c.b; }
    void save(const std::string& name) {
        const std::string dir = std::string(BRK_BINARY_DIR) + "/screenshots/";
        // Succeeds quietly when the directory already exists, so both screenshots can go through
        // here.
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(backend.saveToFile(dir + name));
    }

    eng::OffscreenRenderBackend backend{640, 960};
    eng::RefPtr<NvFrameCache> frames;
    NvLabelImage* score = nullptr;
    NvProgress* exp = nullptr;
    NvProgress* cooldown = nullptr;
    NvCheckbox* music = nullptr;
    NvButton* upgrade = nullptr;
    eng::RefPtr<ConfirmPopup> popup;
    int cancels = 0;
};

TEST_F(WidgetScreenTest, TapsOpenTheConfirmPopupAndRunTheChosenAction) {
    ASSERT_GT(score->getContentSize().width, 0) << "the glyphs come from the sheet";
    ASSERT_EQ(exp->getContentSize(), eng::Size(332, 22));
    // The bar is 332 wide and centred at 320, so it runs from x 154 to 486. At 40 % the fill ends
    // near 287, which leaves 420 empty and 220 filled.
    const eng::Color4B barEmpty = pixel(320 + 100, 690);
    const eng::Color4B barFull = pixel(320 - 100, 690);
    EXPECT_NE(barFull, barEmpty) << "the bar shows 40 % of its picture";

    // The result is checked with no stepping in between, so this helper must have delivered the
    // click by the time it returns.
    tapOn(music);
    EXPECT_TRUE(music->isSelected());

    stepSeconds(0.3f);
    const eng::Color4B sky = pixel(40, 900);
    tapOn(upgrade);
    // The pointer stays null until the button's callback has run, so it is tested before it is
    // used.
    ASSERT_TRUE(popup && popup->isShowing());
    stepSeconds(0.4f);
    EXPECT_EQ(popup->getLocalZOrder(), 1026);
    save("widgets_screen_confirm.png");
    EXPECT_LT(brightness(pixel(40, 900)), brightness(sky) - 30) << "the cloud dims the screen";
    EXPECT_NE(pixel(320, 480), sky) << "the dialog is drawn at the centre";

    tapOn(music);
    EXPECT_TRUE(music->isSelected()) << "the open popup is modal";
    EXPECT_TRUE(popup->isShowing()) << "and touches outside it do not close it";

    tapOn(popup->getAcceptButton());
    EXPECT_FALSE(popup->isShowing());
    EXPECT_EQ(score->getString(), "1350");
    // Accepting must not run the cancel callback as well.
    EXPECT_EQ(cancels, 0);
    // Gives the animated bar time to arrive at 0.9 before its value is compared.
    stepSeconds(1.f);
    EXPECT_FLOAT_EQ(exp->getPercent(), 0.9f);

    stepSeconds(0.3f);
    tapOn(upgrade);
    stepSeconds(0.4f);
    // This is the second popup, made by the tap above; its buttons are not those of the first.
    tapOn(popup->getCancelButton());
    EXPECT_FALSE(popup->isShowing());
    EXPECT_EQ(cancels, 1);
    // The score still holds the value from the earlier accept, so cancelling changed nothing.
    EXPECT_EQ(score->getString(), "1350");
    EXPECT_FALSE(screen->getCloud()->isVisible());

    stepSeconds(0.3f);
    save("widgets_screen.png");
    // At 90 % the fill ends near x 453, so the point at 420 that was empty at the start is now
    // covered.
    EXPECT_NE(pixel(320 + 100, 690), barEmpty) << "the bar has grown past the middle";
}

}  // namespace
