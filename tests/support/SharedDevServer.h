// One in-process development server for a whole test program, started on first use on an ephemeral
// loopback port and left running to the end (stopping waits out the client's kept-alive connection).
// Needs devserver_lib. Main thread only.
#pragma once

#include <cstdlib>

#include "HttpDevServer.h"

namespace brktest {

inline devserver::HttpDevServer& sharedDevServer() {
    static devserver::HttpDevServer* server = [] {
        auto* started = new devserver::HttpDevServer(devserver::DevServerOptions());
        if (started->start() < 0) std::abort();
        return started;
    }();
    return *server;
}

}  // namespace brktest
