/*
 * Opens and closes a popup on a live screen with simulated taps, then checks both widget state and
 * rendered pixels. The fixture loads the art and gives the director an offscreen backend, so
 * frames drawn while stepping can be read back or saved. One test walks the whole path in order:
 * toggle the checkbox, open the popup with the button, close it by an outside tap, reopen it, and
 * close it with its own button. A tap merely queues a click, so frames are stepped before the
 * result is checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "NvScreenFixture.h"
#include "eng/base/FileUtils.h"
#include "eng/render/OffscreenRenderBackend.h"
#include "eng/scene/Label.h"
#include "eng/scene/LayerColor.h"
#include "eng/scene/SpriteFrameCache.h"
#include "widgets/NvButton.h"
#include "widgets/NvCheckbox.h"
#include "widgets/NvSprite.h"

namespace {

// A screen with a button that opens a popup and a music checkbox, built from the game's own art, driven by
// taps through the view and drawn offscreen.
class ScreenDemoTest : public NvScreenFixture {
protected:
    void SetUp() override {
        NvScreenFixture::SetUp();
        // The sheet is looked up through this search path, so the path has to be added first.
        eng::FileUtils::getInstance()->addSearchPath(BRK_ASSETS_DIR, true);
        ASSERT_TRUE(eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gov.plist"));
        director->setRenderBackend(&backend);
        stepSeconds(0.5f);
    }
    void TearDown() override {
        // The backend is a member of this fixture, so the director must let go of it before the
        // fixture is destroyed.
        director->setRenderBackend(nullptr);
        NvScreenFixture::TearDown();
    }
    // Takes y counted from the bottom, as the scene does, and flips it to the backend's top-down
    // rows: on a 960-high target, y 900 reads row 59.
    eng::Color4B pixel(int x, int y) const {
        return backend.getPixel(x, static_cast<int>(backend.getTargetSize().height) - 1 - y);
    }
    static int brightness(eng::Color4B c) { return c.r + c.g + c.b; }

    eng::OffscreenRenderBackend backend{640, 960};
};

TEST_F(ScreenDemoTest, TapsOpenAndCloseAPopupOverButtonAndCheckbox) {
    screen->setBackground("menu_bg.jpg");
    ASSERT_GT(screen->getBackground()->getContentSize().width, 0);

    NvPopup* popup = NvPopup::create();
    // The popup is in the scene only while open; this reference keeps the pointer valid between
    // and after showings, until the release at the end.
    popup->retain();
    popup->setBackground("popup_bg.png", eng::Size::ZERO);
    ASSERT_EQ(popup->getBound().size, eng::Size(590, 262));
    eng::Label* title = eng::Label::createWithSystemFont("Brick Rampart", "Arial", 40);
    title->setColor({255, 230, 140});
    popup->addChild(title);
    title->setPosition(0, 40);
    NvButton* close = popup->addCloseButton("close.png", {265, 101});
    ASSERT_NE(close->getImage(NvButton::Normal)->getNode(), nullptr);
    int popupShows = 0;
    popup->setOnShow([&] { ++popupShows; });

    eng::Label* caption = eng::Label::createWithSystemFont("Open", "Arial", 34);
    NvButton* open =
        NvButton::create(eng::Size(240, 76), "button2.png", "", caption, {-0.5f, -0.5f}, eng::Vec2::ANCHOR_MIDDLE);
    open->setPosition(320, 260);
    open->setOnClick([popup] { popup->show(); });
    screen->addChild(open);

    NvCheckbox* music = NvCheckbox::create("btn_musicno.png", "btn_musicyes.png", nullptr, {}, {});
    music->setPosition(320, 700);
    screen->addChild(music);
    ASSERT_EQ(music->getContentSize(), eng::Size(130, 130));

    tap({320, 700});
    step(2);
    EXPECT_TRUE(music->isSelected());
    stepSeconds(0.3f);
    // The centred 590 by 262 panel spans y 349 to 611, so this corner pixel is covered by the
    // cloud alone.
    const eng::Color4B before = pixel(40, 900);

    tap({330, 270});
    EXPECT_FALSE(popup->isShowing()) << "clicks run a moment after the tap";
    step(2);
    ASSERT_TRUE(popup->isShowing());
    stepSeconds(0.4f);
    EXPECT_EQ(popupShows, 1);
    EXPECT_FLOAT_EQ(popup->getScale(), 1.f);
    EXPECT_EQ(popup->getLocalZOrder(), 1026);

    const std::string dir = std::string(BRK_BINARY_DIR) + "/screenshots/";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(backend.saveToFile(dir + "screens_popup_demo.png"));
    // The cloud dims what lies outside the popup; the panel itself is drawn at the centre.
    EXPECT_LT(brightness(pixel(40, 900)), brightness(before) - 30);
    EXPECT_NE(pixel(320, 480), pixel(40, 900));

    tap({320, 480});  // inside the panel: nothing happens
    step(2);
    EXPECT_TRUE(popup->isShowing());
    stepSeconds(0.3f);
    tap({320, 700});  // outside it: the popup closes, and being modal it keeps the tap from the checkbox
    step(2);
    EXPECT_FALSE(popup->isShowing());
    EXPECT_TRUE(music->isSelected());
    stepSeconds(0.3f);

    tap({330, 270});
    step(2);
    ASSERT_TRUE(popup->isShowing());
    EXPECT_EQ(popupShows, 2);
    stepSeconds(0.4f);
    // The close button was placed relative to the popup's centre, which lies at (320, 480), so it
    // is tapped at (585, 581).
    tap({320 + 265, 480 + 101});  // the close button
    step(2);
    EXPECT_FALSE(popup->isShowing());
    stepSeconds(0.1f);
    // Hiding clears the showing flag first; the popup is checked for having left its parent a
    // little later.
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_FALSE(screen->getCloud()->isVisible());

    stepSeconds(0.3f);
    // The same point the modal popup blocked earlier now reaches the checkbox and turns it off.
    tap({320, 700});
    step(2);
    EXPECT_FALSE(music->isSelected());
    EXPECT_TRUE(backend.saveToFile(dir + "screens_popup_demo_closed.png"));
    popup->release();
}

}  // namespace
