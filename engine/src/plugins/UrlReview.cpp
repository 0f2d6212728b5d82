/*
 * Asks for a rating by passing a configured address to the opener it was given. The listener hears
 * onRate when the opener accepts it, and onRemindLater when the address is empty, the opener is
 * missing or it refuses.
 */
#include "eng/plugins/UrlReview.h"

#include "eng/base/UserDefault.h"
#include "eng/platform/OpenURL.h"

namespace eng {

std::unique_ptr<ReviewService> createReviewService() {
    return std::make_unique<UrlReview>(UserDefault::getInstance()->getStringForKey(UrlReview::kSettingKey, ""),
                                       [](const std::string& url) { return openURL(url); });
}

UrlReview::UrlReview(std::string url, Opener opener) : _url(std::move(url)), _opener(std::move(opener)) {}

void UrlReview::openRatingPage() {
    bool opened = !_url.empty() && _opener && _opener(_url);
    if (!_listener) return;
    if (opened) {
        _listener->onRate();
    } else {
        _listener->onRemindLater();
    }
}

}  // namespace eng
