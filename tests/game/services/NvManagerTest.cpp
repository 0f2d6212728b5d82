/*
 * Checks the manager of ads, prompts, leaderboard and dynamic settings against a local development
 * server and a recorded platform shell. Calls on the manager lead to requests, to numbered
 * messages in platform.sent or to the message and prompt callbacks; reports from the shell come
 * back through fromNative and reach the screen as events, one per frame. A test therefore pumps
 * until requests are idle, or runs frames, before it looks at results. Play counts and clicked
 * flags live in UserDefault and are read when a manager is made, so they are set beforehand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "data/Obj.h"
#include "eng/base/FileUtils.h"
#include "eng/base/Log.h"
#include "eng/base/UserDefault.h"
#include "eng/net/HttpClient.h"
#include "eng/plugins/LocalLeaderboard.h"
#include "eng/plugins/UrlReview.h"
#include "net/EventReceiver.h"
#include "net/NvEvent.h"
#include "services/ConfigManager.h"
#include "services/NvManager.h"
#include "ui/MessagePopup.h"
#include "ui/NvScreen.h"
#include "ui/RateLikePopup.h"
#include "widgets/NvLabel.h"

namespace {

using devserver::AdSettings;
using devserver::VideoMode;
using servicestest::sharedServer;

// Hands the shell's video reports to the manager, as the game's screens do, and records the rest.
class Screen : public EventReceiver {
public:
    void processEvent(NvEvent* event) override {
        events.emplace_back(event->type, event->text);
        // Type -4 is the shell's report on a video. Handing it to markVideoAds is the screen's
        // job, so without this step a watched video would bring no gold. nv stays null in tests
        // that just record events.
        if (event->type == -4 && nv) nv->markVideoAds(event->text);
    }
    NvManager* nv = nullptr;
    std::vector<std::pair<int, std::string>> events;
};

class NvManagerTest : public servicestest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The server is shared by the tests, so the settings an earlier one changed are put back
        // first.
        sharedServer().getAdServer().setSettings(AdSettings());
        sharedServer().getDynamicConfig().setSettings(devserver::DynamicSettings());
        hub->setScreen(&screen);
        setCounts(0, false, false);
    }
    void TearDown() override {
        // Answers still under way arrive while the manager exists; it is released after that.
        pumpUntilIdle();
        if (nv) nv->release();
        ServicesTest::TearDown();
    }
    void setCounts(int playTimes, bool rate, bool like) {
        eng::UserDefault* settings = eng::UserDefault::getInstance();
        settings->setIntegerForKey("playTimes", playTimes);
        settings->setBoolForKey("rateClicked", rate);
        settings->setBoolForKey("likeClicked", like);
    }
    // A manager on `url` with a local leaderboard and a review that records what it opens.
    NvManager* make(const std::string& url) {
        // The previous manager goes together with its leaderboard, so a pointer to the old one is
        // no longer good. Messages, prompts and opened addresses stay collected from one manager
        // to the next, and a test clears them where it matters.
        if (nv) nv->release();
        NvManager::Services services;
        leaderboard = new eng::LocalLeaderboard(path("leaderboard.json"), "Ann");
        services.leaderboard.reset(leaderboard);
        services.review = std::make_unique<eng::UrlReview>("https://store.example/brick", [this](const std::string& u) {
            opened.push_back(u);
            return true;
        });
        nv = new NvManager(url, std::move(services));
        // With these two callbacks set, texts and prompts are recorded here; without them the
        // manager opens popups on the current screen, as the popup test at the end shows.
        nv->setOnMessage([this](const std::string& message, const std::string& button) {
            messages.push_back(message + "|" + button);
        });
        nv->setOnPrompt([this](bool rate, std::function<void()> accept) {
            prompts.push_back(rate ? "rate" : "like");
            // Kept instead of called, so a test can choose between accepting and leaving the
            // prompt. It belongs to the latest prompt.
            acceptPrompt = std::move(accept);
        });
        screen.nv = nv;
        return nv;
    }
    NvManager* makeOnServer() {
        make(sharedServer().getBaseUrl());
        // The manager asks the server for availability on its own when it is made; its switches
        // and gold are settled once that answer is in.
        EXPECT_TRUE(pumpUntilIdle());
        return nv;
    }
    bool gotEvent(int type) const {
        for (auto& e : screen.events)
            if (e.first == type) return true;
        return false;
    }

    Screen screen;
    NvManager* nv = nullptr;
    eng::LocalLeaderboard* leaderboard = nullptr;
    std::vector<std::string> messages, prompts, opened;
    std::function<void()> acceptPrompt;
};

TEST_F(NvManagerTest, TheAvailabilityAnswerSetsTheSwitchesAndTheVideoGold) {
    // The first two rows differ in the fourth setting alone, which moves the video gold from 450
    // to 300. The third row turns both kinds of ads off and still brings its own amount, 10.
    struct Case {
        AdSettings settings;
        bool video, banner;
        int gold;
    } cases[] = {
        {{VideoMode::On, true, 450, true, 300}, true, true, 450},
        {{VideoMode::On, true, 450, false, 300}, true, true, 300},
        {{VideoMode::Off, false, 10, true, 300}, false, false, 10},
    };
    for (const Case& c : cases) {
        sharedServer().getAdServer().setSettings(c.settings);
        makeOnServer();
        EXPECT_EQ(nv->isVideoEnable(), c.video);
        EXPECT_EQ(nv->isBannerEnable(), c.banner);
        EXPECT_EQ(nv->getBannerRoom(), c.banner ? NvManager::kBannerHeight : 0.f);
        EXPECT_EQ(nv->getAdsGold(), c.gold);
    }
    // The manager of the last row is still in use, with videos and banners both off.
    platform.sent.clear();
    nv->showBanner();
    nv->showBillboard();
    nv->hideBanner();
    EXPECT_EQ(platform.sent, (std::vector<std::pair<int, std::string>>{{-7, ""}}))
        << "banners off: only hiding reaches the shell";
    nv->showVideoAds();
    EXPECT_EQ(messages, std::vector<std::string>{"No video ads available!|OK"});
    // With videos switched off the player is told at once and the server is not asked.
    EXPECT_EQ(eng::HttpClient::getInstance()->getPendingCount(), 0u);
}

TEST_F(NvManagerTest, WithoutAnAdServerNoBannerShowsAndNoRoomIsKeptForOne) {
    make("");
    // The switch starts on, so banners need more than the switch: without a server address nothing
    // is sent and the layout gets no empty strip.
    ASSERT_TRUE(nv->isBannerEnable()) << "nothing has switched banners off";
    platform.sent.clear();
    nv->showBanner();
    EXPECT_TRUE(platform.sent.empty());
    EXPECT_EQ(nv->getBannerRoom(), 0.f);
}

TEST_F(NvManagerTest, AWatchedVideoEndsInAGoldEventWithTheMarkedGold) {
    AdSettings settings;
    settings.markGold = 250;
    sharedServer().getAdServer().setSettings(settings);
    makeOnServer();
    nv->showBanner();
    nv->showVideoAds();
    // The banner request -6 goes out at once, but -5 with the ad's id waits for the server's
    // answer, so the second message is pumped for.
    ASSERT_TRUE(pumpUntil([&] { return platform.sent.size() == 2; }));
    EXPECT_EQ(platform.sent[0], std::make_pair(-6, std::string()));
    ASSERT_EQ(platform.sent[1].first, -5);
    std::string adId = platform.sent[1].second;
    EXPECT_FALSE(adId.empty());

    // The shell played it and reports from its own thread of control.
    fromNative(-4, R"({"ec":0,"id":)" + adId + "}");
    // The report passes through the hub to Screen, from there to markVideoAds and on to the
    // server. The server's answer to the mark becomes the gold event, whose text is the amount.
    ASSERT_TRUE(pumpUntil([&] { return gotEvent(NvManager::kGoldEvent); }));
    EXPECT_EQ(screen.events.back(), std::make_pair(NvManager::kGoldEvent, std::string("250")));
    EXPECT_TRUE(messages.empty());

    // The same id cannot be marked twice: no second credit.
    screen.events.clear();
    nv->markVideoAds(R"({"ec":0,"id":)" + adId + "}");
    ASSERT_TRUE(pumpUntilIdle());
    // Events are delivered on frames, so a second credit would show up after this one and not
    // before.
    frame();
    EXPECT_FALSE(gotEvent(NvManager::kGoldEvent));
}

TEST_F(NvManagerTest, VideosThatCannotBeHadOrWereNotWatchedSayWhy) {
    struct Case {
        VideoMode mode;
        std::string message;
    } cases[] = {
        {VideoMode::Unavailable, "No video available to watch now|OK"},
        {VideoMode::Fail, "No video ads available!|OK"},
    };
    // The two modes have different texts: a server that has no video just now is told apart from a
    // request that failed.
    for (const Case& c : cases) {
        AdSettings settings;
        settings.video = c.mode;
        sharedServer().getAdServer().setSettings(settings);
        makeOnServer();
        messages.clear();
        nv->showVideoAds();
        ASSERT_TRUE(pumpUntilIdle());
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
    }
    messages.clear();
    platform.sent.clear();
    // Just an "ec" of 0 counts as watched. A report with another code, without the field or that
    // is not JSON at all ends in a message before any request, so none of them can earn gold.
    for (const char* report : {R"({"ec":1,"id":1001})", R"({"id":1001})", "not json"}) {
        nv->markVideoAds(report);
        EXPECT_EQ(eng::HttpClient::getInstance()->getPendingCount(), 0u) << report << ": nothing sent to the server";
    }
    EXPECT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "No video available to watch now|OK");
}

TEST_F(NvManagerTest, WithoutNetworkAdsKeepTheirStartValuesAndVideosReportNone) {
    make(servicestest::kRefusedUrl);
    // The availability request is refused. That is not the same as an answer that switches ads
    // off: the start values stay.
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_TRUE(nv->isVideoEnable());
    EXPECT_TRUE(nv->isBannerEnable());
    EXPECT_EQ(nv->getAdsGold(), NvManager::kDefaultAdsGold);
    nv->showVideoAds();
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(messages, std::vector<std::string>{"No video ads available!|OK"});

    // Without an address the message comes within the call itself, so no pumping is needed here.
    make("");
    messages.clear();
    nv->showVideoAds();
    EXPECT_EQ(messages, std::vector<std::string>{"No video ads available!|OK"}) << "no ad server configured";
}

TEST_F(NvManagerTest, FinishedGamesBringInterstitialsAndPrompts) {
    // Each manager made below loads this kept file, which gives it a fan page until the test
    // removes the entry.
    ASSERT_TRUE(eng::FileUtils::getInstance()->writeStringToFile(R"({"fanpageId":"brickrampart"})",
                                                                 path(NvManager::kDynamicFile)));
    struct Case {
        int playTimes;
        bool rate, like, fanPage;
        bool interstitial;
        std::string prompt;
    } cases[] = {
        {3, false, false, true, true, ""},       {30, false, false, true, true, ""},
        {10, false, false, true, false, "rate"}, {10, true, false, true, false, ""},
        {20, true, true, true, false, ""},       {13, false, false, true, false, "like"},
        {26, false, false, true, false, "like"}, {26, false, false, false, false, ""},
        {26, false, true, true, false, ""},      {7, false, false, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playTimes);
        // onEndgame adds one and stores the count, so it is set one lower. This has to come before
        // make, which reads it.
        setCounts(c.playTimes - 1, c.rate, c.like);
        make("");
        if (!c.fanPage) nv->remove("fanpageId");
        platform.sent.clear();
        prompts.clear();
        nv->onEndgame();
        EXPECT_EQ(nv->getPlayTimes(), c.playTimes);
        EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("playTimes", 0), c.playTimes);
        // Message -8 asks the shell for an interstitial, and it has to be the first one sent.
        EXPECT_EQ(!platform.sent.empty() && platform.sent[0].first == -8, c.interstitial);
        EXPECT_EQ(prompts, c.prompt.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.prompt});
    }
}

TEST_F(NvManagerTest, AcceptedPromptsAreStoredAndActedOnWhileLaterAsksAgain) {
    // Nine games are stored, so the one that ends now is the tenth.
    setCounts(9, false, false);
    make("");
    nv->onEndgame();
    ASSERT_EQ(prompts, std::vector<std::string>{"rate"});
    // "Later": nothing stored, game 20 asks again.
    setCounts(19, false, false);
    make("");
    nv->onEndgame();
    ASSERT_EQ(prompts.size(), 2u);
    // Accepting does two things: it opens the store page and stores the flag that keeps later
    // tenth games from asking.
    acceptPrompt();
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/brick"});
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("rateClicked", false));

    setCounts(12, true, false);
    make("");
    // There is no kept configuration in this test, and without a fan page id game 13 would not ask
    // for a like.
    nv->add("fanpageId", std::string("brickrampart"));
    platform.sent.clear();
    nv->onEndgame();
    ASSERT_EQ(prompts.back(), "like");
    acceptPrompt();
    // Accepting a like sends -10 with the page id to the shell, while a rating is opened through
    // the review service.
    EXPECT_EQ(platform.sent, (std::vector<std::pair<int, std::string>>{{-10, "brickrampart"}}));
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("likeClicked", false));
    make("");
    EXPECT_EQ(nv->getPlayTimes(), 13) << "counts come back from the settings";
}

TEST_F(NvManagerTest, TheLeaderboardScoreIsRestoredOncePerRunAndRaisesTheBest) {
    // The empty key is the default leaderboard, and the player is the Ann that make signs in, so
    // her 500 is the score to be restored.
    ASSERT_TRUE(eng::FileUtils::getInstance()->writeStringToFile(R"({"":[{"player":"Ann","score":500}]})",
                                                                 path("leaderboard.json")));
    make("");
    ConfigManager* config = new ConfigManager("{}", nv);
    std::vector<int> restored;
    // The store set its own callback when it was made. The capture fetches that one before it is
    // replaced and passes the score on to it; otherwise the best would stay at 0.
    nv->setOnScoreRestore([&, chained = nv->getOnScoreRestore()](int score) {
        restored.push_back(score);
        chained(score);
    });
    // Signing out and in again three times gives the manager several chances to restore. The
    // single 500 in the list shows that it does so once.
    for (int i = 0; i < 3; ++i) {
        frame();
        frame();
        leaderboard->signOut();
        frame();
        leaderboard->signIn();
    }
    frame();
    frame();
    EXPECT_EQ(restored, std::vector<int>{500});
    EXPECT_EQ(config->getBest(), 500);
    // Released here, ahead of the manager that the fixture releases afterwards.
    config->release();
}

TEST_F(NvManagerTest, TheDynamicConfigurationIsFetchedOncePerRunAndKept) {
    std::string url = sharedServer().getBaseUrl() + "brkdynamic.json";
    make("");
    // The second call finds the first request still under way and adds none.
    nv->refreshConfig(url);
    nv->refreshConfig(url);
    EXPECT_EQ(eng::HttpClient::getInstance()->getPendingCount(), 1u) << "one fetch in flight";
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_TRUE(nv->isDynamicLoaded());
    EXPECT_EQ(nv->getString("fanpageId", ""), "brickrampart");

    // The server now gives a different page id, so a fetch that should not take place would be
    // seen in the value as well as in the count.
    devserver::DynamicSettings changed;
    changed.fanpageId = "changed";
    sharedServer().getDynamicConfig().setSettings(changed);
    nv->refreshConfig(url);
    EXPECT_EQ(eng::HttpClient::getInstance()->getPendingCount(), 0u) << "a second home visit fetches nothing";
    EXPECT_EQ(nv->getString("fanpageId", ""), "brickrampart");

    // The next run starts from the kept copy, and a failed fetch leaves it in use.
    make("");
    EXPECT_FALSE(nv->isDynamicLoaded());
    EXPECT_EQ(nv->getString("shareLink", ""), "https://example.com/brick-rampart");
    // One address refuses the connection, the other names a file the server does not have. Neither
    // attempt uses up the run's one fetch: the good address still works afterwards.
    for (std::string bad : {std::string(servicestest::kRefusedUrl) + "brkdynamic.json",
                            sharedServer().getBaseUrl() + "no-such-file.json"}) {
        nv->refreshConfig(bad);
        ASSERT_TRUE(pumpUntilIdle());
        EXPECT_FALSE(nv->isDynamicLoaded());
        EXPECT_EQ(nv->getString("fanpageId", ""), "brickrampart");
    }
    nv->refreshConfig(url);
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(nv->getString("fanpageId", ""), "changed");
    // Reading the file directly shows that the new values were kept for the next run and not just
    // held in memory.
    Obj kept;
    kept.loadFrom(NvManager::kDynamicFile, "");
    EXPECT_EQ(kept.getString("fanpageId", ""), "changed");
}

TEST_F(NvManagerTest, TheBridgeWithoutAPlatformDoesNothingAndNoticesBecomeEvents) {
    EXPECT_EQ(getNativeData(3), "data 3");
    // Without a platform, messages to the shell are dropped and queries give an empty string, but
    // notices coming in from it still queue up for the screen.
    setNativePlatform(nullptr);
    fromCpp(-6, "");
    EXPECT_EQ(getNativeData(3), "");
    fromNative(-8, "");
    fromNative(-4, "second");
    frame();
    ASSERT_EQ(screen.events.size(), 1u) << "one notice per frame";
    EXPECT_EQ(screen.events[0].first, -8);
    frame();
    EXPECT_EQ(screen.events[1], std::make_pair(-4, std::string("second")));
}

}  // namespace

namespace {

// The least a screen needs to hold popups; it ignores events, so what getPopups returns comes from
// the manager's own calls.
class PopupScreen : public NvScreen {
public:
    static PopupScreen* create() {
        auto* screen = new PopupScreen();
        screen->init();
        screen->autorelease();
        return screen;
    }
    void processEvent(NvEvent*) override {}
    bool back() override { return true; }
};

using NvManagerPopupTest = servicestest::ServicesTest;

TEST_F(NvManagerPopupTest, MessagesAndPromptsShowTheGamesPopupsOnTheCurrentScreen) {
    PopupScreen* screen = PopupScreen::create();
    this->scene->addChild(screen);
    hub->setScreen(screen);
    // The count has to be in the settings before the manager is made; the game finished below is
    // then the tenth and asks for a rating.
    eng::UserDefault::getInstance()->setIntegerForKey("playTimes", 9);
    eng::UserDefault::getInstance()->setBoolForKey("rateClicked", false);
    // No message or prompt callback is set on this manager, so it falls back to popups on the
    // screen the hub knows.
    NvManager* nv = new NvManager("", {});

    nv->markVideoAds(R"({"ec":2})");
    ASSERT_EQ(screen->getPopups().size(), 1u);
    auto* message = dynamic_cast<MessagePopup*>(screen->getPopups()[0]);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getMessageLabel()->getString(), "No video available to watch now");
    EXPECT_EQ(message->getButtonLabel()->getString(), "OK");

    nv->onEndgame();
    // The message popup is still open, and the prompt is added after it instead of replacing it.
    ASSERT_EQ(screen->getPopups().size(), 2u);
    EXPECT_NE(dynamic_cast<RateLikePopup*>(screen->getPopups()[1]), nullptr);
    nv->release();
    hub->setScreen(nullptr);
}

}  // namespace

namespace {

// A finished game's score goes to the server's leaderboard with its record; a refusal is logged with its reason.
TEST_F(NvManagerTest, AScoreGoesToTheLeaderboardWithItsRecordAndARefusalIsLoggedWithItsReason) {
    std::vector<std::string> warnings;
    // The sink refers to the local list, so the previous one is put back before the list goes out
    // of scope.
    eng::log::Sink previous = eng::log::setSink([&](const std::string& m) { warnings.push_back(m); });
    // The ampersand separates fields in a form, so an unescaped name would break the request
    // apart.
    eng::UserDefault::getInstance()->setStringForKey("playerName", "Ann & Bob");
    makeOnServer();
    // Bytes that need every base64url character position: the server reads the whole form before it refuses.
    nv->submitRecord(1234, std::string("BRKR\x01\xfb\xff\x00?>", 10));
    ASSERT_TRUE(pumpUntil([&] { return !warnings.empty(); }));
    eng::log::setSink(previous);
    EXPECT_NE(warnings[0].find("refused the game's score"), std::string::npos) << warnings[0];
    // The reason comes from the server's answer, so the log has to carry its text beyond the mere
    // fact of the refusal.
    EXPECT_NE(warnings[0].find("no verifier"), std::string::npos) << warnings[0];
}

}  // namespace
