// Local servers and a frame loop for the HTTP client and downloader tests.
// Servers run on their own threads on 127.0.0.1; pumpFrames runs on the test's (main) thread.
#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PumpUntil.h"
#include "TempWritableFolder.h"
#include "eng/net/HttpLimits.h"

namespace nettest {

// Short limits so that failures by time-out take seconds, not half a minute.
eng::HttpLimits shortLimits();

// Runs frames (drain the main-thread queue, clear the autorelease pool) until done() or maxSeconds; true when
// done.
bool pumpFrames(const std::function<bool()>& done, double maxSeconds = brktest::kPumpSeconds);
double secondsSince(std::chrono::steady_clock::time_point start);

// A raw TCP server whose every connection misbehaves in one fixed way.
class RawServer {
public:
    enum class Behaviour {
        Backlogged,  // never accepts and its queue is full, so connecting never completes
        Silent,      // accepts, never answers
        Trickle,     // answers headers, then one body byte a second
        Truncated,   // promises 1 MB, sends 100 KB, closes
    };
    explicit RawServer(Behaviour behaviour);
    ~RawServer();
    std::string url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }

private:
    void acceptLoop();
    void serve(int fd);
    bool waitReadable(int fd, int milliseconds) const;

    Behaviour _behaviour;
    int _listenFd = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::mutex _lock;
    std::vector<std::thread> _connections;
    std::vector<int> _queued;
    std::thread _acceptThread;
};

// A cpp-httplib server (plain or TLS) on an ephemeral loopback port, serving from a background thread.
class LocalHttpServer {
public:
    explicit LocalHttpServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>());
    ~LocalHttpServer();
    httplib::Server& routes() { return *_server; }
    // Call after the routes are installed.
    void start();
    std::string url(const std::string& scheme = "http") const;

private:
    std::unique_ptr<httplib::Server> _server;
    int _port = -1;
    std::thread _thread;
};

// Writes a fresh self-signed certificate for 127.0.0.1 and its key as PEM files into folder.
bool writeSelfSignedCertificate(const std::string& certPath, const std::string& keyPath);

}  // namespace nettest
