// The connection monitor: while the main connection is up, sends a payload over a second connection of its
// own (or a client it is given) every interval, averages the last five round trips and reports whether the
// network is fine or slow; one slow round trip is only a warning. update runs on the main thread; NetEvent
// and NetData on the client's worker, onPacket on the main connection's; the measurements share one lock,
// never held while calling into a client.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "net/NetworkHandler.h"

class Client;

class PingListener {
public:
    virtual ~PingListener() = default;
    virtual void onPingStatus(bool fine) = 0;
};

class PingNetwork : public NetworkHandler {
public:
    static constexpr int kConnectionId = 2;
    static constexpr int kReceiveSize = 51200;
    static constexpr int kConnectDelayMs = 200;
    static constexpr int kSamples = 5;
    // Wall-clock seconds; replaceable so that round trips can be stepped in tests.
    using Clock = double (*)();

    static PingNetwork* getInstance();
    PingNetwork();
    ~PingNetwork() override;

    void setupInfo(const std::string& host, const std::string& port);
    void setupTime(float interval, float connectTimeout);
    void setData(const char* bytes, int length);
    // Measures over `client` (not owned) instead of its own connection; null returns to a connection of its own.
    void setClient(Client* client);
    void setListener(PingListener* listener) { _listener = listener; }
    void setClock(Clock clock) { _clock = clock ? clock : &wallClock; }

    void start();
    void stop();
    void update(float dt);
    void onPacket();
    bool isFine() const { return _fine; }
    double getAverage() const;
    bool isAwaitingReply() const;
    Client* getClient() const { return _client; }

    void NetEvent(int connectionId, EventCode code) override;
    int NetData(int connectionId, char* data, int length) override;

private:
    static double wallClock();
    // The interval, halved while the last round trip was a warning.
    double currentInterval() const { return _fineBefore ? _interval : _interval / 2; }
    void onSlow();
    void onFine();
    // Clears the measurements (under the lock), then stops an own client when asked.
    void reset(bool stopClient);

    double _sendTime = 0;
    double _sinceLast = 0;
    double _average = 2.0;
    double _samples[kSamples] = {};
    int _sampleIndex = 0;
    bool _awaiting = false;
    std::shared_ptr<Client> _own;
    Client* _client = nullptr;
    PingListener* _listener = nullptr;
    std::atomic<bool> _fine{true};
    bool _lastFine = true;
    double _interval = 0;
    double _connectTimeout = 0;
    mutable std::mutex _lock;
    std::string _payload;
    std::atomic<bool> _started{false};
    bool _fineBefore = true;
    Clock _clock = &wallClock;
};
