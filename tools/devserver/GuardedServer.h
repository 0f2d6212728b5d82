// An httplib server whose connections are held to limits: the bytes and the total time of a request's header
// block, and the bytes and time of its body. A client that trickles its headers, or sends endless header lines
// or body, is cut off at the limit instead of holding a worker and memory for as long as it likes.
// Set the limits before the server runs; connections are handled on the server's worker threads.
#pragma once

#include <httplib.h>

#include <cstddef>

namespace devserver {

struct RequestLimits {
    size_t headerBytes = 64 * 1024;  // request line and header lines together
    double headerSeconds = 5;        // from a request's first byte to its blank line
    size_t bodyBytes = 1024 * 1024;
    double bodySeconds = 30;
    double idleSeconds = 2;  // a kept-alive connection waiting for its next request
    size_t requestsPerConnection = 100;
};

class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(const RequestLimits& limits);

    // After binding: a listen queue deep enough for a page's burst of connections (the library asks for 5,
    // and connections past it wait a second or more to be retried).
    void deepenListenQueue();

private:
    bool process_and_close_socket(socket_t sock) override;

    RequestLimits _limits;
};

}  // namespace devserver
