// The development server's HTTP side on 127.0.0.1: JSON requests, the ad server, brkdynamic.json, the leaderboard,
// server images, served files and the browser build's page. start() runs it on a background thread (tests); bind() then
// serve() run it on the caller's. The route objects may be re-switched from any thread while it runs; start, stop and
// serve are not re-entrant.
#pragma once

#include <httplib.h>

#include <string>
#include <thread>

#include "AdServer.h"
#include "DevServerOptions.h"
#include "DynamicConfig.h"
#include "FileRoutes.h"
#include "GuardedServer.h"
#include "ImageRoutes.h"
#include "JsonRoutes.h"
#include "LeaderboardRoutes.h"
#include "SiteRoutes.h"

namespace devserver {

class HttpDevServer {
public:
    explicit HttpDevServer(const DevServerOptions& options);
    ~HttpDevServer();
    HttpDevServer(const HttpDevServer&) = delete;
    HttpDevServer& operator=(const HttpDevServer&) = delete;

    // Binds the listening socket; the port, or -1 when it cannot.
    int bind();
    // Answers requests until stop(); the socket must be bound.
    void serve();
    // bind, then serve on a background thread until it accepts connections; the port or -1.
    int start();
    void stop();

    int getPort() const { return _port; }
    // "http://127.0.0.1:PORT/"
    std::string getBaseUrl() const;

    AdServer& getAdServer() { return _ads; }
    JsonRoutes& getJsonRoutes() { return _json; }
    DynamicConfig& getDynamicConfig() { return _dynamic; }

private:
    GuardedServer _server;
    AdServer _ads;
    JsonRoutes _json;
    DynamicConfig _dynamic;
    LeaderboardRoutes _leaderboard;
    ImageRoutes _images;
    FileRoutes _files;
    SiteRoutes _site;
    int _requestedPort = 0;
    int _port = -1;
    std::thread _thread;
};

}  // namespace devserver
