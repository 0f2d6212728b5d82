/*
 * Turns the game's numeric requests into overlays on the current screen or an opened fan page.
 * install() makes the bridge the native platform and schedules update(), which counts the video
 * down and moves a shown banner to the current screen. Requests arrive through fromCpp(), and a
 * video's outcome goes back through fromNative(). The overlays are held in RefPtrs, so they
 * outlive removal from a screen.
 */
#include "DesktopBridge.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "DesktopBanner.h"
#include "DesktopInterstitial.h"
#include "DesktopVideo.h"
#include "data/Obj.h"
#include "data/entry.h"
#include "eng/base/Director.h"
#include "eng/base/Scheduler.h"
#include "ui/NvScreen.h"

namespace {

// Decimal digits with an optional minus, short enough for a 64-bit number.
bool isDecimal(const std::string& text) {
    // The minus is left out of the digit count, so "-" alone fails, and 18 digits stay the limit
    // with or without a sign.
    size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == start || text.size() - start > 18) return false;
    for (size_t i = start; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

}  // namespace

DesktopBridge::DesktopBridge(Opener opener, std::string fanPageBase)
    : _opener(std::move(opener)), _fanPageBase(std::move(fanPageBase)) {
    // The encoded id is appended directly, so a non-empty base must end in a slash.
    if (!_fanPageBase.empty() && _fanPageBase.back() != '/') _fanPageBase += '/';
}

// A bridge that was never installed has nothing to undo. A platform set after this one is left in
// place, but the update must go, since its lambda holds this pointer.
DesktopBridge::~DesktopBridge() {
    if (!_installed) return;
    if (getNativePlatform() == this) setNativePlatform(nullptr);
    eng::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    if (_banner) _banner->removeFromParent();
}

void DesktopBridge::install() {
    _installed = true;
    setNativePlatform(this);
    eng::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false, [this](float dt) { update(dt); });
}

void DesktopBridge::fromCpp(int code, const std::string& text) {
    switch (code) {
        case NativeCode::kPlayVideo:
            playVideo(text);
            break;
        case NativeCode::kShowBanner:
            showBanner();
            break;
        case NativeCode::kHideBanner:
            hideBanner();
            break;
        case NativeCode::kShowInterstitial:
            showInterstitial();
            break;
        case NativeCode::kOpenFanPage:
            if (!text.empty() && _opener) _opener(fanPageAddress(text));
            break;
        default:
            break;  // the account client's codes have no desktop side
    }
}

// _bannerShown is set only in showBanner(), which also makes the banner, so placeBanner() can use
// it unchecked. The video ends on the first frame that brings the time to zero or below, and its
// label is not updated again.
void DesktopBridge::update(float dt) {
    if (_bannerShown) placeBanner(NvScreen::getCurrent());
    if (!_videoPlaying) return;
    _videoLeft -= dt;
    if (_videoLeft <= 0) {
        finishVideo();
        return;
    }
    _video->setSecondsLeft(_videoLeft);
}

std::string DesktopBridge::videoReport(int ec, const std::string& adId) {
    Obj report(Obj::Map);
    report.add("ec", ec);
    // "42" is reported as the number 42, while "ad-42" or a run of 19 digits stays text.
    if (isDecimal(adId)) {
        report.add("id", std::strtoll(adId.c_str(), nullptr, 10));
    } else {
        report.add("id", adId);
    }
    return report.toString();
}

std::string DesktopBridge::fanPageAddress(const std::string& id) const {
    // Encoded so that the id stays one path segment of the fan page site.
    std::string segment;
    for (unsigned char c : id) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            segment += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminator. An id of "a/b" gives
            // "a%2Fb".
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            segment += hex;
        }
    }
    return _fanPageBase + segment;
}

void DesktopBridge::showBanner() {
    _bannerShown = true;
    if (!_banner) _banner = DesktopBanner::create();
    _banner->setVisible(true);
    placeBanner(NvScreen::getCurrent());
}

void DesktopBridge::hideBanner() {
    _bannerShown = false;
    // Only detached: _banner keeps its reference, and the next showBanner() reuses the same node.
    if (_banner) _banner->removeFromParent();
}

// Does nothing while the banner already sits on this screen, so calling it each frame is cheap.
// With no current screen the banner waits for a later update(). The width is set again on a move
// because the screen size may have changed since.
void DesktopBridge::placeBanner(NvScreen* screen) {
    if (!screen || _banner->getParent() == screen) return;
    _banner->removeFromParent();
    _banner->setWidth(entry::_screenSize.width);
    _banner->setPosition(eng::Vec2::ZERO);
    screen->addChild(_banner, DesktopBanner::kZ);
}

void DesktopBridge::showInterstitial() {
    // A request made while an interstitial is still in use is dropped. Otherwise the new one
    // replaces the old reference.
    if (_interstitial && _interstitial->isInUse()) return;
    _interstitial = DesktopInterstitial::create();
    _interstitial->show();
}

void DesktopBridge::playVideo(const std::string& adId) {
    // One video at a time, as on a phone: a second request is reported as not played.
    if (_videoPlaying) {
        fromNative(NativeCode::kVideoShown, videoReport(1, adId));
        return;
    }
    _videoPlaying = true;
    _videoId = adId;
    _videoLeft = kVideoSeconds;
    _video = DesktopVideo::create();
    // Fills the label before the panel appears, as update() next writes it only on a later frame.
    _video->setSecondsLeft(_videoLeft);
    _video->show();
}

void DesktopBridge::finishVideo() {
    // Cleared before the report, so a handler that asks for another video from within it starts
    // one instead of getting ec 1.
    _videoPlaying = false;
    _video->hide();
    _video = nullptr;
    fromNative(NativeCode::kVideoShown, videoReport(0, _videoId));
}
