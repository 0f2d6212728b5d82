// devserver: the game's outside services on 127.0.0.1 for development and tests.
// Prints "listening 127.0.0.1:PORT" first, then "proxy", "game" and "ping" with the socket ports, then serves
// until SIGINT/SIGTERM or --exit-after.
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "DevServerOptions.h"
#include "HttpDevServer.h"
#include "SocketServer.h"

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

    // The game program built beside this one verifies leaderboard records unless told otherwise.
    if (options.leaderboard.verifier.empty()) {
        char self[4096];
        // readlink writes no terminator, so one byte of the buffer is held back for the one added
        // below.
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            self[n] = '\0';
            // The slash is kept: /opt/tools/devserver is cut after its last slash to /opt/tools/
            // and becomes /opt/tools/brick-rampart.
            const std::string beside =
                std::string(self).substr(0, std::string(self).find_last_of('/') + 1) + "brick-rampart";
            // Without an executable there, the verifier setting stays empty.
            if (access(beside.c_str(), X_OK) == 0) options.leaderboard.verifier = beside;
        }
    }

    // Blocked before any thread starts, so that only the wait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the mask of the thread that creates them, so this has to come before the
    // first start().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    devserver::HttpDevServer server(options);
    int port = server.start();
    if (port < 0) {
        std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    std::printf("listening 127.0.0.1:%d\n", port);

    devserver::SocketServer game(devserver::SocketRole::Game, options.socket);
    devserver::SocketServer ping(devserver::SocketRole::Ping, options.socket);
    int gamePort = game.start(options.gamePort);
    int pingPort = ping.start(options.pingPort);
    devserver::SocketSettings proxySettings = options.socket;
    // The game server must have started by now: with a requested port of 0, its real port is known
    // only from start(). A failed start copies -1 here, but the check below ends the program
    // before any port is printed.
    proxySettings.serverPort = gamePort;
    devserver::SocketServer proxy(devserver::SocketRole::Proxy, proxySettings);
    int proxyPort = proxy.start(options.proxyPort);
    if (gamePort < 0 || pingPort < 0 || proxyPort < 0) {
        std::fprintf(stderr, "devserver: cannot listen on the socket ports\n");
        return 1;
    }
    // Set after all three listen and before the ports are printed; setFault returns once the fault
    // holds, so whoever reads the ports already meets it.
    for (devserver::SocketServer* socketServer : {&game, &ping, &proxy}) socketServer->setFault(options.socketFault);
    std::printf("proxy 127.0.0.1:%d\ngame 127.0.0.1:%d\nping 127.0.0.1:%d\n", proxyPort, gamePort, pingPort);
    // Output to a pipe is held in a buffer, and a program waiting for the ports would see nothing
    // during the wait below.
    std::fflush(stdout);

    if (options.exitAfter > 0) {
        timespec timeout;
        timeout.tv_sec = time_t(options.exitAfter);
        // The fraction goes into nanoseconds, which must stay below one second: 2.25 gives 2 s and
        // 250000000 ns.
        timeout.tv_nsec = long((options.exitAfter - std::floor(options.exitAfter)) * 1e9);
        // A stop signal and the end of the time lead to the same shutdown, so the result is not
        // looked at.
        sigtimedwait(&stopSignals, nullptr, &timeout);
    } else {
        int signal = 0;
        sigwait(&stopSignals, &signal);
    }
    proxy.stop();
    game.stop();
    ping.stop();
    server.stop();
    return 0;
}
