// The game server's JSON request endpoints: any GET or POST under "/json/" (the request name is the rest of the path).
// By default the JSON object sent is echoed back with the error-code attribute 0 and an empty message; switches
// give a fixed answer or a status such as 500 instead. Handlers run on the server's threads; settings are locked.
#pragma once

#include <httplib.h>

#include <mutex>
#include <string>

namespace devserver {

struct JsonSettings {
    // The names the configuration's "attrs" 0 and 1 give the error code and message of a reply.
    std::string errorAttr = "ec";
    std::string messageAttr = "msg";
    // Answered as it stands when not empty.
    std::string fixedAnswer;
    // Anything other than 200 is answered with that status and an error reply.
    int status = 200;
};

// The error code of a reply to a body that is not a JSON object.
constexpr int kBadRequestCode = 1;

class JsonRoutes {
public:
    explicit JsonRoutes(const JsonSettings& settings = JsonSettings());

    void install(httplib::Server& server);
    void setSettings(const JsonSettings& settings);
    JsonSettings getSettings() const;

private:
    void answer(const httplib::Request& req, httplib::Response& res);

    mutable std::mutex _lock;
    JsonSettings _settings;
};

}  // namespace devserver
