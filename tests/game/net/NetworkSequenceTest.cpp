// The manager's connection against the development server's proxy, game server and ping peer.
#include <gtest/gtest.h>

#include <ctime>

#include "HubTestSupport.h"
#include "SocketServer.h"
#include "SocketTestSupport.h"
#include "net/Client.h"
#include "net/Packet.h"
#include "net/PingNetwork.h"

using hubtest::Seen;

namespace {

// Event type the proxy is told to use for its reply, and the one openSession() waits for.
constexpr int kProxyReply = 1;
// Moves only when a test adds to it, so time measured on it does not depend on how fast the
// machine runs.
double g_now = 5000;
double fakeClock() { return g_now; }
std::time_t g_wall = 0;
std::time_t fakeWall() { return g_wall; }
// Seconds since the epoch of a UTC date and hour.
std::time_t utc(int year, int month, int day, int hour) {
    std::tm t{};
    // tm counts years from 1900 and months from 0: March 2026 is stored as 126 and 2.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    // timegm reads the fields as UTC whatever TZ says, where mktime would apply the local zone.
    return timegm(&t);
}

// Runs a game server and a proxy on local ports and connects the manager to them. The manager asks
// the proxy for a key while its own is timed out, and goes straight to the game server while the
// key is fresh.
class NetworkSequenceTest : public hubtest::HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        settings.proxyKey = "proxy-secret";
        settings.sessionKey = "session-secret";
        settings.proxyReplyType = kProxyReply;
        game = std::make_unique<devserver::SocketServer>(devserver::SocketRole::Game, settings);
        ASSERT_GT(game->start(), 0);
        // The port is known only after start(), and the proxy must be built from settings that
        // already hold it, since its reply tells the client where the game server is.
        settings.serverPort = game->getPort();
        proxy = std::make_unique<devserver::SocketServer>(devserver::SocketRole::Proxy, settings);
        ASSERT_GT(proxy->start(), 0);
        manager->setProxyIp("127.0.0.1");
        manager->setProxyPort(std::to_string(proxy->getPort()));
        manager->setProxyKey(settings.proxyKey);
        manager->resetKey();
    }
    void TearDown() override {
        manager->setWallClock(nullptr);
        // The ping monitor is a singleton that outlives the test, so it is stopped and its fake
        // clock removed here. Otherwise the next test would inherit both.
        PingNetwork::getInstance()->stop();
        PingNetwork::getInstance()->setClock(nullptr);
        manager->closeNetwork(false);
        HubTest::TearDown();
    }

    // Looks at everything recorded since the last takeSeen(). To wait for a second event of the
    // same type and value, call takeSeen() first, or the old one satisfies the wait at once.
    bool sawEvent(int type, int value = 0) {
        for (const Seen& seen : screen.seen)
            if (seen.type == type && seen.value == value) return true;
        return false;
    }
    bool waitEvent(int type, int value = 0) {
        return pumpUntil([&] { return sawEvent(type, value); });
    }
    // Everything since the last call.
    std::vector<Seen> takeSeen() {
        std::vector<Seen> seen;
        seen.swap(screen.seen);
        return seen;
    }
    // Bypasses the manager and hands finished frame bytes to the client singleton. A failed ASSERT
    // leaves only this helper, not the calling test.
    void send(uint16_t type, uint8_t flag, const std::string& field, const std::string& value) {
        Packet packet;
        packet.setType(type);
        packet.setFlag(flag);
        packet.add(field, value);
        std::vector<char> bytes;
        packet.writeJson(bytes);
        ASSERT_TRUE(Client::getInstance()->sendData(bytes.data(), int(bytes.size())));
    }
    // Through the proxy to the game server with the key it handed out.
    void openSession() {
        // A timed-out key is the precondition: it is what sends the first openNetwork() to the
        // proxy. Callers that open a session again must call resetKey() before it.
        EXPECT_TRUE(manager->isKeyTimeout());
        manager->openNetwork();
        ASSERT_TRUE(waitEvent(kProxyReply));
        std::vector<Seen> seen = takeSeen();
        // Exactly the connection and the reply, so events left over from an earlier session would
        // fail here.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].type, NetworkHandler::EventConnected);
        EXPECT_EQ(seen[0].value, SuperManager::kProxyConnection);
        Obj reply;
        reply.loadFrom(seen[1].data.data(), int(seen[1].data.size()));
        EXPECT_EQ(reply.getString("key", ""), settings.sessionKey);
        EXPECT_FALSE(manager->isKeyTimeout());

        manager->setSessionKey(reply.getString("key", ""));
        manager->setIp(reply.getString("ip", ""));
        manager->setPort(reply.getString("port", ""));
        // Same call as before, but the key is now fresh, so it connects to the game server address
        // taken from the reply.
        manager->openNetwork();
        ASSERT_TRUE(waitEvent(NetworkHandler::EventConnected, SuperManager::kServerConnection));
        // True means the watchdog was still running. It is stopped here so that it cannot close
        // the session during later frames.
        EXPECT_TRUE(manager->stopCheckTimeout());
        // The server has taken the connection too, so what it sends reaches this client.
        ASSERT_TRUE(pumpUntil([&] { return game->getConnectionCount() == 1; }));
        takeSeen();
    }

    // Both servers are built from these settings, so the key the proxy hands out is the one the
    // game server uses.
    devserver::SocketSettings settings;
    std::unique_ptr<devserver::SocketServer> game;
    std::unique_ptr<devserver::SocketServer> proxy;
};

