/*
 * Runs the game's online side: ads, leaderboard, sharing, rating prompts and a configuration
 * fetched at run time. Requests go out through send, which keeps them in _pending until an answer
 * or cancelPending; onResponse sorts the ad server's answers by tag, while the configuration has
 * its own handler. A video takes several steps: showVideoAds asks for one, the answer tells the
 * shell to play it, markVideoAds reports it as watched, and the gold in the reply is queued as an
 * event.
 */
#include "services/NvManager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

#include "data/entry.h"
#include "eng/base/Log.h"
#include "eng/base/UserDefault.h"
#include "eng/net/HttpClient.h"
#include "eng/net/HttpRequest.h"
#include "eng/net/HttpResponse.h"
#include "net/SuperManager.h"
#include "services/NativeBridge.h"
#include "ui/MessagePopup.h"
#include "ui/RateLikePopup.h"

namespace {

const char* const kNoVideoAds = "No video ads available!";
const char* const kNoVideoNow = "No video available to watch now";
const char* const kOk = "OK";

// A transfer can succeed and still carry an error status, so both are checked.
bool answered(eng::HttpResponse* response) { return response->isSucceed() && response->getResponseCode() == 200; }

// A form value: everything but unreserved characters percent-encoded, so a value cannot add fields.
std::string formEncode(const std::string& value) {
    std::string out;
    for (unsigned char c : value) {
        // "a&b" becomes "a%26b", which keeps the ampersand from starting a new form field.
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two digits and the terminator; an unsigned char never
            // needs more than two hex digits.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The id of a shell report or a server answer, given as a number or as a text.
std::string idText(Obj* id) {
    if (!id) return "";
    if (id->is(Obj::String)) return id->getString();
    // Read as 64 bits, so a large id is not cut to an int. Other kinds of value give an empty
    // text.
    if (id->is(Obj::Int) || id->is(Obj::Int64)) return std::to_string(id->getInt64());
    return "";
}

void storeInt(const char* key, int value) {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    settings->setIntegerForKey(key, value);
    // Flushed at once rather than left for some later flush.
    settings->flush();
}

void storeBool(const char* key, bool value) {
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    settings->setBoolForKey(key, value);
    settings->flush();
}

}  // namespace

NvManager* NvManager::getInstance() {
    static NvManager* instance = [] {
        Services services{eng::createLeaderboardService(), eng::createShareService(), eng::createReviewService()};
        return new NvManager(storedAdServer(), std::move(services));
    }();
    return instance;
}

std::string NvManager::storedAdServer() { return eng::UserDefault::getInstance()->getStringForKey(kAdServerKey, ""); }

NvManager::NvManager(std::string adServerUrl, Services services)
    : _services(std::move(services)),
      _onMessage(
          [](const std::string& message, const std::string& button) { MessagePopup::create()->show(message, button); }),
      _onPrompt(
          [](bool rate, std::function<void()> accept) { RateLikePopup::create()->show(rate, std::move(accept)); }) {
    if (_services.share) _services.share->setListener(this);
    if (_services.review) _services.review->setListener(this);
    if (_services.leaderboard) {
        _services.leaderboard->setListener(this);
        // Signing in comes after the listener is set, so that the connection change reaches
        // onConnectionStatusChanged, which asks for the player's score.
        _services.leaderboard->signIn();
    }
    startRun(std::move(adServerUrl));
}

// Puts the manager in its starting state for an ad server. The defaults set here hold until the
// server's answer replaces them, or for good when there is no server.
void NvManager::startRun(std::string adServerUrl) {
    cancelPending();
    // This request was in _pending too, so cancelPending has already released it and the pointer
    // must not be kept.
    _configRequest = nullptr;
    _dynamicLoaded = false;
    _scoreRestored = false;
    _bannerEnable = true;
    _videoEnable = true;
    _adsGold = kDefaultAdsGold;
    _adServerUrl = std::move(adServerUrl);
    // Paths such as "ads/get" are appended directly, so the base has to end in a slash.
    if (!_adServerUrl.empty() && _adServerUrl.back() != '/') _adServerUrl += '/';
    eng::UserDefault* settings = eng::UserDefault::getInstance();
    _playTimes = settings->getIntegerForKey("playTimes", 0);
    _rateClicked = settings->getBoolForKey("rateClicked", false);
    _likeClicked = settings->getBoolForKey("likeClicked", false);
    // The tag must be spelled exactly as onResponse compares it, or the answer is ignored.
    sendAdRequest("avaiable", "ads/available", std::string("platform=") + kPlatform);
    clear();
    // The copy kept from an earlier fetch serves until refreshConfig brings a new one.
    loadFrom(kDynamicFile, "");
}

void NvManager::cancelPending() {
    for (eng::HttpRequest* request : _pending) {
        eng::HttpClient::getInstance()->cancel(request);
        // Gives back the reference send took. Cancelling comes first, while the request is certain
        // to be alive.
        request->release();
    }
    _pending.clear();
}

NvManager::~NvManager() {
    // The requests' callbacks capture this, so none may stay pending past this point.
    cancelPending();
    if (_services.share) _services.share->setListener(nullptr);
    if (_services.review) _services.review->setListener(nullptr);
    if (_services.leaderboard) _services.leaderboard->setListener(nullptr);
}

void NvManager::showLeaderboard() {
    if (_services.leaderboard) _services.leaderboard->showLeaderboard(_leaderBoard);
}

void NvManager::submitScore(int score) {
    if (_services.leaderboard) _services.leaderboard->submitScore(_leaderBoard, score);
}

void NvManager::showBanner() {
    // Tied to getBannerRoom, so a banner is requested just when room is reported for it.
    if (getBannerRoom() > 0) fromCpp(NativeCode::kShowBanner, "");
}

float NvManager::getBannerRoom() const { return _bannerEnable && !_adServerUrl.empty() ? kBannerHeight : 0.f; }

void NvManager::hideBanner() { fromCpp(NativeCode::kHideBanner, ""); }

void NvManager::showBillboard() {
    if (_bannerEnable) fromCpp(NativeCode::kShowInterstitial, "");
}

void NvManager::showVideoAds() {
    // No ad server configured is the same as no network.
    if (!_videoEnable || _adServerUrl.empty()) {
        showMessage(kNoVideoAds);
        return;
    }
    sendAdRequest("getvideo", "ads/get", std::string("platform=") + kPlatform);
}

void NvManager::markVideoAds(const std::string& json) {
    Obj report;
    report.loadFrom(json.data(), static_cast<int>(json.size()));
    // A report without "ec" reads as -1 and so counts as a failure.
    if (report.getInt("ec", -1) != 0) {
        showMessage(kNoVideoNow);
        return;
    }
    sendAdRequest("markvideo", "ads/mark",
                  std::string("platform=") + kPlatform + "&id=" + formEncode(idText(report.at("id"))));
}

void NvManager::share(const std::string& title, const std::string& text, const std::string& link,
                      const std::string& image, int platform) {
    if (_services.share) _services.share->share({title, text, link, image, platform});
}

// Counts a finished game and shows at most one thing. Games 3, 6 and 9 bring the billboard, game
// 10 the rating prompt and game 13 the fan page prompt. The billboard goes first, so game 30 shows
// no prompt; game 130 asks for a rating, or for the fan page if the rating is already settled.
void NvManager::onEndgame() {
    ++_playTimes;
    storeInt("playTimes", _playTimes);
    if (_playTimes % 3 == 0) {
        showBillboard();
        return;
    }
    if (_rateClicked && _likeClicked) return;
    if (_playTimes % 10 == 0 && !_rateClicked) {
        if (_onPrompt)
            _onPrompt(true, [this] {
                setRateClicked();
                if (_services.review) _services.review->openRatingPage();
            });
    } else if (_playTimes % 13 == 0 && !_likeClicked && !getString("fanpageId", "").empty()) {
        // Copied into the callback, since the configuration may be replaced before the player
        // accepts.
        std::string fanPage = getString("fanpageId", "");
        if (_onPrompt)
            _onPrompt(false, [this, fanPage] {
                setLikeClicked();
                fromCpp(NativeCode::kOpenFanPage, fanPage);
            });
    }
}

void NvManager::refreshConfig(const std::string& url) {
    // One successful fetch per run, and one request at a time. After a failure _configRequest is
    // null again, so a later call may retry.
    if (_dynamicLoaded || _configRequest || url.empty()) return;
    _configRequest = eng::HttpRequest::create();
    _configRequest->setRequestType(eng::HttpRequest::Type::GET)->setUrl(url);
    _configRequest->setResponseCallback(
        [this](eng::HttpClient* client, eng::HttpResponse* response) { onRequestCompleted(client, response); });
    send(_configRequest);
}

void NvManager::onRate() { setRateClicked(); }

// Declining counts like rating, so the prompt does not come back.
void NvManager::onDeclineToRate() { setRateClicked(); }

void NvManager::onConnectionStatusChanged(eng::LeaderboardListener::Status) {
    // The reported status is ignored in favour of asking the service itself. Each change may ask
    // again until a score has arrived.
    if (!_scoreRestored && _services.leaderboard && _services.leaderboard->isConnected())
        _services.leaderboard->requestMyScore(_leaderBoard, -1, 0);
}

void NvManager::onMyScore(const std::string&, int, int, long long score) {
    if (_scoreRestored) return;
    // Later scores in the same run are dropped. The flag is set before the callback runs.
    _scoreRestored = true;
    // Scores arrive as 64 bits: 3000000000 is handed on as 2147483647, not as a negative number.
    if (_onScoreRestore) _onScoreRestore(static_cast<int>(std::clamp<long long>(score, INT_MIN, INT_MAX)));
}

void NvManager::onResponse(eng::HttpClient*, eng::HttpResponse* response) {
    forget(response->getHttpRequest());
    const std::string& tag = response->getHttpRequest()->getTag();
    bool ok = answered(response);
    Obj answer;
    if (ok) answer.loadFrom(response->getResponseData().data(), static_cast<int>(response->getResponseData().size()));
    if (tag == "avaiable") {
        Obj* ads = ok ? answer.at("videoAds") : nullptr;
        // Without a "videoAds" object the current switches stay. With one, a missing switch reads
        // as 0 and turns its ads off.
        if (!ads) return;
        _videoEnable = ads->getInt("videoEnable", 0) == 1;
        _bannerEnable = ads->getInt("bannerEnable", 0) == 1;
        _adsGold = ads->getInt("gold", kDefaultAdsGold);
    } else if (tag == "getvideo") {
        if (!ok) {
            showMessage(kNoVideoAds);
            return;
        }
        Obj* data = answer.at("data");
        if (data && data->getInt("ec", -1) == 0) {
            fromCpp(NativeCode::kPlayVideo, idText(data->at("id")));
        } else {
            showMessage(kNoVideoNow);
        }
    } else if (tag == "leaderboard") {
        // Only a refusal is worth a line: the record did not prove the score, or no server answered.
        if (ok) return;
        Obj refusal;
        refusal.loadFrom(response->getResponseData().data(), static_cast<int>(response->getResponseData().size()));
        eng::log::warn("the leaderboard refused the game's score: " + refusal.getString("error", "no answer"));
    } else if (tag == "markvideo") {
        if (!ok) return;
        if (SuperManager* hub = SuperManager::getInstance())
            hub->pushEvent(kGoldEvent, std::to_string(answer.getInt("gold", 0)));
    }
}

void NvManager::onRequestCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    forget(response->getHttpRequest());
    // Cleared before the answer is judged, so a failed fetch does not block the next one.
    _configRequest = nullptr;
    if (!answered(response)) return;
    const std::string& body = response->getResponseData();
    rapidjson::Document document;
    // The iterative parser does not recurse, so deeply nested input cannot exhaust the call stack.
    document.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
    // Only a whole JSON object replaces the kept copy.
    if (document.HasParseError() || !document.IsObject()) return;
    Obj fetched(document);
    // Cleared before copying, so that keys absent from the new configuration do not linger from
    // the old one. The result is saved to the file startRun loads.
    clear();
    fetched.copyTo(*this);
    _dynamicLoaded = true;
    saveTo(kDynamicFile, "");
}

void NvManager::submitRecord(int score, const std::string& record) {
    const std::string player = eng::UserDefault::getInstance()->getStringForKey("playerName", "Player");
    sendAdRequest("leaderboard", "leaderboard/submit",
                  "player=" + formEncode(player) + "&score=" + std::to_string(score) +
                      "&record=" + entry::encodeBase64Url(record));
}

void NvManager::sendAdRequest(const std::string& tag, const std::string& path, const std::string& body) {
    // With no ad server the request is dropped silently; a caller that wants to tell the player
    // must check for itself, as showVideoAds does.
    if (_adServerUrl.empty()) return;
    eng::HttpRequest* request = eng::HttpRequest::create();
    request->setRequestType(eng::HttpRequest::Type::POST)->setUrl(_adServerUrl + path)->setTag(tag);
    request->setHeaders({"Content-Type: application/x-www-form-urlencoded"});
    request->setRequestData(body);
    request->setResponseCallback(
        [this](eng::HttpClient* client, eng::HttpResponse* response) { onResponse(client, response); });
    send(request);
}

void NvManager::send(eng::HttpRequest* request) {
    // Holds the request while it is in _pending. This one reference is released by forget or by
    // cancelPending, whichever takes it off the list.
    request->retain();
    _pending.push_back(request);
    eng::HttpClient::getInstance()->send(request);
}

void NvManager::forget(eng::HttpRequest* request) {
    auto it = std::find(_pending.begin(), _pending.end(), request);
    // A request no longer on the list has had its reference released already, so releasing again
    // would be one too many.
    if (it == _pending.end()) return;
    _pending.erase(it);
    request->release();
}

void NvManager::showMessage(const std::string& message) {
    if (_onMessage) _onMessage(message, kOk);
}

void NvManager::setRateClicked() {
    // The member stops prompts in this run, and the stored value is what startRun reads next time.
    _rateClicked = true;
    storeBool("rateClicked", true);
}

void NvManager::setLikeClicked() {
    _likeClicked = true;
    storeBool("likeClicked", true);
}
