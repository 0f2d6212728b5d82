// The game's ad server: "ads/available", "ads/get" and "ads/mark", POSTs with form bodies and JSON answers.
// Switches make videos off, unavailable or failing, and set the gold of an availability answer and of a mark.
// Handlers run on the server's threads; state and settings are guarded by one lock.
#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace devserver {

enum class VideoMode {
    On,           // videos on, ads/get hands out ids
    Off,          // ads/available says videos are off; ads/get has none
    Unavailable,  // videos on, but ads/get has none to hand out
    Fail,         // ads/get and ads/mark answer 500
};

struct AdSettings {
    VideoMode video = VideoMode::On;
    bool bannerEnable = true;
    int gold = 300;
    bool sendGold = true;  // false leaves "gold" out of the availability answer
    int markGold = 300;
};

// Platform code the game sends (Android).
constexpr const char* kAdPlatform = "2";
// The "ec" of an ads/get answer with nothing to hand out.
constexpr int kNoVideoCode = 3;

class AdServer {
public:
    explicit AdServer(const AdSettings& settings = AdSettings());

    void install(httplib::Server& server);
    void setSettings(const AdSettings& settings);
    AdSettings getSettings() const;

    // Decodes an application/x-www-form-urlencoded body; later keys overwrite earlier ones.
    static std::map<std::string, std::string> parseForm(const std::string& body);

private:
    void available(const httplib::Request& req, httplib::Response& res);
    void get(const httplib::Request& req, httplib::Response& res);
    void mark(const httplib::Request& req, httplib::Response& res);

    mutable std::mutex _lock;
    AdSettings _settings;
    int _nextAdId = 1001;
    std::set<int> _handedOut;
};

}  // namespace devserver