TEST_F(NetworkSequenceTest, ProxyKeyServerPacketsPingDropAndReconnect) {
    devserver::SocketServer peer(devserver::SocketRole::Ping, settings);
    ASSERT_GT(peer.start(), 0);
    openSession();

    // Packets both ways, scrambled under the session key, then compressed as well by the server.
    send(21, Packet::kFlagScrambled, "move", "left");
    ASSERT_TRUE(waitEvent(21));
    EXPECT_EQ(takeSeen().back().data, "{\"move\":\"left\"}");
    game->setReplyFlags(Packet::kFlagScrambled | Packet::kFlagCompressed);
    send(22, Packet::kFlagScrambled, "move", "up");
    ASSERT_TRUE(waitEvent(22));
    EXPECT_EQ(takeSeen().back().data, "{\"move\":\"up\"}");

    // Two frames in one write arrive as two events in two frames, in order.
    game->sendToAll(sockettest::frameBytes(31, "[1]") + sockettest::frameBytes(32, "[2]"));
    ASSERT_TRUE(waitEvent(32));
    std::vector<Seen> two = takeSeen();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].type, 31);
    EXPECT_EQ(two[1].type, 32);
    // Only one queued event is delivered per frame, which is why the second lands exactly one
    // frame later.
    EXPECT_EQ(two[1].frame, two[0].frame + 1);

    // The monitor measures over its own connection while this one is up.
    PingNetwork* ping = PingNetwork::getInstance();
    ping->setClock(&fakeClock);
    ping->setupInfo("127.0.0.1", std::to_string(peer.getPort()));
    ping->setupTime(2, 5);
    ping->setData("ping", 4);
    ping->start();
    // Moves the fake clock and the frame time together in steps of 0.1 s. Adding 0.5 rounds to the
    // nearest step, so 2.1 s gives 21 frames even if the float product falls just below 21. That
    // passes the interval of 2 set above.
    auto advance = [&](float seconds) {
        for (int i = 0; i < int(seconds * 10 + 0.5f); ++i) {
            g_now += 0.1;
            frame(0.1f);
        }
    };
    advance(2.1f);
    ASSERT_TRUE(pumpUntil([&] { return ping->getClient()->isConnected(); }));
    while (!ping->isAwaitingReply()) advance(0.1f);
    // The fake clock stands still during this wait, so the round trip measures less than a second
    // and counts as 1.0 in the average.
    ASSERT_TRUE(pumpUntil([&] { return !ping->isAwaitingReply(); }));
    EXPECT_TRUE(ping->isFine());
    EXPECT_DOUBLE_EQ(ping->getAverage(), 1.0);

    // The server drops the connection; the key is still fresh, so reopening goes straight to the server.
    game->dropConnections();
    ASSERT_TRUE(waitEvent(NetworkHandler::EventLost, SuperManager::kServerConnection));
    takeSeen();
    EXPECT_FALSE(manager->isKeyTimeout());
    manager->openNetwork();
    ASSERT_TRUE(waitEvent(NetworkHandler::EventConnected, SuperManager::kServerConnection));
    // A scrambled exchange after reconnecting shows that the session key is still in use without
    // another visit to the proxy.
    send(23, Packet::kFlagScrambled, "again", "yes");
    ASSERT_TRUE(waitEvent(23));
    EXPECT_EQ(takeSeen().back().data, "{\"again\":\"yes\"}");
}

