/*
 * Checks the prompt that asks the player either to rate or to like the game; one flag picks the
 * texts and the pictures, five stars or a single hand. Only the accept button carries an action,
 * which the fixture counts, and the other button just closes the prompt. The last test shows both
 * kinds in two languages, since the length of the text decides whether it runs into the pictures.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DialogFixture.h"
#include "data/entry.h"
#include "ui/RateLikePopup.h"
#include "widgets/NvButton.h"
#include "widgets/NvLabel.h"
#include "widgets/NvSprite.h"

namespace {

class RateLikePopupTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        popup = RateLikePopup::create();
    }
    std::vector<float> pictureXs() const {
        std::vector<float> xs;
        for (NvSprite* picture : popup->getPictures()) xs.push_back(picture->getPositionX());
        return xs;
    }
    eng::RefPtr<RateLikePopup> popup;
    int accepted = 0;
};

TEST_F(RateLikePopupTest, RatePromptShowsFiveStarsCentredUnderTheRaisedMessage) {
    open([&] { popup->show(true, [this] { ++accepted; }); });
    NvLabel* message = popup->getMessageLabel();
    EXPECT_EQ(message->getPosition(), eng::Vec2(0, 28 + 40));
    EXPECT_EQ(message->getString(), entry::getString(2));
    // Comparing with the text table alone would also pass if the table held the wrong text, so a
    // word of the message is checked too.
    EXPECT_NE(message->getString().find("Rate"), std::string::npos) << message->getString();
    // The stars are 60 apart and centred on 0. At 58 wide they leave a gap of 2, and they sit 70
    // below the message, at y -2.
    EXPECT_EQ(pictureXs(), (std::vector<float>{-120, -60, 0, 60, 120}));
    for (NvSprite* star : popup->getPictures()) {
        EXPECT_EQ(star->getPositionY(), 68 - 70);
        EXPECT_EQ(star->getContentSize(), eng::Size(58, 58)) << "rate_star.png";
    }
    EXPECT_EQ(popup->getAcceptLabel()->getString(), "Rate now");
    EXPECT_EQ(popup->getCancelLabel()->getString(), "Later");

    tapOn(popup->getAcceptButton());
    EXPECT_EQ(accepted, 1);
    EXPECT_FALSE(popup->isShowing());
}

TEST_F(RateLikePopupTest, LikePromptShowsOneHandAndLaterRunsNothing) {
    open([&] { popup->show(false, [this] { ++accepted; }); });
    EXPECT_EQ(popup->getMessageLabel()->getString(), entry::getString(3));
    EXPECT_NE(popup->getMessageLabel()->getString().find("Like"), std::string::npos);
    EXPECT_EQ(pictureXs(), (std::vector<float>{0}));
    EXPECT_EQ(popup->getPictures()[0]->getContentSize(), eng::Size(76, 76)) << "like_hand.png";
    EXPECT_EQ(popup->getAcceptLabel()->getString(), "Like now");

    // The rate kind would bring five pictures, so a count of 1 shows that the open prompt was not
    // rebuilt.
    popup->show(true, nullptr);
    EXPECT_EQ(popup->getPictures().size(), 1u) << "a second show does nothing";

    tapOn(popup->getCancelButton());
    EXPECT_EQ(accepted, 0);
    EXPECT_FALSE(popup->isShowing());
}

TEST_F(RateLikePopupTest, PicturesClearTheMessageInEveryLanguage) {
    for (int language = 0; language < 2; ++language) {
        // Loaded before the prompts are created, so that they take their texts from this language.
        manager.loadLanguage(language);
        for (bool rate : {true, false}) {
            // Each combination gets its own prompt, as a second show on an open one is ignored.
            eng::RefPtr<RateLikePopup> prompt(RateLikePopup::create());
            open([&] { prompt->show(rate, nullptr); });
            const eng::Rect text = prompt->getMessageLabel()->getBoundingBox();
            for (NvSprite* picture : prompt->getPictures())
                EXPECT_FALSE(text.intersectsRect(picture->getBoundingBox()))
                    << manager.getLanguageName() << ": " << prompt->getMessageLabel()->getString();
            prompt->hide();
            // Lets the hide effect finish, so the old prompt is gone before the next one opens.
            stepSeconds(0.2f);
        }
    }
    // Puts the first language back in case the loaded texts outlive this test.
    manager.loadLanguage(0);
}

}  // namespace
