// The manager's side of the socket connection: opening through the proxy or to the server, the watchdog,
// and turning the client's reports into queued events.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "net/Client.h"
#include "net/NvEvent.h"
#include "net/Packet.h"
#include "net/PingNetwork.h"
#include "net/SuperManager.h"

namespace {

// A session key older than this many hours is fetched again from the proxy.
constexpr int kKeyHours = 5;
constexpr int kMinNetworkBuffer = 102400;

}  // namespace

int SuperManager::hourStamp() const {
    std::time_t now = _wallClock.load()();
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_mday * 24 + local.tm_hour;
}

void SuperManager::openNetwork() {
    startCheckTimeout();
    Client* client = Client::getInstance();
    client->stopClient();
    if (isKeyTimeout() || _ip.empty()) {
        client->setAddress(_proxyIp, _proxyPort, kProxyConnection);
        client->startClient(this, kProxyReceiveSize, kConnectDelayMs);
    } else {
        client->setAddress(_ip, _port, kServerConnection);
        client->startClient(this, kServerReceiveSize, kConnectDelayMs);
    }
}

void SuperManager::closeNetwork(bool notify) {
    stopCheckTimeout();
    Client::getInstance()->stopClient();
    if (!notify) return;
    clearEvents();
    pushEvent(EventClosed, "");
}

void SuperManager::resetKey() {
    _keyHour = -100;
    closeNetwork(false);
}

bool SuperManager::stopCheckTimeout() {
    bool armed = _watchdog >= 0;
    _watchdog = -1.f;
    return armed;
}

bool SuperManager::isKeyTimeout() const {
    const int age = hourStamp() - _keyHour;
    // A negative age is a stamp from a later day of the month: the month has turned since (or the clock went
    // back), and the key is at least as old as that.
    return age > kKeyHours || age < 0;
}

char* SuperManager::getNetworkBuffer(int size) {
    if (_networkBuffer && _networkBufferSize >= size) return _networkBuffer;
    std::free(_networkBuffer);
    _networkBufferSize = size > kMinNetworkBuffer ? size : kMinNetworkBuffer;
    _networkBuffer = static_cast<char*>(std::malloc(static_cast<size_t>(_networkBufferSize)));
    if (!_networkBuffer) std::abort();
    return _networkBuffer;
}

void SuperManager::NetEvent(int connectionId, EventCode code) { pushEvent(code, connectionId, ""); }

int SuperManager::NetData(int connectionId, char* data, int length) {
    Client* client = Client::getInstance();
    // A negative length or a frame beyond the receive buffer can never complete.
    int announced = Packet::announcedSize(data, length);
    if (announced < 0 || announced > client->getReceiveSize()) return -1;
    if (Packet::isPacket(data, length) == 0) return 0;
    // The proxy's reply is read under the proxy key, which becomes the session key.
    const bool proxy = connectionId == kProxyConnection;
    auto* packet = new Packet();
    int used = packet->readJson(data, length, proxy ? _proxyKey : _sessionKey);
    if (packet->isOverLimit()) {
        // Not a message that came out empty: the peer sent what no reply can be, so the connection goes.
        std::fprintf(stderr, "connection %d lost: a packet of type %d inflates past its limit\n", connectionId,
                     packet->getType());
        packet->release();
        return -1;
    }
    if (proxy) {
        client->nextSession();
        _sessionKey = _proxyKey;
        _keyHour = hourStamp();
    }
    size_t bytes = static_cast<size_t>(used) + static_cast<size_t>(packet->getReadLength());
    if (!queue(new NvEvent(packet->getType(), 0, "", packet), bytes, true)) {
        std::fprintf(stderr, "connection %d lost: it floods the event queue\n", connectionId);
        return -1;
    }
    PingNetwork::getInstance()->onPacket();
    return used;
}

void SuperManager::stepWatchdog(float dt) {
    if (_watchdog <= 0) return;
    _watchdog -= dt;
    if (_watchdog <= 0) closeNetwork(true);
}

void SuperManager::releaseNetwork() {
    Client::getInstance()->stopClient();
    std::free(_networkBuffer);
    _networkBuffer = nullptr;
    _networkBufferSize = 0;
}
