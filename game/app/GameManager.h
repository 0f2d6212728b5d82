// The game's central manager: the event hub, the JSON client and the resource-pack packer (whose worker also
// runs the home screen's sound preloading and the preloader's parsing) in one process-wide object. Pack
// callbacks go on to the current screen; JSON replies become events typed by their request id.
// Main thread, except onJsonResponse, which only queues.
#pragma once

#include <string>

#include "data/DataPacker.h"
#include "net/JsonClient.h"
#include "net/SuperManager.h"

class GameManager : public SuperManager, public JsonClient, public DataPacker {
public:
    // Made on the first call; lives as long as the process.
    static GameManager* getInstance();

    // Ends the packer's worker, then saves the cache index and ends the engine.
    void stop() override;

    void onJsonResponse(bool success, int code, const std::string& body) override;

    void onDataWorking() override;
    void onDataProgress(const std::string& name, int bytes, int receivedOfFile, int expectedOfFile, int downloaded,
                        int expected) override;
    void onDataDownloaded(const std::string& name) override;
    void onDataSuccess() override;
    void onDataFailure(const std::string& name) override;

    // The stored "stats" switch: flipped first unless `apply`, then shown or hidden.
    void changeStats(bool apply);

    const std::string& getUID() override { return _uid; }
    void setUID(const std::string& value) override { _uid = value; }
    const std::string& getSecret() override { return _secret; }
    void setSecret(const std::string& value) override { _secret = value; }
    virtual const std::string& getIconUrl() { return _iconUrl; }
    virtual void setIconUrl(const std::string& value) { _iconUrl = value; }

private:
    GameManager() = default;

    std::string _uid, _secret, _iconUrl;
};
