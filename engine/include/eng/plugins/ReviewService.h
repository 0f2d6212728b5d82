// The app-review service: opens the store's rating page and reports what the player did. Replies reach a
// listener on the main thread, possibly from inside the call. Main thread only.
#pragma once

#include <memory>

namespace eng {

class ReviewListener {
public:
    virtual ~ReviewListener() = default;
    virtual void onRate() = 0;
    virtual void onDeclineToRate() = 0;
    virtual void onRemindLater() = 0;
    virtual void onDisplayAlert() = 0;
};

class ReviewService {
public:
    virtual ~ReviewService() = default;

    // Not owned; null stops the reports.
    virtual void setListener(ReviewListener* listener) = 0;
    // Opens the rating page: onRate once it opened, onRemindLater when it could not (ask again later).
    virtual void openRatingPage() = 0;
};

// The platform's review service: on the desktop the store address from the settings, opened in the browser.
std::unique_ptr<ReviewService> createReviewService();

}  // namespace eng
