/*
 * Sends touches to buttons and checkboxes and checks clicks, press effects, images, captions and
 * the screen's builder methods. The fixture registers small named frames and waits out the
 * start-up click block; its helper centres a button, attaches a click counter and adds it to the
 * screen. Buttons placed in fast mode click inside the touch end, so those tests can check at
 * once. The others queue the click through the screen and need frames stepped first. Tests that
 * look at layout or pictures alone leave the button off the screen.
 */
#include <gtest/gtest.h>

#include "NvScreenFixture.h"
#include "TestFrames.h"
#include "eng/scene/Label.h"
#include "eng/scene/Scale9Sprite.h"
#include "eng/scene/Sprite.h"
#include "widgets/NvButton.h"
#include "widgets/NvCheckbox.h"
#include "widgets/NvLabel.h"
#include "widgets/NvScale9Sprite.h"
#include "widgets/NvSprite.h"

namespace {

// Colour expected on a button while it is held; white means no tint.
const eng::Color3B kPressTint{150, 150, 150};

class ButtonTest : public NvScreenFixture {
protected:
    void SetUp() override {
        NvScreenFixture::SetUp();
        frames.add("t_normal.png", 100, 40);
        // Larger than the normal frame, so that a swap also shows in the button's size.
        frames.add("t_pressed.png", 120, 50);
        frames.add("t_disabled.png", 100, 40);
        stepSeconds(0.5f);  // past the start-up click block
    }
    // Places the button at the screen centre and counts its clicks, which run at once in fast mode.
    NvButton* place(NvButton* button, bool fast = true) {
        button->setPosition(320, 480);
        button->setFastMode(fast);
        button->setOnClick([this] { ++clicks; });
        screen->addChild(button);
        return button;
    }
    TestFrames frames;
    int clicks = 0;
};

// With no pressed picture to swap to, the press is shown by tint, and the release must restore
// white.
TEST_F(ButtonTest, SizeOnlyButtonTintsWhilePressed) {
    NvButton* button = place(NvButton::create(eng::Size(100, 60)));
    EXPECT_EQ(button->getEffectType(), NvButton::Tint);
    touchBegin(0, {320, 480});
    EXPECT_EQ(button->getColor(), kPressTint);
    touchEnd(0, {320, 480});
    EXPECT_EQ(button->getColor(), eng::Color3B::WHITE);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, PressedImageSwapsAndDoesNotTint) {
    NvButton* button = place(NvButton::create("t_normal.png", "t_pressed.png", nullptr, {}, {}));
    EXPECT_EQ(button->getEffectType(), NvButton::ImageSwap);
    EXPECT_EQ(button->getContentSize(), eng::Size(100, 40));
    touchBegin(0, {320, 480});
    EXPECT_TRUE(button->getImage(NvButton::Pressed)->isShowing());
    EXPECT_FALSE(button->getImage(NvButton::Normal)->isShowing());
    EXPECT_EQ(button->getColor(), eng::Color3B::WHITE);
    // A plain-image button is as big as the image it shows.
    EXPECT_EQ(button->getContentSize(), eng::Size(120, 50));
    touchEnd(0, {320, 480});
    EXPECT_TRUE(button->getImage(NvButton::Normal)->isShowing());
    EXPECT_EQ(button->getContentSize(), eng::Size(100, 40));
}

// Giving a size along with the pictures makes a nine-slice button: the 100 by 40 frame is
// stretched to 200 by 80, and the larger pressed frame does not change the button. A later resize
// must reach both images, including the one not shown.
TEST_F(ButtonTest, NineSliceButtonKeepsItsSizeAndStretchesItsImages) {
    NvButton* button = place(NvButton::create(eng::Size(200, 80), "t_normal.png", "t_pressed.png", nullptr, {}, {}));
    eng::Node* normal = button->getImage(NvButton::Normal)->getNode();
    ASSERT_NE(dynamic_cast<eng::Scale9Sprite*>(normal), nullptr);
    EXPECT_EQ(normal->getContentSize(), eng::Size(200, 80));
    touchBegin(0, {320, 480});
    EXPECT_EQ(button->getContentSize(), eng::Size(200, 80));
    EXPECT_EQ(button->getImage(NvButton::Pressed)->getNode()->getContentSize(), eng::Size(200, 80));
    touchEnd(0, {320, 480});
    button->setContentSize({300, 90});
    EXPECT_EQ(normal->getContentSize(), eng::Size(300, 90));
    EXPECT_EQ(button->getImage(NvButton::Pressed)->getNode()->getContentSize(), eng::Size(300, 90));
}

// The half width is 200, so with threshold 0 a drag of 150 stays inside and clicks, while 201
// leaves the area and cancels. With threshold 20 the limit itself still clicks and 21 does not.
// Threshold 1 is not a limit of one unit, as a drag of 50 still clicks.
TEST_F(ButtonTest, DragCancelsPastTheThresholdOrOutsideTheArea) {
    struct Case {
        float threshold;
        float drag;  // along x from the centre of a 400 x 200 button
        bool clicked;
    };
    for (Case c :
         {Case{0, 150, true}, Case{0, 201, false}, Case{20, 20, true}, Case{20, 21, false}, Case{1, 50, true}}) {
        // The cases share one screen and one counter; without this, buttons from earlier cases
        // would lie at the same spot and old clicks would be counted.
        screen->removeAllChildren();
        clicks = 0;
        NvButton* button = place(NvButton::create(eng::Size(400, 200)));
        button->setCancelThres(c.threshold);
        touchBegin(0, {320, 480});
        touchMove(0, {320 + c.drag, 480});
        touchEnd(0, {320 + c.drag, 480});
        step();
        EXPECT_EQ(clicks, c.clicked ? 1 : 0) << "threshold " << c.threshold << " drag " << c.drag;
        // The tint must be gone whether the press ended in a click or was cancelled.
        EXPECT_EQ(button->getColor(), eng::Color3B::WHITE);
    }
}

TEST_F(ButtonTest, SpaceWidensTheTouchArea) {
    NvButton* button = place(NvButton::create(eng::Size(100, 60)));  // x 270..370, y 450..510
    touchBegin(0, {380, 480});
    touchEnd(0, {380, 480});
    EXPECT_EQ(clicks, 0);
    // The third value widens the right side: the edge moves from 370 to 385, so the touch at 380
    // now lands.
    button->setSpace(0, 0, 15, 0);
    touchBegin(0, {380, 480});
    touchEnd(0, {380, 480});
    EXPECT_EQ(clicks, 1);
    touchBegin(0, {320, 445});  // below, where the space is 0
    touchEnd(0, {320, 445});
    EXPECT_EQ(clicks, 1);
}

// The two callbacks frame a press: dark when it starts, light when it ends for whatever reason
// tested here. After the cancel, the touch end must add neither a second light nor a click.
TEST_F(ButtonTest, LightAndDarkFramePress) {
    std::vector<std::string> log;
    NvButton* button = place(NvButton::create(eng::Size(100, 60)));
    button->setOnDark([&] { log.push_back("dark"); })->setOnLight([&] { log.push_back("light"); });
    touchBegin(0, {320, 480});
    button->setEnable(false);  // disabling mid-press cancels it
    touchEnd(0, {320, 480});
    EXPECT_EQ(log, (std::vector<std::string>{"dark", "light"}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, ClickGoesThroughTheScreenUnlessFast) {
    place(NvButton::create(eng::Size(100, 60)), false);
    touchBegin(0, {320, 480});
    touchEnd(0, {320, 480});
    // Nothing has run yet: outside fast mode the touch end just queues the click, which arrives
    // within the next two frames.
    EXPECT_EQ(clicks, 0);
    step(2);
    EXPECT_EQ(clicks, 1);
}

// Runs the same race for both kinds of click target: a popup that receives a numeric code, and a
// callback that holds a raw pointer to the popup. In either case the popup is gone when the click
// falls due, so delivering it would use a released object.
TEST_F(ButtonTest, PendingClickOfAButtonThatLeftTheScreenIsDropped) {
    struct CodePopup : NvPopup {
        void globalClick(NvTouch* sender) override { codes->push_back(sender->getCode()); }
        std::vector<int>* codes = nullptr;
    };
    // Kept outside the popup so that it can still be read after the popup has been released.
    std::vector<int> codes;
    for (bool toGroup : {true, false}) {
        auto* popup = new CodePopup();
        popup->init();
        // Hands the creating reference to the pool, so once the popup leaves the screen nothing in
        // this test keeps it alive.
        popup->autorelease();
        popup->codes = &codes;
        // With no hide delay the popup can leave before the 0.02 s click wait is over, which is
        // the order under test.
        popup->setHideDelay(0);
        NvButton* button = NvButton::create(eng::Size(100, 60));
        if (toGroup)
            button->setOnClick(popup, 5);
        else
            button->setOnClick([popup] { popup->hide(); });  // as a close button does
        popup->addChild(button);
        popup->show();
        stepSeconds(0.3f);
        // The button's position is relative to the popup, while touches are given in world
        // coordinates.
        eng::Vec2 at = popup->convertToWorldSpace(button->getPosition());
        touchBegin(0, at);
        step();
        touchEnd(0, at);  // the click waits 0.02 s
        // From here on the popup may be released, so the rest of the loop does not touch the
        // pointer.
        popup->hide();
        step(3);  // the popup leaves in the next frame and is released at its end, before the click is due
        EXPECT_TRUE(codes.empty());
        // Runs well past the time the click was due; for the callback case, getting through this
        // without using the dead popup is the check.
        stepSeconds(0.3f);
    }
    // A button still on screen clicks as usual.
    place(NvButton::create(eng::Size(100, 60)), false)->setOnClick(screen, 6);
    touchBegin(0, {320, 480});
    touchEnd(0, {320, 480});
    step(2);
    // A click aimed at the screen arrives as its code, and the list holds this one alone, so none
    // was left over from the popups.
    EXPECT_EQ(screen->clicks, (std::vector<int>{6}));
}

// Visibility is checked at release too: a press that began on a visible button does not click once
// it is hidden.
TEST_F(ButtonTest, HiddenButtonDoesNotClick) {
    NvButton* button = place(NvButton::create(eng::Size(100, 60)));
    touchBegin(0, {320, 480});
    button->setVisible(false);
    touchEnd(0, {320, 480});
    EXPECT_EQ(clicks, 0);
}

// Each axis is read by itself. On a 100 by 40 button, -0.5 across gives 50 and -1 up gives 40, the
// top edge, while 10 and 5 are used as plain coordinates.
TEST_F(ButtonTest, CaptionPositionNegativeMeansFractionOfTheSize) {
    struct Case {
        eng::Vec2 given;
        eng::Vec2 placed;
    };
    for (Case c : {Case{{-0.5f, -1.f}, {50, 40}}, Case{{-0.5f, -0.5f}, {50, 20}}, Case{{10, 5}, {10, 5}}}) {
        eng::Label* label = eng::Label::create();
        NvButton* button = NvButton::create(eng::Size(100, 40));
        button->setLabel(label, c.given, {0.5f, 1.f});
        EXPECT_EQ(label->getPosition(), c.placed);
        EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0.5f, 1.f));
        EXPECT_EQ(label->getLocalZOrder(), 10);
    }
    eng::Label* label = eng::Label::create();
    NvButton* button = NvButton::create(eng::Size(100, 40));
    button->setLabel(label, {-0.5f, -0.5f}, eng::Vec2::ANCHOR_MIDDLE);
    // The fraction is remembered, not just its first result: half of 200 by 60 moves the caption
    // to (100, 30).
    button->setContentSize({200, 60});
    EXPECT_EQ(label->getPosition(), eng::Vec2(100, 30));
    button->setText("Play");
    EXPECT_EQ(label->getString(), "Play");
}

TEST_F(ButtonTest, TextCaptionIsASystemFontLabelInTheGivenColour) {
    NvButton* button = NvButton::create(eng::Size(200, 60), "t_normal.png", "", "Play", "Arial", 24, 0x3366FF,
                                        {-0.5f, -0.5f}, eng::Vec2::ANCHOR_MIDDLE);
    auto* caption = dynamic_cast<NvLabel*>(button->getLabel());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), "Play");
    EXPECT_EQ(caption->getSystemFontSize(), 24);
    // The colour is packed as red, green, blue from the high byte down.
    EXPECT_EQ(caption->getColor(), eng::Color3B(0x33, 0x66, 0xFF));
    EXPECT_EQ(caption->getPosition(), eng::Vec2(100, 30));
    EXPECT_EQ(button->getType(), NvButton::kTypeScale9);
}

