// The rate-the-app or like-our-page prompt: a confirm popup whose message sits higher, over a row of five
// stars or one hand, with "Later" as a cancel that runs nothing. Main thread only.
#pragma once

#include <vector>

#include "ui/ConfirmPopup.h"

class NvSprite;

class RateLikePopup : public ConfirmPopup {
public:
    static RateLikePopup* create();
    // `rate` picks the rate prompt (client text 2), otherwise the like prompt (client text 3); nothing while
    // already showing.
    void show(bool rate, Action accept);
    using ConfirmPopup::show;

    const std::vector<NvSprite*>& getPictures() const { return _pictures; }

protected:
    RateLikePopup() = default;

private:
    std::vector<NvSprite*> _pictures;  // children
};
