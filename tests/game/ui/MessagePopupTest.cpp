/*
 * Checks a one-button message popup: its layout before it is shown, the texts it takes from the
 * first show, the ways it may close, and the wrapping of long messages. The fixture holds a
 * counted reference to the popup, so a test can still inspect it after it has closed and left the
 * screen.
 */
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "ui/MessagePopup.h"
#include "widgets/NvButton.h"
#include "widgets/NvLabel.h"

namespace {

class MessagePopupTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        popup = MessagePopup::create();
    }
    eng::RefPtr<MessagePopup> popup;
};

TEST_F(MessagePopupTest, LaysOutMessageAndButtonOnItsBackground) {
    // The two settings are independent: the back key may close this popup while a touch outside
    // may not.
    EXPECT_FALSE(popup->getCanDismiss());
    EXPECT_TRUE(popup->getCanBack());
    const eng::Rect& bound = popup->getBound();
    EXPECT_EQ(bound, eng::Rect(-295, -131, 590, 262)) << "the 590 x 262 picture, centred on the origin";
    EXPECT_EQ(popup->getPosition(), eng::Vec2(320, 480));

    NvButton* button = popup->getButton();
    EXPECT_EQ(button->getContentSize(), eng::Size(200, 52));
    // The button is centred across the popup with its bottom 40 above the background's, at y -91.
    // The label's position is in the button's own coordinates, so (100, 26) is half of 200 x 52.
    EXPECT_EQ(button->getBoundingBox(), eng::Rect(-100, -131 + 40, 200, 52));
    EXPECT_EQ(popup->getButtonLabel()->getPosition(), eng::Vec2(100, 26));
    NvLabel* message = popup->getMessageLabel();
    EXPECT_EQ(message->getPosition(), eng::Vec2(0, 35));
    EXPECT_EQ(message->getSystemFontName(), "UTM Alter Gothic.ttf");
    EXPECT_EQ(message->getSystemFontSize(), 36);
}

TEST_F(MessagePopupTest, ShowsItsTextsOnceAndTheButtonClosesIt) {
    open([&] { popup->show("No internet connection.", "OK"); });
    ASSERT_TRUE(popup->isShowing());
    EXPECT_EQ(popup->getMessageLabel()->getString(), "No internet connection.");
    EXPECT_EQ(popup->getButtonLabel()->getString(), "OK");
    EXPECT_EQ(screen->getPopups().size(), 1u);

    popup->show("Another", "Again");
    EXPECT_EQ(popup->getMessageLabel()->getString(), "No internet connection.") << "a second show does nothing";
    EXPECT_EQ(screen->getPopups().size(), 1u);

    // On the screen the bound covers x 25..615 and y 349..611, so the first tap is above it and
    // the second only 5 to its left.
    tap({320, 900});
    tap({20, 480});
    EXPECT_TRUE(popup->isShowing()) << "touches outside never close it";

    tapOn(popup->getButton());
    EXPECT_FALSE(popup->isShowing());
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_TRUE(screen->getPopups().empty());
    // The parent and the screen's popup list must both have dropped their references; one left
    // behind would make the count 2.
    EXPECT_EQ(popup->getReferenceCount(), 1u) << "only this test still holds it";
}

TEST_F(MessagePopupTest, LongMessageWrapsAndStaysCentred) {
    open([&] {
        popup->show("A message long enough to need more than one line inside the message popup of the game", "OK");
    });
    NvLabel* message = popup->getMessageLabel();
    EXPECT_GT(message->getStringNumLines(), 1);
    EXPECT_LE(message->getContentSize().width, 450);
    EXPECT_EQ(message->getHorizontalAlignment(), eng::TextHAlignment::CENTER);
    EXPECT_EQ(message->getAnchorPoint(), eng::Vec2::ANCHOR_MIDDLE);
    // A middle anchor at x 0 keeps the text centred however wide the wrapped lines turn out.
    EXPECT_EQ(message->getPositionX(), 0);
}

}  // namespace