TEST_F(ButtonTest, DisabledImageShowsOnlyWhereThereIsOne) {
    NvButton* with = NvButton::create("t_normal.png", "t_pressed.png", nullptr, {}, {});
    with->setImage("t_disabled.png", NvButton::Disabled);
    with->setEnable(false);
    EXPECT_TRUE(with->getImage(NvButton::Disabled)->isShowing());
    EXPECT_FALSE(with->getImage(NvButton::Normal)->isShowing());
    with->setEnable(true);
    EXPECT_TRUE(with->getImage(NvButton::Normal)->isShowing());

    // With no disabled picture the normal one must stay, or a disabled button would vanish.
    NvButton* without = NvButton::create("t_normal.png", "t_pressed.png", nullptr, {}, {});
    without->setEnable(false);
    EXPECT_TRUE(without->getImage(NvButton::Normal)->isShowing());
}

// Unlike a plain disable, this call also greys the picture and the caption, and it has to undo
// both when switched back on.
TEST_F(ButtonTest, StateGreysPicturesAndCaption) {
    eng::Label* label = eng::Label::create();
    NvButton* button = NvButton::create("t_normal.png", "t_pressed.png", label, {}, {});
    button->setState(false);
    EXPECT_FALSE(button->isEnable());
    EXPECT_TRUE(label->isGrayScale());
    // The cast holds because a button made without a size uses plain sprites, not nine-slice ones.
    auto* picture = dynamic_cast<eng::Sprite*>(button->getImage(NvButton::Normal)->getNode());
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isGrayScale());
    button->setState(true);
    EXPECT_FALSE(label->isGrayScale());
    EXPECT_FALSE(picture->isGrayScale());
}

