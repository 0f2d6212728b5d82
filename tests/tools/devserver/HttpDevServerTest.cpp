#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "DevServerTestSupport.h"

namespace {

int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Opens a connection and sends the start of a request that never ends.
int halfSentRequest(int port) {
    int fd = connectTo(port);
    const char start[] = "GET /brkdynamic.json HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (fd >= 0) send(fd, start, sizeof(start) - 1, MSG_NOSIGNAL);
    return fd;
}

// Sends `bytes` (stopping quietly where the server closes), then reads what comes back until it closes or
// `waitMs` passes without a byte.
std::string exchange(int fd, const std::string& bytes, int waitMs = 5000) {
    for (size_t sent = 0; sent < bytes.size();) {
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
    }
    std::string reply;
    char buffer[4096];
    pollfd entry{fd, POLLIN, 0};
    while (poll(&entry, 1, waitMs) > 0) {
        ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) break;
        reply.append(buffer, size_t(n));
    }
    return reply;
}

int statusOf(const std::string& reply) {
    return reply.compare(0, 9, "HTTP/1.1 ") == 0 ? std::atoi(reply.c_str() + 9) : 0;
}

// True when the server has closed the connection (a read gives end of file or a reset).
bool closedByServer(int fd) {
    char buffer[4096];
    pollfd entry{fd, POLLIN, 0};
    while (poll(&entry, 1, 0) > 0) {
        ssize_t n = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (n <= 0) return true;
    }
    return false;
}

// More clients that stop half-way through their request than the server once had workers: the others are still
// answered.
TEST(HttpDevServer, HalfSentRequestsDoNotStarveTheOthers) {
    devtest::RunningServer running;
    std::vector<int> stalled;
    for (int i = 0; i < 100; ++i) stalled.push_back(halfSentRequest(running.server().getPort()));
    httplib::Client client("127.0.0.1", running.server().getPort());
    client.set_connection_timeout(3, 0);
    client.set_read_timeout(3, 0);
    for (int i = 0; i < 3; ++i) {
        httplib::Result answer = client.Get("/brkdynamic.json");
        ASSERT_TRUE(answer) << "attempt " << i;
        EXPECT_EQ(answer->status, 200);
    }
    for (int fd : stalled) close(fd);
}

// A header byte now and then keeps every single read short: the request's total header time cuts it off.
TEST(HttpDevServer, TrickledHeadersAreCutOffAtTheHeaderTime) {
    devserver::DevServerOptions options;
    options.limits.headerSeconds = 0.5;
    devtest::RunningServer running(options);
    int fd = connectTo(running.server().getPort());
    ASSERT_GE(fd, 0);
    const std::string request =
        "GET /brkdynamic.json HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(400, 'a') + "\r\n\r\n";
    bool closed = false;
    // 20 s of trickling at most; the server must close long before the request is whole.
    for (size_t i = 0; i < request.size() && !closed; ++i) {
        closed = send(fd, &request[i], 1, MSG_NOSIGNAL) != 1 || closedByServer(fd);
        if (!closed) usleep(50000);
    }
    EXPECT_TRUE(closed);
    close(fd);
}

// Header lines past the limit, a declared body past it and a chunked body past it are refused with the
// connection closed, not read into memory; what stays within the limits is answered.
TEST(HttpDevServer, OversizedHeadersAndBodiesAreRefused) {
    devserver::DevServerOptions options;
    options.limits.headerBytes = 4096;
    options.limits.bodyBytes = 1024;
    devtest::RunningServer running(options);
    const int port = running.server().getPort();
    const std::string head = "POST /ads/available HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    const std::string chunk = "400\r\n" + std::string(1024, 'x') + "\r\n";
    std::string chunked;
    for (int i = 0; i < 200; ++i) chunked += chunk;
    struct Case {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"small", head + "Content-Length: 10\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\nplatform=2",
         200},
        {"long header line", head + "X-Long: " + std::string(8000, 'a') + "\r\n\r\n", 400},
        {"many header lines",
         head +
             [] {
                 std::string lines;
                 for (int i = 0; i < 500; ++i) lines += "X-" + std::to_string(i) + ": a\r\n";
                 return lines;
             }() +
             "\r\n",
         400},
        {"declared body", head + "Content-Length: 100000000000000\r\n\r\n" + std::string(4096, 'x'), 413},
        {"chunked body", head + "Transfer-Encoding: chunked\r\n\r\n" + chunked, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fd = connectTo(port);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(statusOf(exchange(fd, c.request)), c.status);
        close(fd);
    }
}

}  // namespace
