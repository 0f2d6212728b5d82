/*
 * Runs a Client against a socket server in the same process and checks what reaches its handler:
 * connection events, frames, and how many bytes each call was offered. The server listens before
 * the client is given its port; a test then connects, sends data or sets a server fault. Results
 * arrive some time after the call that causes them, so tests wait for a condition with waitFor.
 */
#include <gtest/gtest.h>

#include <memory>

#include "SocketServer.h"
#include "SocketTestSupport.h"
#include "net/Client.h"
#include "net/Packet.h"

using sockettest::RecordingHandler;
using sockettest::waitFor;

namespace {

constexpr int kDelayMs = 5;

// Members are destroyed in reverse order, the handler first, so TearDown has to stop the client
// while the handler it points to still exists.
class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(server.start(), 0);
        client->setAddress("127.0.0.1", std::to_string(server.getPort()), 4);
    }
    void TearDown() override { client->stopClient(); }

    // Waits for both ends: the client can be connected before the server has counted the
    // connection, and a sendToAll in between would miss it.
    void connect(int receiveSize = 4096) {
        client->startClient(&handler, receiveSize, kDelayMs);
        ASSERT_TRUE(waitFor([&] { return client->isConnected() && server.getConnectionCount() == 1; }));
    }

    devserver::SocketServer server{devserver::SocketRole::Game, devserver::SocketSettings()};
    std::shared_ptr<Client> client = Client::create();
    RecordingHandler handler;
};

TEST_F(ClientTest, ConnectsAndExchangesFrames) {
    EXPECT_TRUE(client->isSleep());
    connect();
    EXPECT_EQ(handler.events(), std::vector<int>{NetworkHandler::EventConnected});
    EXPECT_EQ(client->getID(), 4);
    std::string frame = sockettest::frameBytes(12, "{\"move\":3}");
    ASSERT_TRUE(client->sendData(frame.data(), int(frame.size())));
    ASSERT_TRUE(waitFor([&] { return handler.frames().size() == 1; }));
    EXPECT_EQ(handler.frames()[0], frame);
}

TEST_F(ClientTest, TwoFramesInOneReceiveAreDeliveredInOrder) {
    connect();
    std::string first = sockettest::frameBytes(1, "[1]"), second = sockettest::frameBytes(2, "[22]");
    // With a 16-byte header the frames are 19 and 20 bytes long, so the two calls are offered 39
    // bytes and then the remaining 20.
    server.sendToAll(first + second);
    ASSERT_TRUE(waitFor([&] { return handler.frames().size() == 2; }));
    EXPECT_EQ(handler.frames(), (std::vector<std::string>{first, second}));
    // Both arrived at once: the first call was offered both frames, the second the rest.
    EXPECT_EQ(handler.offered(), (std::vector<int>{int(first.size() + second.size()), int(second.size())}));
}

TEST_F(ClientTest, AFrameSplitOverTwoReceivesIsDeliveredOnce) {
    connect();
    // Set once connected, so that it applies to the frame the server sends back. That frame is 327
    // bytes long; the first call sees a part of it and takes nothing.
    server.setFault(devserver::SocketFault::SplitFrames);
    std::string frame = sockettest::frameBytes(5, "{\"text\":\"" + std::string(300, 'q') + "\"}");
    client->sendData(frame.data(), int(frame.size()));
    ASSERT_TRUE(waitFor([&] { return handler.frames().size() == 1; }));
    EXPECT_EQ(handler.frames()[0], frame);
    std::vector<int> offered = handler.offered();
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_LT(offered[0], int(frame.size()));
}

TEST_F(ClientTest, RefusedTwiceReportsConnectFailed) {
    server.setFault(devserver::SocketFault::Refuse);
    client->startClient(&handler, 4096, kDelayMs);
    ASSERT_TRUE(waitFor([&] { return !handler.events().empty(); }));
    EXPECT_EQ(handler.events(), std::vector<int>{NetworkHandler::EventConnectFailed});
    // Read without a wait: the client has to be idle already when it reports the failure.
    EXPECT_TRUE(client->isSleep());
}

TEST_F(ClientTest, UnknownHostReportsConnectFailed) {
    // The .invalid top-level domain is reserved and does not resolve, so the attempt fails at the
    // name lookup, before any server is involved.
    client->setAddress("host.invalid", "80", 4);
    client->startClient(&handler, 4096, kDelayMs);
    ASSERT_TRUE(waitFor([&] { return !handler.events().empty(); }));
    EXPECT_EQ(handler.events(), std::vector<int>{NetworkHandler::EventConnectFailed});
}

