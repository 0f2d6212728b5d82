// devserver: the game's outside services on 127.0.0.1 for development and tests.
// Prints "listening 127.0.0.1:PORT" first, then serves until SIGINT/SIGTERM or --exit-after.
#include <signal.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "DevServerOptions.h"
#include "HttpDevServer.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(devserver::usageText(), stdout);
        return 0;
    }
    devserver::DevServerOptions options;
    std::string error;
    if (!devserver::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "devserver: %s\n%s", error.c_str(), devserver::usageText());
        return 2;
    }

    // Blocked before any thread starts, so that only the wait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    devserver::HttpDevServer server(options);
    int port = server.start();
    if (port < 0) {
        std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    std::printf("listening 127.0.0.1:%d\n", port);
    std::fflush(stdout);

    if (options.exitAfter > 0) {
        timespec timeout;
        timeout.tv_sec = time_t(options.exitAfter);
        timeout.tv_nsec = long((options.exitAfter - std::floor(options.exitAfter)) * 1e9);
        sigtimedwait(&stopSignals, nullptr, &timeout);
    } else {
        int signal = 0;
        sigwait(&stopSignals, &signal);
    }
    server.stop();
    return 0;
}
