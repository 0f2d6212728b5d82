// The development server's command line: port, time-out, served folders and the switches of each service.
// Plain values; parsing touches nothing else.
#pragma once

#include <string>

#include "AdServer.h"
#include "DynamicConfig.h"
#include "GuardedServer.h"
#include "JsonRoutes.h"
#include "LeaderboardRoutes.h"
#include "SocketServer.h"

namespace devserver {

struct DevServerOptions {
    int port = 0;          // 0: any free port
    double exitAfter = 0;  // seconds; 0 runs until interrupted
    std::string filesFolder;
    std::string imagesFolder;
    std::string siteFolder;
    AdSettings ads;
    JsonSettings json;
    DynamicSettings dynamic;
    LeaderboardSettings leaderboard;
    // The socket services; 0: any free port.
    int proxyPort = 0;
    int gamePort = 0;
    int pingPort = 0;
    SocketSettings socket;
    SocketFault socketFault = SocketFault::None;
    RequestLimits limits;  // of every HTTP request
};

// Fills options from argv[1..]; false with a message for an unknown or malformed argument.
bool parseOptions(int argc, const char* const* argv, DevServerOptions& options, std::string& error);
const char* usageText();

}  // namespace devserver