// Each way the peer can end the stream is a lost connection, and the client is idle again.
TEST_F(ClientTest, PeerEndingTheStreamIsLost) {
    const std::pair<const char*, devserver::SocketFault> cases[] = {
        {"drop", devserver::SocketFault::None},
        {"close mid-frame", devserver::SocketFault::CloseMidFrame},
        {"negative length", devserver::SocketFault::Garbage},
    };
    for (const auto& c : cases) {
        RecordingHandler fresh;
        client->startClient(&fresh, 4096, kDelayMs);
        ASSERT_TRUE(waitFor([&] { return client->isConnected() && server.getConnectionCount() == 1; })) << c.first;
        // The fault is set with the connection up. The server can drop a connection by itself, but
        // the other two faults show in its answer, so the client has to send a frame to provoke
        // them.
        server.setFault(c.second);
        if (c.second == devserver::SocketFault::None) {
            server.dropConnections();
        } else {
            std::string frame = sockettest::frameBytes(1, "{\"a\":1}");
            client->sendData(frame.data(), int(frame.size()));
        }
        ASSERT_TRUE(waitFor([&] { return fresh.sawEvent(NetworkHandler::EventLost); })) << c.first;
        EXPECT_TRUE(fresh.frames().empty()) << c.first;
        EXPECT_TRUE(client->isSleep()) << c.first;
        server.setFault(devserver::SocketFault::None);
        // The next round waits for a count of exactly 1, which the old connection must not
        // satisfy.
        waitFor([&] { return server.getConnectionCount() == 0; });
        client->stopClient();
    }
}

TEST_F(ClientTest, AFrameLargerThanTheBufferIsLost) {
    // The frame is 220 bytes and cannot fit a 64-byte buffer, so the client gives up the
    // connection instead of waiting for the rest.
    connect(64);
    server.sendToAll(sockettest::frameBytes(1, "[\"" + std::string(200, 'x') + "\"]"));
    ASSERT_TRUE(waitFor([&] { return handler.sawEvent(NetworkHandler::EventLost); }));
    EXPECT_TRUE(handler.frames().empty());
}

// The first attempt waits longer than the second takes to connect, so by the time the second has
// connected the first would have reported.
TEST_F(ClientTest, StopRetiresAConnectingWorkerSilently) {
    RecordingHandler retired;
    client->startClient(&retired, 4096, 50);
    client->stopClient();
    EXPECT_TRUE(client->isSleep());
    // With 200 ms here against 50 ms above, a first worker that survived the stop would have time
    // to report before this one connects.
    client->startClient(&handler, 4096, 200);
    ASSERT_TRUE(waitFor([&] { return client->isConnected(); }));
    EXPECT_TRUE(retired.events().empty());
    EXPECT_EQ(handler.events(), std::vector<int>{NetworkHandler::EventConnected});
    EXPECT_TRUE(waitFor([&] { return server.getConnectionCount() == 1; }));
}

// What the manager does on the proxy connection: the session moves on inside NetData and reading ends there.
class OneFrameHandler : public RecordingHandler {
public:
    int NetData(int id, char* data, int length) override {
        int used = RecordingHandler::NetData(id, data, length);
        // A result above 0 means a frame was taken; an incomplete one must not move the session
        // on. The client pointer has to be set before startClient, since data may arrive at once.
        if (used > 0) client->nextSession();
        return used;
    }
    Client* client = nullptr;
};

TEST_F(ClientTest, ASessionMovedOnByTheHandlerEndsReadingAndReleasesTheSocket) {
    OneFrameHandler oneFrame;
    oneFrame.client = client.get();
    client->startClient(&oneFrame, 4096, kDelayMs);
    ASSERT_TRUE(waitFor([&] { return client->isConnected() && server.getConnectionCount() == 1; }));
    // Sent as one block, yet only the first frame is delivered, because the session has changed
    // before the second is offered. The closed connection is not reported as lost.
    server.sendToAll(sockettest::frameBytes(1, "[1]") + sockettest::frameBytes(2, "[2]"));
    ASSERT_TRUE(waitFor([&] { return server.getConnectionCount() == 0; }));
    EXPECT_EQ(oneFrame.frames().size(), 1u);
    EXPECT_EQ(oneFrame.events(), std::vector<int>{NetworkHandler::EventConnected});
    std::string frame = sockettest::frameBytes(3, "[]");
    EXPECT_FALSE(client->sendData(frame.data(), int(frame.size())));
}

TEST_F(ClientTest, StopEndsAConnectionWithoutAReport) {
    connect();
    client->stopClient();
    EXPECT_TRUE(client->isSleep());
    ASSERT_TRUE(waitFor([&] { return server.getConnectionCount() == 0; }));
    EXPECT_EQ(handler.events(), std::vector<int>{NetworkHandler::EventConnected});
    std::string frame = sockettest::frameBytes(1, "[]");
    EXPECT_FALSE(client->sendData(frame.data(), int(frame.size())));
    EXPECT_EQ(handler.events().size(), 1u);
}

}  // namespace
