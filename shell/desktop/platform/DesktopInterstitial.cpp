/*
 * Builds the advert panel on NvPopup: background, two labels and a close button, all placed by
 * offsets in scaled design units. create() returns it autoreleased, and the caller shows it.
 */
#include "DesktopInterstitial.h"

#include "data/entry.h"
#include "ui/MessagePopup.h"
#include "widgets/NvButton.h"
#include "widgets/NvLabel.h"

namespace {

constexpr float kWidth = 600, kHeight = 760;
constexpr int kCloudOpacity = 200;

}  // namespace

DesktopInterstitial* DesktopInterstitial::create() {
    auto* popup = new DesktopInterstitial();
    popup->init();
    popup->autorelease();
    return popup;
}

bool DesktopInterstitial::init() {
    if (!NvPopup::init()) return false;
    // Only dismissing is switched off. The back setting stays as NvPopup made it, unlike in
    // DesktopVideo.
    setCanDismiss(false);
    setFixedOrder(kZ);
    setCloudOpacity(kCloudOpacity);
    setBackground("popup_bg.png", entry::scalef(kWidth, kHeight));
    _title = addLabel("Advertisement", MessagePopup::kFont, entry::scalef(48), eng::Vec2(0, entry::scalef(250)),
                      0xFFD24A, eng::Vec2::ANCHOR_MIDDLE);
    addLabel("Brick Rampart\nmore castles to defend", MessagePopup::kFont, entry::scalef(36), eng::Vec2::ZERO, 0xFFFFFF,
             eng::Vec2::ANCHOR_MIDDLE)
        ->setAlignment(eng::TextHAlignment::CENTER);
    // 40 units in from the panel's right and top edges: 600 / 2 - 40 = 260 across and 760 / 2 - 40
    // = 340 up.
    _close = addCloseButton("close.png", eng::Vec2(entry::scalef(kWidth / 2 - 40), entry::scalef(kHeight / 2 - 40)));
    return true;
}
