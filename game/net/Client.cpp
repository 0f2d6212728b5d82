/*
 * Connects, receives and sends over a TCP socket whose lifetime is guarded by a session number
 * instead of a thread join. A start hands its worker the current session; the worker connects,
 * reports through onEvent and then loops between receiving and deliver until that number is no
 * longer current. Stopping or losing the connection bumps the number and shuts the socket down,
 * which ends a blocked receive, and the worker then closes its own descriptor. Reports from
 * senders and workers pass through onEvent under the lock, so stale ones are dropped there.
 */
#include "net/Client.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "data/entry.h"
#include "eng/net/TcpSockets.h"
#include "net/NetBuffer.h"

namespace {

// Unread bytes past this share of the buffer move to the front before the next receive.
constexpr double kCompactFill = 0.9;

// Wakes a worker blocked in receive on its socket; the worker closes the descriptor itself, so the number is
// never reused under it.
void wake(int socket) {
    if (socket != -1) ::shutdown(socket, SHUT_RDWR);
}

}  // namespace

void closeSock(int& socket) {
    if (socket == -1) return;
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    socket = -1;
}

Client* Client::getInstance() {
    static std::shared_ptr<Client> instance = create();
    return instance.get();
}

std::shared_ptr<Client> Client::create() { return std::shared_ptr<Client>(new Client()); }

Client::~Client() = default;

// A worker copies host and port once when it begins, so a new address counts from the next start,
// while the connection id is read afresh for each handler call.
void Client::setAddress(const std::string& host, const std::string& port, int connectionId) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    _host = host;
    _port = port;
    _connectionId = connectionId;
}

void Client::startClient(NetworkHandler* handler, int receiveSize, int connectDelayMs) {
    stopClient();
    int session = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        _handler = handler;
        _receiveSize = receiveSize;
        _connectDelay = connectDelayMs;
        _started = true;
        _state = Connecting;
        // Read under the lock that stored the handler, after stopClient has retired any earlier
        // worker.
        session = _session;
    }
    std::shared_ptr<Client> self = shared_from_this();
    std::thread([self, session] { self->startWork(session); }).detach();
}

void Client::stopClient() {
    // The exchange lets one caller do the teardown; stopping a client that was never started
    // changes nothing, not even the session.
    if (!_started.exchange(false)) return;
    std::lock_guard<std::recursive_mutex> guard(_lock);
    _state = Idle;
    wake(_socket.exchange(-1));
    _handler = nullptr;
    ++_session;
}

bool Client::sendData(const char* bytes, int length) {
    // Both are copied up front: if the session moves on during a long send, the failure is
    // reported under the old number and onEvent ignores it.
    int session = _session;
    int socket = _socket;
    int sent = 0;
    while (sent < length) {
        ssize_t n = socket == -1 ? -1 : ::send(socket, bytes + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            onEvent(NetworkHandler::EventLost, session, -1);
            return false;
        }
        sent += static_cast<int>(n);
    }
    return true;
}

void Client::openAddr(const std::string& host, const std::string& port, int& socket) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A failed lookup leaves the caller's socket at -1, which startWork counts as a failed
    // attempt.
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return;
    for (addrinfo* address = found; address; address = address->ai_next) {
        int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (fd == -1) continue;
        if (::connect(fd, address->ai_addr, address->ai_addrlen) == 0) {
            int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            socket = fd;
            break;
        }
        std::lock_guard<std::recursive_mutex> guard(_lock);
        closeSock(fd);
    }
    ::freeaddrinfo(found);
}

bool Client::onEvent(NetworkHandler::EventCode code, int sessionNumber, int socket) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (sessionNumber != _session || !_started) return false;
    int ended = -1;
    if (code == NetworkHandler::EventConnected) {
        _state = Connected;
        _socket = socket;
    } else {
        _state = Idle;
        ended = _socket.exchange(-1);
        // Makes one loss count once. If a send fails in session 3, the number becomes 4, and the
        // worker's own report for 3 is then refused.
        ++_session;
    }
    if (_handler) _handler->NetEvent(_connectionId, code);
    // The peer sees the end only once the handler knows of it.
    wake(ended);
    return true;
}

void Client::startWork(int sessionNumber) {
    std::string host, port;
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        host = _host;
        port = _port;
    }
    int socket = -1;
    // Two attempts at most, each after the delay; where TCP sockets are unavailable the loop is
    // skipped and the connect failure is reported at once.
    for (int attempt = 0; attempt < 2 && socket == -1 && eng::kHasTcpSockets; ++attempt) {
        entry::sleepin(_connectDelay);
        if (sessionNumber != _session) return;
        openAddr(host, port, socket);
    }
    if (socket == -1) {
        onEvent(NetworkHandler::EventConnectFailed, sessionNumber, -1);
        return;
    }
    // A stale session never stores the socket, so it is this worker's to close.
    if (!onEvent(NetworkHandler::EventConnected, sessionNumber, socket)) {
        closeSock(socket);
        return;
    }
    NetBuffer buffer(_receiveSize);
    bool lost = false;
    while (!lost && sessionNumber == _session) {
        buffer.makeRoom(kCompactFill);
        // A frame larger than the buffer can never complete: no room left is a lost connection.
        ssize_t n = 0;
        if (buffer.remain() > 0) n = ::recv(socket, buffer.getDataEnd(), static_cast<size_t>(buffer.remain()), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) buffer.changeLength(static_cast<int>(n));
        lost = n <= 0 || !deliver(buffer, sessionNumber);
    }
    if (lost) onEvent(NetworkHandler::EventLost, sessionNumber, -1);
    {
        // A session moved on by the handler (nextSession) leaves the socket stored; its number dies here.
        std::lock_guard<std::recursive_mutex> guard(_lock);
        // A newer worker may have stored its own descriptor by now, so only this worker's number
        // is cleared.
        if (_socket == socket) _socket = -1;
    }
    ::close(socket);
}

bool Client::deliver(NetBuffer& buffer, int sessionNumber) {
    while (buffer.getLength() > 0) {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        // Checked again for each round because the handler may stop the client from inside
        // NetData. True here means "not lost"; the session test in startWork ends the loop.
        if (!_handler || sessionNumber != _session) return true;
        int used = _handler->NetData(_connectionId, buffer.getDataFrom(), buffer.getLength());
        if (used < 0 || used > buffer.getLength()) return false;
        // Zero means the frame is incomplete. With 100 unread bytes, a handler taking 40 is
        // offered the other 60; if it then takes 0, those 60 wait for the next receive.
        if (used == 0) return true;
        buffer.changePosition(used);
    }
    return true;
}
