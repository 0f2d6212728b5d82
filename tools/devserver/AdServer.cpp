/*
 * Answers the three ad requests of the game with JSON built from switchable settings. Each handler
 * decodes the form body and turns away a wrong platform before anything else. Fetching an ad
 * issues a fresh id and remembers it; marking that id spends it and pays gold. The settings, the
 * id counter and the set of open ids share one mutex, which is not recursive, so code that holds
 * it must not call getSettings or setSettings.
 */
#include "AdServer.h"

#include <cstdlib>

#include "JsonReply.h"

namespace devserver {

namespace {

// Returns -1 for a character that is no hex digit, which formDecode uses to spot a malformed
// escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns "+" into a space and "%41" into 4 * 16 + 1 = 65, the letter A. A "%" without two hex
// digits after it is kept as it stands.
std::string formDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            // Skips the two digits; the loop's own step moves past the "%".
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Reads a whole decimal number; false for anything else.
bool parseId(const std::string& text, int& id) {
    // Nine digits reach at most 999999999, which fits an int, so atoi cannot overflow. On false
    // the id is left unchanged.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    id = std::atoi(text.c_str());
    return true;
}

// Writes the 400 answer itself, so a handler only has to return on false. A missing platform
// counts as a wrong one.
bool fromGamePlatform(const std::map<std::string, std::string>& form, httplib::Response& res) {
    auto it = form.find("platform");
    if (it != form.end() && it->second == kAdPlatform) return true;
    replyError(res, 400, "unknown platform");
    return false;
}

}  // namespace

AdServer::AdServer(const AdSettings& settings) : _settings(settings) {}

// The handlers keep a pointer to this object, so it must outlive the server's use of them.
void AdServer::install(httplib::Server& server) {
    server.Post("/ads/available", [this](const httplib::Request& req, httplib::Response& res) { available(req, res); });
    server.Post("/ads/get", [this](const httplib::Request& req, httplib::Response& res) { get(req, res); });
    server.Post("/ads/mark", [this](const httplib::Request& req, httplib::Response& res) { mark(req, res); });
}

void AdServer::setSettings(const AdSettings& settings) {
    std::lock_guard<std::mutex> guard(_lock);
    _settings = settings;
}

AdSettings AdServer::getSettings() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _settings;
}

std::map<std::string, std::string> AdServer::parseForm(const std::string& body) {
    std::map<std::string, std::string> form;
    size_t start = 0;
    // An end at the body's size makes start one larger, which ends the loop. Empty pairs, as in
    // "a=1&&b=2", are skipped.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            // Splitting comes before decoding, so an escaped "&" or "=" stays part of its key or
            // value. Only the first "=" splits; without one the whole pair is the key and the
            // value is empty.
            std::string key = formDecode(pair.substr(0, eq));
            form[key] = eq == std::string::npos ? std::string() : formDecode(pair.substr(eq + 1));
        }
        start = end + 1;
    }
    return form;
}

void AdServer::available(const httplib::Request& req, httplib::Response& res) {
    if (!fromGamePlatform(parseForm(req.body), res)) return;
    // Works on a copy, so the lock is not held while the answer is built.
    AdSettings settings = getSettings();
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& alloc = doc.GetAllocator();
    rapidjson::Value ads(rapidjson::kObjectType);
    // Only Off reports 0; Unavailable and Fail still announce videos, so the game goes on to ask
    // for one.
    ads.AddMember("videoEnable", settings.video == VideoMode::Off ? 0 : 1, alloc);
    ads.AddMember("bannerEnable", settings.bannerEnable ? 1 : 0, alloc);
    if (settings.sendGold) ads.AddMember("gold", settings.gold, alloc);
    // AddMember moves ads and leaves it null, so its members must be added before this.
    doc.AddMember("videoAds", ads, alloc);
    replyJson(res, 200, doc);
}

void AdServer::get(const httplib::Request& req, httplib::Response& res) {
    if (!fromGamePlatform(parseForm(req.body), res)) return;
    // Held for the whole answer, so the mode, the counter and the set change together and no two
    // requests get the same id.
    std::lock_guard<std::mutex> guard(_lock);
    if (_settings.video == VideoMode::Fail) {
        replyError(res, 500, "ad server failure");
        return;
    }
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& alloc = doc.GetAllocator();
    rapidjson::Value data(rapidjson::kObjectType);
    if (_settings.video == VideoMode::On) {
        int id = _nextAdId++;
        _handedOut.insert(id);
        data.AddMember("ec", 0, alloc);
        data.AddMember("id", id, alloc);
    } else {
        // Off and Unavailable both end here, with a code and no id.
        data.AddMember("ec", kNoVideoCode, alloc);
    }
    doc.AddMember("data", data, alloc);
    replyJson(res, 200, doc);
}

void AdServer::mark(const httplib::Request& req, httplib::Response& res) {
    std::map<std::string, std::string> form = parseForm(req.body);
    if (!fromGamePlatform(form, res)) return;
    std::lock_guard<std::mutex> guard(_lock);
    // Tested before the id is spent, so an id refused in this mode can still be marked once the
    // mode changes.
    if (_settings.video == VideoMode::Fail) {
        replyError(res, 500, "ad server failure");
        return;
    }
    // Only an id this server handed out earns gold, and only once.
    int id = 0;
    auto it = form.find("id");
    // The order matters: erase runs only on a parsed id, and its count of 0 exposes an id never
    // issued or already marked.
    if (it == form.end() || !parseId(it->second, id) || _handedOut.erase(id) == 0) {
        replyError(res, 400, "unknown ad id");
        return;
    }
    rapidjson::Document doc(rapidjson::kObjectType);
    doc.AddMember("gold", _settings.markGold, doc.GetAllocator());
    replyJson(res, 200, doc);
}

}  // namespace devserver
