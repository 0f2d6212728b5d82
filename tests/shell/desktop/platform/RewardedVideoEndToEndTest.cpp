/*
 * Follows one rewarded video from the request to the payout against the shared dev server. Two
 * kinds of waiting alternate: pumpUntil runs frames until a network answer has arrived, while
 * stepSeconds moves game time through the video. The events recorded by the game screen show the
 * order: the video's result first, the gold last.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "DesktopVideo.h"
#include "PumpUntil.h"
#include "SharedDevServer.h"
#include "ShellFixture.h"
#include "eng/base/UserDefault.h"
#include "eng/net/HttpClient.h"
#include "services/ConfigManager.h"
#include "services/NvManager.h"
#include "ui/MessagePopup.h"
#include "widgets/NvLabel.h"

namespace {

class RewardedVideoEndToEndTest : public ShellFixture {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "brk-no-such-driver", 1);
        ShellFixture::SetUp();
        devserver::AdSettings ads;
        ads.gold = 450;
        ads.markGold = 450;
        server().getAdServer().setSettings(ads);
        eng::UserDefault::getInstance()->setStringForKey(NvManager::kAdServerKey, server().getBaseUrl());
        // Otherwise the screen would only record the events and GameScreen's own handler would not
        // run.
        game->passOn = true;
    }
    // Network waits: frames without game time.
    bool pumpUntil(const std::function<bool()>& done) {
        // With a zero time step, a slow answer cannot use up any of the video's countdown.
        return brktest::pumpUntil(done, [this] { step(1, 0.f); });
    }
    // Searches everything recorded so far, so once true it stays true and cannot reveal a repeated
    // event.
    bool heard(int type) const {
        for (const auto& event : game->heard)
            if (event.first == type) return true;
        return false;
    }

    static devserver::HttpDevServer& server() { return brktest::sharedDevServer(); }
};

TEST_F(RewardedVideoEndToEndTest, TheScreenReceivesTheVideoGoldThroughTheServerAndTheVideoOverlay) {
    NvManager* nv = NvManager::getInstance();
    ASSERT_TRUE(pumpUntil([] { return eng::HttpClient::getInstance()->getPendingCount() == 0; }));
    ASSERT_EQ(nv->getAdsGold(), 450) << "the availability answer came from the server";
    // The payout is checked as a difference, since the set-up gives the player no fixed amount of
    // gold.
    const int goldBefore = ConfigManager::getInstance()->getGold();

    nv->showVideoAds();
    ASSERT_TRUE(pumpUntil([&] { return bridge.isVideoPlaying(); })) << "the server's ad id reached the shell";

    // Stops 0.9 s before the end, which still reads as 1 s; the next 1.2 s pass the end by 0.3 s.
    stepSeconds(DesktopBridge::kVideoSeconds - 0.9f);
    EXPECT_EQ(bridge.getVideo()->getCountdown()->getString(), "Your reward in 1 s");
    EXPECT_FALSE(heard(NativeCode::kVideoShown));
    stepSeconds(1.2f);
    ASSERT_TRUE(heard(NativeCode::kVideoShown));
    EXPECT_NE(game->heard.front().second.find(R"("ec":0)"), std::string::npos) << game->heard.front().second;

    ASSERT_TRUE(pumpUntil([&] { return heard(NvManager::kGoldEvent); })) << "the server marked the video";
    EXPECT_EQ(game->heard.back(), std::make_pair(NvManager::kGoldEvent, std::string("450")));
    EXPECT_EQ(ConfigManager::getInstance()->getGold(), goldBefore + 450);
    MessagePopup* popup = nullptr;
    for (NvPopup* open : game->getPopups())
        if (auto* message = dynamic_cast<MessagePopup*>(open)) popup = message;
    ASSERT_NE(popup, nullptr) << "the player is told about the gold";
    EXPECT_NE(popup->getMessageLabel()->getString().find("450"), std::string::npos)
        << popup->getMessageLabel()->getString();

    // Leaves time for a second payout to show up, which would make the difference 900.
    stepSeconds(1.f);
    EXPECT_EQ(ConfigManager::getInstance()->getGold(), goldBefore + 450) << "credited once";
}

}  // namespace
