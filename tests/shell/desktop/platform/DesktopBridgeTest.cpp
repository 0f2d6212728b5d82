/*
 * Drives the desktop platform code the way the game does, by sending native codes with fromCpp,
 * and checks the banner, interstitial, video and fan page link that result. The fixture's current
 * screen, game, receives the overlays as children or popups, and what the bridge reports back
 * collects in game->heard as pairs of code and JSON text. Game time moves on when a test steps
 * frames, so a test steps past an opening, closing or countdown before checking its outcome.
 */
#include <gtest/gtest.h>

#include "DesktopBanner.h"
#include "DesktopInterstitial.h"
#include "DesktopVideo.h"
#include "ShellFixture.h"
#include "services/NativeBridge.h"
#include "widgets/NvButton.h"
#include "widgets/NvLabel.h"

namespace {

using DesktopBridgeTest = ShellFixture;

// Counts the banners among the direct children, so a second one added by mistake shows up as 2,
// which bridge.getBanner() could not reveal.
int bannersOn(const eng::Node* screen) {
    int n = 0;
    for (eng::Node* child : screen->getChildren()) n += dynamic_cast<DesktopBanner*>(child) ? 1 : 0;
    return n;
}

TEST_F(DesktopBridgeTest, CodesSentThroughTheBridgeReachTheDesktopSide) {
    // Fatal, because every later check reads this bridge object and would mean nothing if the
    // codes went to another platform.
    ASSERT_EQ(getNativePlatform(), &bridge);
    EXPECT_EQ(getNativeData(3), "") << "the desktop has no device values";

    fromCpp(NativeCode::kShowBanner, "");
    ASSERT_TRUE(bridge.isBannerShown());
    EXPECT_EQ(bridge.getBanner()->getParent(), game);

    fromCpp(NativeCode::kShowInterstitial, "");
    ASSERT_NE(bridge.getInterstitial(), nullptr);
    EXPECT_TRUE(bridge.getInterstitial()->isShowing());

    fromCpp(NativeCode::kPlayVideo, "1001");
    EXPECT_TRUE(bridge.isVideoPlaying());
    EXPECT_TRUE(bridge.getVideo()->isShowing());

    // Three requests give two links. In the second id the space becomes %20, each slash %2F, the
    // question mark %3F and the equals sign %3D, while the dots stay as they are.
    fromCpp(NativeCode::kOpenFanPage, "brickrampart");
    fromCpp(NativeCode::kOpenFanPage, "a b/../x?y=1");
    fromCpp(NativeCode::kOpenFanPage, "");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.facebook.com/brickrampart",
                                                "https://www.facebook.com/a%20b%2F..%2Fx%3Fy%3D1"}))
        << "the id stays one path segment; no id opens nothing";

    fromCpp(-99, "whatever");  // a code with no desktop side changes nothing
    EXPECT_TRUE(bridge.isBannerShown());
}

TEST_F(DesktopBridgeTest, BannerShowAndHideAreIdempotentAndTheBannerFollowsTheScreen) {
    fromCpp(NativeCode::kShowBanner, "");
    fromCpp(NativeCode::kShowBanner, "");
    step();
    EXPECT_EQ(bannersOn(game), 1);
    DesktopBanner* banner = bridge.getBanner();
    EXPECT_EQ(banner->getLocalZOrder(), DesktopBanner::kZ);
    EXPECT_EQ(banner->getBoundingBox(), eng::Rect(0, 0, 640, 100)) << "a strip across the bottom";

    fromCpp(NativeCode::kHideBanner, "");
    fromCpp(NativeCode::kHideBanner, "");
    step();
    EXPECT_FALSE(bridge.isBannerShown());
    EXPECT_EQ(bannersOn(game), 0);

    // Starts from no banner, shows one on the old screen and then changes screens, so the banner
    // found under next has to have moved there or been made anew.
    fromCpp(NativeCode::kShowBanner, "");
    auto* next = RecordingGameScreen::create();
    game->startTransition(next);
    stepSeconds(0.1f);
    EXPECT_EQ(bridge.getBanner()->getParent(), next) << "the banner stays on whichever screen is current";
    EXPECT_EQ(bannersOn(next), 1);
}

TEST_F(DesktopBridgeTest, TheVideoCountsDownInGameTimeThenReportsItsAdIdOnce) {
    fromCpp(NativeCode::kPlayVideo, "1001");
    stepSeconds(0.4f);
    // After 0.4 s of five, 4.6 s are left and the label says 5; after 2.4 s, 2.6 s are left and it
    // says 3. The fraction is not simply cut off.
    EXPECT_EQ(bridge.getVideo()->getCountdown()->getString(), "Your reward in 5 s");
    stepSeconds(2.f);
    EXPECT_EQ(bridge.getVideo()->getCountdown()->getString(), "Your reward in 3 s");

    pressBack();
    tap({20, 20});
    stepSeconds(0.2f);
    ASSERT_TRUE(bridge.isVideoPlaying()) << "neither the back key nor a touch ends a rewarded video";
    EXPECT_TRUE(game->heard.empty());

    // The waits now add up to 0.4 + 2 + 0.2 + 2 = 4.6 s, just short of the end; the next 0.5 s
    // carries the video past five.
    stepSeconds(2.f);
    EXPECT_TRUE(game->heard.empty()) << "nothing before the five seconds are up";
    DesktopVideo* video = bridge.getVideo();
    // Holds a reference across the end of the video, so that isShowing() can still be asked once
    // the bridge no longer counts it as playing.
    eng::RefPtr<DesktopVideo> keep(video);
    stepSeconds(0.5f);
    EXPECT_FALSE(bridge.isVideoPlaying());
    EXPECT_FALSE(video->isShowing());
    ASSERT_EQ(game->heard.size(), 1u);
    EXPECT_EQ(game->heard[0].first, NativeCode::kVideoShown);
    EXPECT_EQ(game->heard[0].second, R"({"ec":0,"id":1001})");

    stepSeconds(1.f);
    EXPECT_EQ(game->heard.size(), 1u) << "reported once";
}

