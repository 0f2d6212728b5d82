#include "ui/RateLikePopup.h"

#include "data/entry.h"
#include "widgets/NvLabel.h"
#include "widgets/NvSprite.h"

namespace {

constexpr float kMessageRaise = 40;
constexpr float kPictureSpacing = 60;
constexpr float kPictureDrop = 70;
constexpr int kRateText = 2, kLikeText = 3;
constexpr int kStars = 5;

}  // namespace

RateLikePopup* RateLikePopup::create() {
    auto* popup = new RateLikePopup();
    return eng::created(popup, popup->init());
}

void RateLikePopup::show(bool rate, Action accept) {
    // While the prompt is up, another pass would lift the label again and append a second row.
    if (isShowing()) return;
    NvLabel* message = getMessageLabel();
    message->setPositionY(message->getPositionY() + entry::scalef(kMessageRaise));

    int count = rate ? kStars : 1;
    float spacing = entry::scalef(kPictureSpacing);
    eng::Vec2 row(message->getPositionX(), message->getPositionY() - entry::scalef(kPictureDrop));
    for (int i = 0; i < count; ++i) {
        // Centres the row: five stars sit at -2, -1, 0, 1 and 2 spacings, one hand at 0.
        float x = (i - count / 2.f + 0.5f) * spacing;
        _pictures.push_back(
            addSprite(rate ? "rate_star.png" : "like_hand.png", row + eng::Vec2(x, 0), eng::Vec2::ANCHOR_MIDDLE));
    }
    ConfirmPopup::show(entry::getString(rate ? kRateText : kLikeText), std::move(accept),
                       rate ? "Rate now" : "Like now", nullptr, "Later");
}
