// The desktop stand-in for the shell's interstitial ad: a panel over the whole game with an advert and a close
// button; the back key also closes it, a touch beside it does not. Made, shown once, released once hidden.
// Main thread only.
#pragma once

#include "ui/NvPopup.h"

class NvButton;
class NvLabel;

class DesktopInterstitial : public NvPopup {
public:
    // Above the game's own popups and the banner.
    static constexpr int kZ = 2000;

    static DesktopInterstitial* create();

    NvButton* getCloseButton() const { return _close; }
    NvLabel* getTitle() const { return _title; }

protected:
    DesktopInterstitial() = default;
    bool init() override;

private:
    // Children.
    NvButton* _close = nullptr;
    NvLabel* _title = nullptr;
};