TEST_F(NetworkSequenceTest, TheProxyKeyLastsFiveWholeHoursAndNotAcrossTheTurnOfTheMonth) {
    const char* zone = getenv("TZ");
    // Copied before setenv, which may invalidate the text getenv returned. From then on zone only
    // tells whether TZ was set.
    const std::string saved = zone ? zone : "";
    // Fixes local time to UTC, so the dates below fall on the same day and in the same month on
    // every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    manager->setWallClock(&fakeWall);
    // Ages of 5, 6, 4 and 3 hours. The last key is the youngest yet times out, because it was
    // issued on 31 March and checked on 1 April.
    struct Case {
        const char* what;
        std::time_t keyAt, now;
        bool timedOut;
    } cases[] = {
        {"five hours on", utc(2026, 3, 10, 8), utc(2026, 3, 10, 13), false},
        {"six hours on", utc(2026, 3, 10, 8), utc(2026, 3, 10, 14), true},
        {"over midnight", utc(2026, 3, 10, 22), utc(2026, 3, 11, 2), false},
        {"into the next month", utc(2026, 3, 31, 23), utc(2026, 4, 1, 2), true},
    };
    for (const Case& c : cases) {
        manager->resetKey();
        // Set before the session opens, so the key is stamped with keyAt. Moving the clock to now
        // afterwards gives the key its age.
        g_wall = c.keyAt;
        openSession();
        g_wall = c.now;
        EXPECT_EQ(manager->isKeyTimeout(), c.timedOut) << c.what;
        // Leaves no event behind, which the next round relies on: openSession() expects exactly
        // two.
        manager->closeNetwork(false);
    }
    // A TZ that was not set is removed again, because an empty value would not mean the same as
    // none.
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(NetworkSequenceTest, TheWatchdogClosesAndLeavesOneClosedEvent) {
    // The stalled proxy accepts the connection but sends no reply, so nothing stops the watchdog.
    proxy->setFault(devserver::SocketFault::Stall);
    manager->openNetwork();
    ASSERT_TRUE(waitEvent(NetworkHandler::EventConnected, SuperManager::kProxyConnection));
    manager->pushEvent(-5, "queued");
    manager->pushEvent(-6, "queued");
    // Drops only the connected event. The two pushed events are still in the manager's queue, as
    // no frame has run since.
    takeSeen();
    frame(9.9f);  // delivers -5
    frame(0.2f);  // the watchdog runs out first: the queue becomes one EventClosed
    std::vector<Seen> seen = takeSeen();
    // Together the two frames make 10.1 s. The first delivers -5 within the limit, the second
    // passes it, and -6 is discarded with the rest of the queue.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].type, -5);
    EXPECT_EQ(seen[1].type, NetworkHandler::EventClosed);
    EXPECT_EQ(manager->getEventCount(), 0u);
    // False because the watchdog has already run out and there is nothing left to stop.
    EXPECT_FALSE(manager->stopCheckTimeout());
    // The stopped connection reports nothing more.
    proxy->setFault(devserver::SocketFault::None);
    ASSERT_TRUE(pumpUntil([&] { return proxy->getConnectionCount() == 0; }));
    for (int i = 0; i < 5; ++i) frame(0.f);
    EXPECT_TRUE(takeSeen().empty());
}

TEST_F(NetworkSequenceTest, FramesThatCanNeverCompleteDropTheConnection) {
    openSession();
    devserver::Frame header;
    // Only a header is sent in each case, so the client must decide from the announced length. A
    // data length equal to the receive size can never fit, because the 16 header bytes come on top
    // of it.
    const std::pair<const char*, std::string> cases[] = {
        {"negative length", devserver::encodeHeader(header, -1) + "xx"},
        {"beyond the receive buffer", devserver::encodeHeader(header, SuperManager::kServerReceiveSize)},
    };
    for (const auto& c : cases) {
        game->sendToAll(c.second);
        ASSERT_TRUE(waitEvent(NetworkHandler::EventLost, SuperManager::kServerConnection)) << c.first;
        takeSeen();
        manager->openNetwork();
        ASSERT_TRUE(waitEvent(NetworkHandler::EventConnected, SuperManager::kServerConnection)) << c.first;
        takeSeen();
        // The client may see its connection before the server has registered it. Without this wait
        // the next sendToAll() could reach nobody.
        ASSERT_TRUE(pumpUntil([&] { return game->getConnectionCount() == 1; }));
    }
}

// Frames that arrive faster than the screen takes them fill the queue up to its bounds; the peer is then lost.
TEST_F(NetworkSequenceTest, AServerFloodingTheQueueIsLostAtItsBounds) {
    // Each case aims at a different bound. The first sends 500 frames more than the queue may
    // hold, the second stays low in number but carries 400 times 200 KiB, about 78 MiB.
    struct Case {
        const char* what;
        size_t frames;
        size_t payloadBytes;
    } cases[] = {
        {"many small frames", SuperManager::kMaxQueuedEvents + 500, 8},
        {"few large frames", 400, 200 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->resetKey();
        openSession();
        // With no screen to take events the queue can only grow, even though pumpUntil keeps
        // running frames.
        manager->setScreen(nullptr);
        std::string one = sockettest::frameBytes(60, R"({"f":")" + std::string(c.payloadBytes, 'f') + R"("})");
        std::string flood;
        for (size_t i = 0; i < c.frames; ++i) flood += one;
        game->sendToAll(flood);
        ASSERT_TRUE(pumpUntil([&] { return game->getConnectionCount() == 0; }));
        size_t queued = manager->getEventCount();
        // The queue ends with one EventLost on top of the accepted frames. Fewer than frames + 1
        // entries therefore means that at least one frame was turned away.
        EXPECT_LT(queued, c.frames + 1);
        EXPECT_LE(queued, SuperManager::kMaxQueuedEvents + 1);
        EXPECT_LE(manager->getQueuedBytes(), SuperManager::kMaxQueuedBytes + 100);
        manager->setScreen(&screen);
        // One event per frame, so this many frames empty the queue exactly. The accepted packets
        // come first and the loss last.
        for (size_t i = 0; i < queued; ++i) frame(0.f);
        std::vector<Seen> seen = takeSeen();
        ASSERT_EQ(seen.size(), queued);
        EXPECT_EQ(seen.front().type, 60);
        EXPECT_EQ(seen.back().type, NetworkHandler::EventLost);
        EXPECT_EQ(manager->getQueuedBytes(), 0u);
    }
}

TEST_F(NetworkSequenceTest, CompressedRepliesInflatePastTheReceiveSizeButNotPastTheCap) {
    openSession();
    // Small on the wire, larger than the receive buffer once inflated: a whole message.
    const std::string wide = "[\"" + std::string(2 * SuperManager::kServerReceiveSize, 'a') + "\"]";
    game->sendToAll(sockettest::frameBytes(50, wide, Packet::kFlagCompressed));
    ASSERT_TRUE(waitEvent(50));
    EXPECT_EQ(takeSeen().back().data, wide);

    // Past the fixed cap the peer is at fault: the connection is lost, and no empty message arrives.
    const std::string bomb = "[\"" + std::string(Packet::kMaxInflated + 1, 'a') + "\"]";
    game->sendToAll(sockettest::frameBytes(51, bomb, Packet::kFlagCompressed));
    ASSERT_TRUE(waitEvent(NetworkHandler::EventLost, SuperManager::kServerConnection));
    // Events arrive in order, so a packet of type 51 would have been seen before the loss.
    EXPECT_FALSE(sawEvent(51));
}

TEST_F(NetworkSequenceTest, AnUnreadablePayloadStillArrivesAsAnInvalidPacket) {
    openSession();
    // Starts as true so that the check below fails if the callback never sees the packet.
    bool valid = true;
    screen.onEvent = [&](NvEvent* event) {
        if (event->type == 40) valid = static_cast<Packet*>(event->data)->isValid();
    };
    game->sendToAll(sockettest::frameBytes(40, "{broken"));
    ASSERT_TRUE(waitEvent(40));
    EXPECT_FALSE(valid);
    // An answer to this packet proves that the unreadable payload did not cost the connection.
    send(41, 0, "after", "ok");
    EXPECT_TRUE(waitEvent(41));
}

TEST_F(NetworkSequenceTest, ARefusedServerReportsConnectFailed) {
    proxy->setFault(devserver::SocketFault::Refuse);
    manager->openNetwork();
    ASSERT_TRUE(waitEvent(NetworkHandler::EventConnectFailed, SuperManager::kProxyConnection));
    proxy->setFault(devserver::SocketFault::None);
}

TEST(NetworkBufferTest, GrowsOnlyWhenAskedForMore) {
    hubtest::writableFolder();
    hubtest::TestManager* manager = new hubtest::TestManager();
    // The same pointer for 10 and 102400 bytes means the first buffer already has room for both.
    char* first = manager->getNetworkBuffer(10);
    EXPECT_EQ(manager->getNetworkBuffer(102400), first);
    char* grown = manager->getNetworkBuffer(200000);
    // Writes the last byte asked for, so a buffer that is too short shows up under a memory
    // checker. The pointer in first is not used once the buffer has grown.
    grown[199999] = 1;
    EXPECT_EQ(manager->getNetworkBuffer(150000), grown);
    manager->release();
}

}  // namespace