TEST_F(ButtonTest, FlipMirrorsShownAndLaterImages) {
    NvButton* button = NvButton::create("t_normal.png", "t_pressed.png", nullptr, {}, {});
    // A flip is a negative scale on the image nodes, and the button must remember it for images
    // whose nodes are made later.
    button->setFlip(true, false);
    eng::Node* normal = button->getImage(NvButton::Normal)->getNode();
    EXPECT_EQ(normal->getScaleX(), -1.f);
    EXPECT_EQ(normal->getScaleY(), 1.f);
    button->changeImage(NvButton::Pressed);  // made after the flip
    EXPECT_EQ(button->getImage(NvButton::Pressed)->getNode()->getScaleX(), -1.f);
    // Sets both axes anew instead of toggling them, so the earlier horizontal flip is undone.
    button->setFlip(false, true);
    EXPECT_EQ(normal->getScaleX(), 1.f);
    EXPECT_EQ(normal->getScaleY(), -1.f);
}

// Two kinds of absence differ: an unknown frame name leaves an image object without a node, while
// an empty name leaves no image object at all. Callers must check the image before asking for its
// node.
TEST_F(ButtonTest, MissingImagesGiveNoNodes) {
    NvButton* button = place(NvButton::create("t_nothing.png", "", nullptr, {}, {}));
    EXPECT_EQ(button->getImage(NvButton::Normal)->getNode(), nullptr);
    EXPECT_EQ(button->getImage(NvButton::Pressed), nullptr);
    EXPECT_EQ(button->getEffectType(), NvButton::Tint);
    button->setType(NvButton::kTypeScale9);
    // Switching to nine-slice and rebuilding must cope with the missing node and add no child.
    button->ready();
    EXPECT_EQ(button->getChildrenCount(), 0u);
}

