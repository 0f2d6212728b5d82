// The desktop stand-in for a rewarded video: a dark panel over the game showing the seconds left. It cannot be
// closed by the player; the bridge counts the time down and hides it when the video has played. Made, shown
// once, released once hidden. Main thread only.
#pragma once

#include "ui/NvPopup.h"

class NvLabel;

class DesktopVideo : public NvPopup {
public:
    static constexpr int kZ = 2001;

    static DesktopVideo* create();
    // Shows the whole seconds still to play, rounded up.
    void setSecondsLeft(float seconds);

    NvLabel* getCountdown() const { return _countdown; }

protected:
    DesktopVideo() = default;
    bool init() override;

private:
    // Children.
    NvLabel* _countdown = nullptr;
};
