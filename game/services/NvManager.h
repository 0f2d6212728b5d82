// The platform services: the game's ad server (video and banner switches, video gold, handing out and marking
// rewarded videos), the shell's ad views through the native bridge, the leaderboard, share and review plug-ins,
// the count of finished games that brings interstitials and rate/like prompts, and the dynamic configuration
// (this value's content) fetched once per run and kept in "brkdynamic.json". Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/Obj.h"
#include "eng/plugins/LeaderboardService.h"
#include "eng/plugins/ReviewService.h"
#include "eng/plugins/ShareService.h"

namespace eng {
class HttpClient;
class HttpRequest;
class HttpResponse;
}  // namespace eng

class NvManager : public Obj, public eng::LeaderboardListener, public eng::ReviewListener, public eng::ShareListener {
public:
    static constexpr const char* kDynamicFile = "brkdynamic.json";
    // The stored setting that holds the ad server's base URL.
    static constexpr const char* kAdServerKey = "adServerUrl";
    static constexpr const char* kPlatform = "2";
    static constexpr int kDefaultAdsGold = 300;
    // The event that credits gold; its text is the amount.
    static constexpr int kGoldEvent = -1000;
    // The strip the shell's banner takes along the bottom of the screen, in design units.
    static constexpr float kBannerHeight = 100.f;

    struct Services {
        std::unique_ptr<eng::LeaderboardService> leaderboard;
        std::unique_ptr<eng::ShareService> share;
        std::unique_ptr<eng::ReviewService> review;
    };
    // What the player sees: a message with one button, and the rate (or like) prompt whose accept runs `accept`.
    // By default the game's MessagePopup and RateLikePopup on the current screen.
    using MessageHook = std::function<void(const std::string& message, const std::string& button)>;
    using PromptHook = std::function<void(bool rate, std::function<void()> accept)>;

    // Created on first use with the platform's plug-ins and the stored ad server address.
    static NvManager* getInstance();

    // The ad server address kept in the stored settings.
    static std::string storedAdServer();

    // Signs in, then starts a run (below).
    NvManager(std::string adServerUrl, Services services);
    ~NvManager() override;

    // What one run of the game starts from: the answers still awaited are dropped, the per-run flags and the ad
    // switches take their start values, the ad server is asked what is on, and the stored counts and the kept
    // dynamic configuration are read. An empty `adServerUrl` sends nothing (as with no network).
    void startRun(std::string adServerUrl);

    void setLeaderBoard(const std::string& name) { _leaderBoard = name; }
    const std::string& getLeaderBoard() const { return _leaderBoard; }
    void showLeaderboard();
    void submitScore(int score);
    // Sends a finished game's score with its record (BRKRecord's bytes) to the development server's leaderboard,
    // which keeps it only when the record proves it; the answer is logged. Nothing without an ad server.
    void submitRecord(int score, const std::string& record);
    void setOnScoreRestore(std::function<void(int)> callback) { _onScoreRestore = std::move(callback); }
    const std::function<void(int)>& getOnScoreRestore() const { return _onScoreRestore; }

    // Banners need an ad server: without one (offline) none is shown.
    void showBanner();
    void hideBanner();
    // The room a banner shown now takes at the bottom of the screen, in design units: 0 when none can show.
    float getBannerRoom() const;
    // An interstitial.
    void showBillboard();
    void showVideoAds();
    // The shell's report of a shown video: {"ec": 0 when played, "id": the ad id}.
    void markVideoAds(const std::string& json);
    int getAdsGold() const { return _adsGold; }
    bool isVideoEnable() const { return _videoEnable; }
    bool isBannerEnable() const { return _bannerEnable; }

    // Platform 1 is Twitter, 2 Facebook.
    void share(const std::string& title, const std::string& text, const std::string& link, const std::string& image,
               int platform);
    void onEndgame();
    int getPlayTimes() const { return _playTimes; }
    void refreshConfig(const std::string& url);
    bool isDynamicLoaded() const { return _dynamicLoaded; }

    // The plug-ins, for the platform shell to attach its views to; null when absent.
    eng::LeaderboardService* getLeaderboardService() const { return _services.leaderboard.get(); }
    eng::ShareService* getShareService() const { return _services.share.get(); }

    void setOnMessage(MessageHook hook) { _onMessage = std::move(hook); }
    void setOnPrompt(PromptHook hook) { _onPrompt = std::move(hook); }

    // Plug-in listeners.
    void onRate() override;
    void onDeclineToRate() override;
    void onRemindLater() override {}
    void onDisplayAlert() override {}
    void onConnectionStatusChanged(eng::LeaderboardListener::Status status) override;
    void onMyScore(const std::string& board, int timeSpan, int collection, long long score) override;
    void onShareState(eng::ShareListener::State state, const std::string& message) override {}

    // HTTP answers: the ad server's (by tag) and the dynamic configuration's.
    void onResponse(eng::HttpClient* client, eng::HttpResponse* response);
    void onRequestCompleted(eng::HttpClient* client, eng::HttpResponse* response);

private:
    void cancelPending();
    void sendAdRequest(const std::string& tag, const std::string& path, const std::string& body);
    void send(eng::HttpRequest* request);
    void forget(eng::HttpRequest* request);
    void showMessage(const std::string& message);
    void setRateClicked();
    void setLikeClicked();

    std::string _adServerUrl;
    Services _services;
    std::vector<eng::HttpRequest*> _pending;
    eng::HttpRequest* _configRequest = nullptr;
    bool _dynamicLoaded = false;
    int _playTimes = 0;
    bool _rateClicked = false;
    bool _likeClicked = false;
    bool _scoreRestored = false;
    bool _bannerEnable = true;
    bool _videoEnable = true;
    int _adsGold = kDefaultAdsGold;
    std::string _leaderBoard;
    std::function<void(int)> _onScoreRestore;
    MessageHook _onMessage;
    PromptHook _onPrompt;
};
