// The desktop review service: the store's rating page is an address taken from a setting and opened with the
// desktop's browser. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "eng/plugins/ReviewService.h"

namespace eng {

class UrlReview : public ReviewService {
public:
    // The stored setting that holds the store address.
    static constexpr const char* kSettingKey = "reviewUrl";
    using Opener = std::function<bool(const std::string& url)>;

    // `opener` opens an address (the engine's openURL in the game).
    UrlReview(std::string url, Opener opener);

    void setListener(ReviewListener* listener) override { _listener = listener; }
    void openRatingPage() override;

private:
    std::string _url;
    Opener _opener;
    ReviewListener* _listener = nullptr;
};

}  // namespace eng
