/*
 * Checks a two-button question popup: its layout, the action behind each button, and which inputs
 * may close it. The fixture makes a new popup for each test, and a helper shows it with two
 * counting callbacks, so the counters tell which action ran. Layout values are relative to the
 * popup's origin, which is the centre of its background.
 */
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "ui/ConfirmPopup.h"
#include "widgets/NvButton.h"
#include "widgets/NvLabel.h"

namespace {

class ConfirmPopupTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        popup = ConfirmPopup::create();
    }
    void ask() {
        open([&] {
            popup->show(
                "Quit the game?", [this] { ++accepted; }, "Yes", [this] { ++cancelled; }, "No");
        });
    }
    eng::RefPtr<ConfirmPopup> popup;
    int accepted = 0, cancelled = 0;
};

TEST_F(ConfirmPopupTest, ButtonsSitInTheBottomCornersOfTheBackground) {
    ask();
    EXPECT_EQ(popup->getBound(), eng::Rect(-290, -155, 580, 310));
    const eng::Vec2 corner(-290, -155);
    eng::Rect accept = popup->getAcceptButton()->getBoundingBox();
    eng::Rect cancel = popup->getCancelButton()->getBoundingBox();
    // The accept button's lower right corner is at (262, -133), 28 in from the right edge at 290.
    // The cancel button's lower left corner is at (-268, -133), 22 in from the left edge, so the
    // side margins differ.
    EXPECT_EQ(eng::Vec2(accept.getMaxX(), accept.getMinY()), corner + eng::Vec2(552, 22));
    EXPECT_EQ(eng::Vec2(cancel.getMinX(), cancel.getMinY()), corner + eng::Vec2(22, 22));
    EXPECT_EQ(accept.size, eng::Size(240, 76));
    EXPECT_EQ(popup->getMessageLabel()->getPosition(), eng::Vec2(0, 28));
    EXPECT_EQ(popup->getAcceptLabel()->getString(), "Yes");
    EXPECT_EQ(popup->getCancelLabel()->getString(), "No");
    EXPECT_EQ(popup->getAcceptLabel()->getSystemFontSize(), 34);
}

TEST_F(ConfirmPopupTest, EachButtonRunsItsOwnActionThenHides) {
    ask();
    tapOn(popup->getAcceptButton());
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(popup->isShowing());
    EXPECT_EQ(popup->getParent(), nullptr);

    // The counters carry over to the second popup, so accepted must stay at 1 while cancelled goes
    // from 0 to 1.
    popup = ConfirmPopup::create();
    ask();
    tapOn(popup->getCancelButton());
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(popup->isShowing());
}

TEST_F(ConfirmPopupTest, EmptyActionsAreSkippedAndThePopupStillHides) {
    open([&] { popup->show("Sure?", nullptr, "Yes", nullptr, "No"); });
    tapOn(popup->getAcceptButton());
    EXPECT_FALSE(popup->isShowing());
}

TEST_F(ConfirmPopupTest, BackKeyClosesWithoutEitherActionUnlessTurnedOff) {
    ask();
    popup->setCanBack(false);
    pressBack();
    EXPECT_TRUE(popup->isShowing());
    EXPECT_EQ(screen->backCalls, 0) << "the open popup takes the key";

    popup->setCanBack(true);
    pressBack();
    // Gives an action that is wrongly run late, during or after the hide effect, time to reach the
    // counters.
    stepSeconds(0.2f);
    EXPECT_FALSE(popup->isShowing());
    EXPECT_EQ(accepted + cancelled, 0);
}

TEST_F(ConfirmPopupTest, TouchesOutsideNeverCloseIt) {
    ask();
    // Centred on the 640 x 960 screen, the bound covers x 30..610 and y 325..635, so these taps
    // land below it and 20 to its right.
    tap({320, 40});
    tap({630, 480});
    stepSeconds(0.2f);
    EXPECT_TRUE(popup->isShowing());
    EXPECT_EQ(accepted + cancelled, 0);
}

}  // namespace
