// A TCP client kept by one detached worker thread per start: it connects over IPv4, receives into a NetBuffer
// and hands the unread bytes to its NetworkHandler until they are consumed. Each start and stop advances the
// session number, which retires the worker of an earlier attempt without a report.
// Any thread may call it. The handler is called with the client's (recursive) lock held, so once stopClient
// returns no call to the old handler is in flight; a handler may stop or restart the client from its call.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "net/NetworkHandler.h"

class Client : public std::enable_shared_from_this<Client> {
public:
    enum State { Idle = 0, Connecting = 1, Connected = 2 };

    // The shared connection of the game, made on first use.
    static Client* getInstance();
    // Workers keep the client they serve alive, so clients are always shared and a socket never outlives its worker.
    static std::shared_ptr<Client> create();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void setAddress(const std::string& host, const std::string& port, int connectionId);
    void startClient(NetworkHandler* handler, int receiveSize, int connectDelayMs);
    void stopClient();
    // Sends every byte; a failed send reports EventLost and gives false.
    bool sendData(const char* bytes, int length);

    void nextSession() { ++_session; }
    int getID() const { return _connectionId; }
    int getReceiveSize() const { return _receiveSize; }
    bool isConnected() const { return _state == Connected; }
    bool isConnecting() const { return _state == Connecting; }
    bool isSleep() const { return _state == Idle; }

    // Tries each IPv4 address of host:port; `socket` is the connected descriptor, or unchanged when none.
    void openAddr(const std::string& host, const std::string& port, int& socket);
    // Applies a worker's report; false (and nothing done) when `sessionNumber` is stale.
    bool onEvent(NetworkHandler::EventCode code, int sessionNumber, int socket);

private:
    Client() = default;
    void startWork(int sessionNumber);
    // Hands unread bytes to the handler until it wants more; false when it refused them for good.
    bool deliver(class NetBuffer& buffer, int sessionNumber);

    std::atomic<int> _connectDelay{0};
    std::atomic<int> _receiveSize{0};
    std::recursive_mutex _lock;
    std::string _host;
    std::string _port;
    std::atomic<int> _socket{-1};
    NetworkHandler* _handler = nullptr;
    std::atomic<int> _connectionId{0};
    std::atomic<int> _session{0};
    std::atomic<int> _state{Idle};
    std::atomic<bool> _started{false};
};

// When the socket is not -1: shuts it down both ways, closes it and sets it to -1.
void closeSock(int& socket);
