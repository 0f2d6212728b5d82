// The dynamic configuration file "brkdynamic.json": "moregameAndroid", "fanpageId" and "shareLink".
// An empty setting leaves its key out of the file. Handlers run on the server's threads; settings are locked.
#pragma once

#include <httplib.h>

#include <mutex>
#include <string>

namespace devserver {

struct DynamicSettings {
    std::string moregameAndroid = "https://example.com/brick-rampart/more-games";
    std::string fanpageId = "brickrampart";
    std::string shareLink = "https://example.com/brick-rampart";
};

class DynamicConfig {
public:
    explicit DynamicConfig(const DynamicSettings& settings = DynamicSettings());

    void install(httplib::Server& server);
    void setSettings(const DynamicSettings& settings);
    DynamicSettings getSettings() const;
    std::string toJson() const;

private:
    mutable std::mutex _lock;
    DynamicSettings _settings;
};

}  // namespace devserver
