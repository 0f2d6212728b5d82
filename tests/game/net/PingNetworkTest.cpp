#include <gtest/gtest.h>

#include "SocketServer.h"
#include "SocketTestSupport.h"
#include "net/Client.h"
#include "net/PingNetwork.h"

using sockettest::waitFor;

namespace {

double g_now = 1000;
double fakeClock() { return g_now; }

class StatusRecorder : public PingListener {
public:
    void onPingStatus(bool fine) override { reports.push_back(fine); }
    std::vector<bool> reports;
};

constexpr float kInterval = 4;
constexpr float kDt = 0.1f;

// The main connection up, the monitor measuring against the ping peer on a clock the test moves.
class PingNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(game.start(), 0);
        ASSERT_GT(peer.start(), 0);
        Client* main = Client::getInstance();
        main->setAddress("127.0.0.1", std::to_string(game.getPort()), 0);
        main->startClient(&mainHandler, 4096, 1);
        ASSERT_TRUE(waitFor([&] { return main->isConnected(); }));

        ping->setClock(&fakeClock);
        ping->setupInfo("127.0.0.1", std::to_string(peer.getPort()));
        ping->setupTime(kInterval, 5);
        ping->setData("ping", 4);
        ping->start();
        // The monitor connects once an interval has passed.
        advance(kInterval + kDt);
        ASSERT_TRUE(waitFor([&] {
            ping->update(0);
            return ping->getClient()->isConnected();
        }));
        // Reports from here on: what earlier runs left to report is not this test's.
        ping->setListener(&status);
    }
    void TearDown() override {
        ping->stop();
        ping->setListener(nullptr);
        ping->setClock(nullptr);
        Client::getInstance()->stopClient();
    }

    // Frames of game time on the monitor's clock.
    void advance(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kDt) {
            g_now += kDt;
            ping->update(kDt);
        }
    }
    // A ping whose reply is held for `seconds`: sent by the frames, answered after the clock moved on.
    void roundTrip(double seconds) {
        peer.setFault(devserver::SocketFault::Stall);
        int before = peer.getReceivedCount();
        while (!ping->isAwaitingReply()) advance(kDt);
        ASSERT_TRUE(waitFor([&] { return peer.getReceivedCount() > before; }));
        g_now += seconds;
        peer.setFault(devserver::SocketFault::None);
        ASSERT_TRUE(waitFor([&] { return !ping->isAwaitingReply(); }));
        ping->update(0);
    }

    devserver::SocketServer game{devserver::SocketRole::Game, devserver::SocketSettings()};
    devserver::SocketServer peer{devserver::SocketRole::Ping, devserver::SocketSettings()};
    sockettest::RecordingHandler mainHandler;
    StatusRecorder status;
    PingNetwork* ping = PingNetwork::getInstance();
};

TEST_F(PingNetworkTest, AQuickRoundTripCountsAsOneSecond) {
    roundTrip(0.3);
    EXPECT_DOUBLE_EQ(ping->getAverage(), 1.0);
    EXPECT_TRUE(ping->isFine());
    EXPECT_TRUE(status.reports.empty());
}

TEST_F(PingNetworkTest, OneSlowRoundTripWarnsAndTheNextIsSlow) {
    roundTrip(0);
    roundTrip(2.0);  // average 1.5: slow, but only a warning
    EXPECT_DOUBLE_EQ(ping->getAverage(), 1.5);
    EXPECT_TRUE(ping->isFine());
    roundTrip(3.0);  // average 2.0: slow again
    EXPECT_FALSE(ping->isFine());
    EXPECT_EQ(status.reports, std::vector<bool>{false});
    roundTrip(0);
    EXPECT_TRUE(ping->isFine());
    EXPECT_EQ(status.reports, (std::vector<bool>{false, true}));
}

TEST_F(PingNetworkTest, AnOutlierIsIgnored) {
    roundTrip(0);
    roundTrip(3.5);  // at least the average + 2 s
    EXPECT_DOUBLE_EQ(ping->getAverage(), 1.0);
    EXPECT_TRUE(ping->isFine());
}

TEST_F(PingNetworkTest, ALostPeerIsNotFineAndReconnects) {
    roundTrip(0);
    peer.dropConnections();
    // The worker marks the client idle a moment before the monitor hears of the loss: wait for the report.
    ASSERT_TRUE(waitFor([&] {
        ping->update(0);
        return !status.reports.empty();
    }));
    EXPECT_TRUE(ping->getClient()->isSleep());
    EXPECT_EQ(status.reports, std::vector<bool>{false});
    advance(kInterval + kDt);
    ASSERT_TRUE(waitFor([&] {
        ping->update(0);
        return ping->getClient()->isConnected();
    }));
    EXPECT_TRUE(ping->isFine());
    EXPECT_EQ(status.reports, (std::vector<bool>{false, true}));
}

}  // namespace
