#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "DevServerTestSupport.h"

namespace {

// Opens a connection and sends the start of a request that never ends.
int halfSentRequest(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    const char start[] = "GET /brkdynamic.json HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    send(fd, start, sizeof(start) - 1, MSG_NOSIGNAL);
    return fd;
}

// Clients that stop half-way through their request must not leave the others unanswered.
TEST(HttpDevServer, HalfSentRequestsDoNotStarveTheOthers) {
    devtest::RunningServer running;
    std::vector<int> stalled;
    for (int i = 0; i < 40; ++i) stalled.push_back(halfSentRequest(running.server().getPort()));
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

}  // namespace