// The refused video reports first, with ec 1 and its own id 8, and leaves the running one alone.
// Video 7 then ends normally with ec 0, so the reports arrive in the opposite order to the
// requests.
TEST_F(DesktopBridgeTest, ASecondVideoWhileOneIsPlayingIsReportedAsNotPlayed) {
    fromCpp(NativeCode::kPlayVideo, "7");
    fromCpp(NativeCode::kPlayVideo, "8");
    stepSeconds(0.2f);
    ASSERT_EQ(game->heard.size(), 1u);
    EXPECT_EQ(game->heard[0].second, R"({"ec":1,"id":8})");
    stepSeconds(DesktopBridge::kVideoSeconds);
    ASSERT_EQ(game->heard.size(), 2u);
    EXPECT_EQ(game->heard[1].second, R"({"ec":0,"id":7})");
}

// An id made of digits, with or without a minus sign, goes into the JSON bare. Other ids are
// quoted, with inner quotes escaped, and so are the empty id, which would otherwise leave no value
// after the colon, and the one of 22 digits.
TEST_F(DesktopBridgeTest, ReportsCarryTheIdAsANumberOrAsEscapedText) {
    EXPECT_EQ(DesktopBridge::videoReport(0, "42"), R"({"ec":0,"id":42})");
    EXPECT_EQ(DesktopBridge::videoReport(0, "-3"), R"({"ec":0,"id":-3})");
    EXPECT_EQ(DesktopBridge::videoReport(0, "ad\"7"), R"({"ec":0,"id":"ad\"7"})");
    EXPECT_EQ(DesktopBridge::videoReport(0, ""), R"({"ec":0,"id":""})");
    EXPECT_EQ(DesktopBridge::videoReport(0, "1234567890123456789012"), R"({"ec":0,"id":"1234567890123456789012"})")
        << "too long for a number";
}

TEST_F(DesktopBridgeTest, TheInterstitialClosesWithItsCloseButtonAndNotWithATouchBesideIt) {
    fromCpp(NativeCode::kShowInterstitial, "");
    stepSeconds(0.4f);
    DesktopInterstitial* ad = bridge.getInterstitial();
    fromCpp(NativeCode::kShowInterstitial, "");
    EXPECT_EQ(bridge.getInterstitial(), ad) << "one at a time";
    EXPECT_EQ(game->getPopups().size(), 1u);
    EXPECT_EQ(ad->getLocalZOrder(), DesktopInterstitial::kZ);

    // This point lies outside the close button; the ad must still be showing after it.
    tap({10, 10});
    stepSeconds(0.2f);
    EXPECT_TRUE(ad->isShowing());
    tapOn(ad->getCloseButton());
    EXPECT_FALSE(ad->isShowing());
    // isShowing() turns false at once on closing, but the popup list is checked only after this
    // wait, which gives the ad time to leave the screen.
    stepSeconds(0.2f);
    EXPECT_TRUE(game->getPopups().empty());

    fromCpp(NativeCode::kShowInterstitial, "");
    EXPECT_NE(bridge.getInterstitial(), ad);
    EXPECT_TRUE(bridge.getInterstitial()->isShowing()) << "a closed one does not stop the next";
    stepSeconds(0.4f);
    pressBack();
    EXPECT_FALSE(bridge.getInterstitial()->isShowing()) << "the back key closes it too";
}

TEST_F(DesktopBridgeTest, OverlayScreenshots) {
    game->setBackground("menu_bg.jpg");
    fromCpp(NativeCode::kShowBanner, "");
    stepSeconds(0.1f);
    ASSERT_TRUE(screenshot("shell_banner"));
    // The strip covers heights 0 to 100, so y = 50 falls inside it and y = 300 well above it, on
    // the menu background.
    eng::Color4B strip = pixel(20, 50), above = pixel(20, 300);
    EXPECT_EQ(strip, eng::Color4B(43, 26, 48, 255)) << "the strip";
    EXPECT_NE(above, strip);

    fromCpp(NativeCode::kShowInterstitial, "");
    stepSeconds(0.5f);
    ASSERT_TRUE(screenshot("shell_interstitial"));
    EXPECT_NE(pixel(320, 480), pixel(20, 300));
    // Closes the ad before the video starts, so that the last picture and pixel show the video's
    // panel without the ad in the way.
    tapOn(bridge.getInterstitial()->getCloseButton());
    stepSeconds(0.3f);

    fromCpp(NativeCode::kPlayVideo, "1001");
    stepSeconds(1.f);
    ASSERT_TRUE(screenshot("shell_video"));
    EXPECT_EQ(pixel(320, 420), eng::Color4B(20, 14, 28, 255)) << "the video's dark panel";
}

}  // namespace
