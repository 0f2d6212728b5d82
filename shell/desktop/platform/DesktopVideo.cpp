/*
 * Builds a dark panel with a title and a countdown line. It keeps no time itself: its owner passes
 * the remaining seconds to setSecondsLeft() and hides it at the end.
 */
#include "DesktopVideo.h"

#include <cmath>

#include "data/entry.h"
#include "eng/scene/LayerColor.h"
#include "ui/MessagePopup.h"
#include "widgets/NvLabel.h"

namespace {

constexpr float kWidth = 600, kHeight = 400;
constexpr int kCloudOpacity = 230;

}  // namespace

DesktopVideo* DesktopVideo::create() {
    auto* popup = new DesktopVideo();
    popup->init();
    popup->autorelease();
    return popup;
}

bool DesktopVideo::init() {
    if (!NvPopup::init()) return false;
    // Back and dismiss are both switched off, so the panel stays until its owner calls hide().
    setCanBack(false);
    setCanDismiss(false);
    setFixedOrder(kZ);
    setCloudOpacity(kCloudOpacity);
    eng::Size size = entry::scalef(kWidth, kHeight);
    auto* screen = eng::LayerColor::create(eng::Color4B(20, 14, 28, 255), size.width, size.height);
    // The layer must use its anchor for positioning, or the middle anchor set next would not
    // centre it.
    screen->setIgnoreAnchorPointForPosition(false);
    screen->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    setBackground(screen);
    addLabel("Rewarded video", MessagePopup::kFont, entry::scalef(44), eng::Vec2(0, entry::scalef(110)), 0xFFD24A,
             eng::Vec2::ANCHOR_MIDDLE);
    // Starts empty, so setSecondsLeft() should run before the panel is shown.
    _countdown = addLabel("", MessagePopup::kFont, entry::scalef(36), eng::Vec2(0, -entry::scalef(40)), 0xFFFFFF,
                          eng::Vec2::ANCHOR_MIDDLE);
    return true;
}

void DesktopVideo::setSecondsLeft(float seconds) {
    // 4.2 shows as 5, and 0 appears only once no time is left. A negative remainder is raised to 0
    // first.
    int whole = static_cast<int>(std::ceil(std::max(0.f, seconds)));
    _countdown->setString("Your reward in " + std::to_string(whole) + " s");
}
