// The note a screen shows when a share has been written: a hint near the top of the screen saying where the
// screenshot went (or why the share failed), hidden again after kSeconds. One per screen, reused.
// Main thread only.
#pragma once

#include <string>

#include "ui/Hint.h"

class NvScreen;

class ShareToast : public Hint {
public:
    static constexpr float kSeconds = 3.f;
    static constexpr int kZ = 1210;
    static constexpr const char* kName = "share-toast";
    // Design units from the top of the screen.
    static constexpr float kTopMargin = 120.f;

    // The toast of `screen` (made on first use), showing `text`; null without a screen.
    static ShareToast* showOn(NvScreen* screen, const std::string& text);

protected:
    ShareToast() = default;
};