// The second picture is the checked state, not a pressed one, so a press tints even though two
// images were given. The state changes with the click, not on touch down.
TEST_F(ButtonTest, CheckboxTogglesOnClickUnlessAnActionIsSet) {
    NvCheckbox* box = NvCheckbox::create("t_normal.png", "t_pressed.png", nullptr, {}, {});
    box->setPosition(320, 480);
    screen->addChild(box);
    std::vector<bool> told;
    box->setOnChecked([&](bool on) { told.push_back(on); });
    EXPECT_FALSE(box->isSelected());
    touchBegin(0, {320, 480});
    EXPECT_EQ(box->getColor(), kPressTint);  // tint, not a swap
    EXPECT_FALSE(box->isSelected());
    touchEnd(0, {320, 480});
    step(2);
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(told, (std::vector<bool>{true}));

    int actions = 0;
    // An own action replaces the toggle: the state stays on and the checked callback gets no
    // second call.
    box->setOnClick([&] { ++actions; });
    stepSeconds(0.5f);
    touchBegin(0, {320, 480});
    touchEnd(0, {320, 480});
    EXPECT_EQ(actions, 1);  // at once, not through the screen
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(ButtonTest, BuildersMakeAddAndPlace) {
    NvButton* one = screen->addButton("t_normal.png", {10, 20}, {0, 0});
    EXPECT_EQ(one->getParent(), screen);
    EXPECT_EQ(one->getPosition(), eng::Vec2(10, 20));
    EXPECT_EQ(one->getAnchorPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(one->getEffectType(), NvButton::Tint);
    // The newest touchable child is last in the screen's touch list.
    EXPECT_EQ(screen->getTouchArray().back(), one);

    NvButton* two = screen->addButton("t_normal.png", "t_pressed.png", {30, 40}, eng::Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(two->getEffectType(), NvButton::ImageSwap);

    // The size argument is what selects the nine-slice type; the two calls above give none and get
    // plain images.
    NvButton* nine = screen->addButton("t_normal.png", eng::Size(90, 30), {50, 60}, eng::Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(nine->getType(), NvButton::kTypeScale9);
    EXPECT_EQ(nine->getContentSize(), eng::Size(90, 30));

    NvSprite* sprite = screen->addSprite("t_normal.png", {1, 2}, {1, 1});
    EXPECT_EQ(sprite->getContentSize(), eng::Size(100, 40));
    NvScale9Sprite* panel = screen->addScale9Sprite("t_normal.png", {300, 200}, {3, 4}, {0, 1});
    EXPECT_EQ(panel->getContentSize(), eng::Size(300, 200));
    EXPECT_EQ(panel->getAnchorPoint(), eng::Vec2(0, 1));
    eng::Node* plain = screen->addNode(eng::Node::create(), {5, 6}, {0.5f, 0});
    EXPECT_EQ(plain->getParent(), screen);
    NvLabel* label = screen->addLabel("Hi", "Arial", 20, {7, 8}, 0xFF0000, {0, 0});
    EXPECT_EQ(label->getParent(), screen);
    // Labels made by the builder join the touch list as well.
    EXPECT_EQ(screen->getTouchArray().back(), label);
}

}  // namespace
