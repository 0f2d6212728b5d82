/*
 * Runs a loopback TCP server that can misbehave on request. One thread accepts connections and
 * starts a further thread for each, which reads bytes, turns them into replies and sends them
 * through reply(), where the chosen fault is applied. _listenLock guards the listening sockets and
 * the switch to and from refusing; _lock guards the settings, the connections and the threads;
 * each connection has its own write lock. While the accept thread runs, it alone changes the
 * listening socket, and setFault() waits for it. stop() ends the accept thread first and the
 * connection threads after it.
 */
#include "SocketServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "Frame.h"

namespace devserver {

namespace {

constexpr int kPollMs = 10;
constexpr int kBacklog = 16;
// Between the two writes of a split frame, long enough for the reader to receive the first on its own.
constexpr auto kSplitPause = std::chrono::milliseconds(30);

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
// peer into an error return, where SIGPIPE would by default end the process.
bool sendAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t n = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes += n;
        length -= size_t(n);
    }
    return true;
}

}  // namespace

// Shared by the connection list, the serving thread and any sendToAll() in progress. The
// descriptor is closed with the last of them, so its number cannot be reused for another socket
// while one of them may still write to it.
struct SocketServer::Connection {
    int fd = -1;
    std::mutex writeLock;
    ~Connection() {
        if (fd != -1) ::close(fd);
    }
};

// An unknown name returns false and leaves `fault` as it was.
bool parseSocketFault(const std::string& text, SocketFault& fault) {
    static const std::pair<const char*, SocketFault> names[] = {
        {"none", SocketFault::None},         {"close-mid-frame", SocketFault::CloseMidFrame},
        {"stall", SocketFault::Stall},       {"garbage", SocketFault::Garbage},
        {"split", SocketFault::SplitFrames}, {"refuse", SocketFault::Refuse},
    };
    for (const auto& name : names) {
        if (text == name.first) {
            fault = name.second;
            return true;
        }
    }
    return false;
}

SocketServer::SocketServer(SocketRole role, const SocketSettings& settings) : _role(role), _settings(settings) {}

SocketServer::~SocketServer() { stop(); }

// Holds the port with a socket that is bound but not listening: clients are refused, yet the port
// stays taken.
int SocketServer::bindOnly(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    // Without address reuse first: the kernel could hand a port shared that way to another program's
    // bind to port 0. With reuse only when closed connections still linger on the port.
    for (int reuse : {0, 1}) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd == -1) return -1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return fd;
        ::close(fd);
    }
    return -1;
}

// Port 0 lets the kernel choose; start() reads the number back with getsockname.
int SocketServer::listenOn(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd == -1) return -1;
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, kBacklog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int SocketServer::start(int port) {
    std::lock_guard<std::mutex> guard(_listenLock);
    int fd = listenOn(port);
    sockaddr_in address{};
    socklen_t size = sizeof(address);
    if (fd == -1 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd != -1) ::close(fd);
        return -1;
    }
    _port = ntohs(address.sin_port);
    _listenFd = fd;
    // Applies a refusal asked for before the start. It needs _port set, since without a port it
    // does nothing.
    switchListening();
    _stopping = false;
    _accepting = true;
    _acceptThread = std::thread([this] { acceptLoop(); });
    return _port;
}

// The order matters. Once the accept thread is joined, no connection or thread can be added;
// shutting the sockets down then wakes the serving threads. They are joined without _lock because
// each takes it at its end to remove its connection, and holding it here would deadlock.
void SocketServer::stop() {
    _stopping = true;
    if (_acceptThread.joinable()) _acceptThread.join();
    {
        std::lock_guard<std::mutex> guard(_listenLock);
        for (int* held : {&_listenFd, &_reserveFd}) {
            if (*held != -1) ::close(*held);
            *held = -1;
        }
    }
    dropConnections();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> guard(_lock);
        threads.swap(_threads);
    }
    for (std::thread& thread : threads) thread.join();
}

void SocketServer::setFault(SocketFault fault) {
    std::unique_lock<std::mutex> guard(_listenLock);
    // The other faults act from the next reply on, so only a change to or from refusing goes
    // further.
    _fault = fault;
    bool refusing = fault == SocketFault::Refuse;
    if (refusing == _refusing) return;
    _refusing = refusing;
    if (!_accepting) {
        switchListening();
        return;
    }
    // The accept thread may be polling the listening socket, so it is asked to do the switch
    // between two polls. The wait releases _listenLock so that it can, and on return the port
    // really refuses or accepts.
    uint64_t asked = ++_switchesAsked;
    _listenSwitched.wait(guard, [&] { return _switchesDone >= asked; });
}

// The caller holds _listenLock. Nothing happens when the sockets already match _refusing, so a
// repeated call does no harm.
void SocketServer::switchListening() {
    if (_port == -1) return;
    if (_refusing && _listenFd != -1) {
        ::close(_listenFd);
        _listenFd = -1;
        _reserveFd = bindOnly(_port);
    } else if (!_refusing && _listenFd == -1) {
        // Listening on the reserving socket leaves no moment in which another program could take the port.
        if (_reserveFd != -1 && ::listen(_reserveFd, kBacklog) == 0) {
            _listenFd = _reserveFd;
        } else {
            if (_reserveFd != -1) ::close(_reserveFd);
            _listenFd = listenOn(_port);
        }
        _reserveFd = -1;
    }
}

void SocketServer::finishSwitches() {
    if (_switchesDone == _switchesAsked) return;
    switchListening();
    // One switch serves all requests so far, as it goes by the latest _refusing: with 5 asked and
    // 3 done, both waiting callers are released at once.
    _switchesDone = _switchesAsked;
    _listenSwitched.notify_all();
}

void SocketServer::setServerPort(int port) {
    std::lock_guard<std::mutex> guard(_lock);
    _settings.serverPort = port;
}

void SocketServer::setReplyFlags(int flags) {
    std::lock_guard<std::mutex> guard(_lock);
    _settings.replyFlags = flags;
}

SocketSettings SocketServer::settingsCopy() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _settings;
}

void SocketServer::sendToAll(const std::string& bytes) {
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard<std::mutex> guard(_lock);
        // Sending from a copy keeps _lock free while a slow client blocks a write.
        open = _connections;
    }
    for (auto& connection : open) {
        std::lock_guard<std::mutex> guard(connection->writeLock);
        sendAll(connection->fd, bytes.data(), bytes.size());
    }
}

void SocketServer::dropConnections() {
    std::lock_guard<std::mutex> guard(_lock);
    // Shutdown, not close: it wakes the serving thread, whose recv then returns 0, while the
    // descriptor stays valid for whoever still holds the connection.
    for (auto& connection : _connections) ::shutdown(connection->fd, SHUT_RDWR);
    _connections.clear();
}

int SocketServer::getConnectionCount() const {
    std::lock_guard<std::mutex> guard(_lock);
    return int(_connections.size());
}

void SocketServer::acceptLoop() {
    while (!_stopping) {
        int listenFd;
        {
            std::lock_guard<std::mutex> guard(_listenLock);
            finishSwitches();
            listenFd = _listenFd;
        }
        if (listenFd == -1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            continue;
        }
        pollfd wait{listenFd, POLLIN, 0};
        // The short timeout bounds how long stop() or a requested switch waits for this loop.
        if (::poll(&wait, 1, kPollMs) <= 0 || !(wait.revents & POLLIN)) continue;
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd == -1) continue;
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        // The list entry and the thread are added under one lock, so the new thread cannot remove
        // its connection before both are in place.
        std::lock_guard<std::mutex> guard(_lock);
        _connections.push_back(connection);
        _threads.emplace_back([this, connection] { serve(connection); });
    }
    // A last switch releases a setFault() that is still waiting; with _accepting false, later
    // callers switch the socket themselves.
    std::lock_guard<std::mutex> guard(_listenLock);
    finishSwitches();
    _accepting = false;
}

// Returns false when the connection should be closed. A stall waits before taking the write lock,
// so sendToAll() can still write to the connection meanwhile.
bool SocketServer::reply(Connection& connection, const std::string& bytes) {
    while (_fault == SocketFault::Stall && !_stopping) std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    std::lock_guard<std::mutex> guard(connection.writeLock);
    switch (_fault.load()) {
        case SocketFault::CloseMidFrame:
            sendAll(connection.fd, bytes.data(), bytes.size() / 2);
            return false;
        case SocketFault::Garbage: {
            std::string junk = encodeHeader(Frame(), -5) + std::string(64, '\x7f');
            return sendAll(connection.fd, junk.data(), junk.size());
        }
        case SocketFault::SplitFrames: {
            // A reply of 101 bytes goes out as 50 and then 51. The write lock is held through the
            // pause, so no other write lands between the halves.
            size_t half = bytes.size() / 2;
            if (!sendAll(connection.fd, bytes.data(), half)) return false;
            std::this_thread::sleep_for(kSplitPause);
            return sendAll(connection.fd, bytes.data() + half, bytes.size() - half);
        }
        default:
            return sendAll(connection.fd, bytes.data(), bytes.size());
    }
}

// The replies to the whole frames (game) or bytes (ping) at the front of `input`, which loses them.
std::string SocketServer::answer(std::string& input, bool& bad) {
    if (_role == SocketRole::Ping) {
        ++_received;
        std::string echo;
        echo.swap(input);
        return echo;
    }
    SocketSettings settings = settingsCopy();
    std::string out;
    while (true) {
        Frame frame;
        bool decoded = false;
        long size = decodeFrame(input, settings.sessionKey, frame, decoded);
        if (size < 0) bad = true;
        // Zero means that no whole frame is there yet; the rest stays in `input` until more bytes
        // arrive. A negative size marks the stream as bad, but replies to the frames before it are
        // still returned.
        if (size <= 0) break;
        input.erase(0, size_t(size));
        ++_received;
        // A negative setting leaves the flag that the client sent.
        if (settings.replyFlags >= 0) frame.flag = uint8_t(settings.replyFlags);
        out += encodeFrame(frame, settings.sessionKey);
    }
    return out;
}

void SocketServer::serve(std::shared_ptr<Connection> connection) {
    // This role reads nothing: it sends one reply as soon as the client connects and then closes.
    if (_role == SocketRole::Proxy) {
        SocketSettings settings = settingsCopy();
        Frame frame;
        frame.flag = 1;
        frame.type = uint16_t(settings.proxyReplyType);
        frame.payload = "{\"key\":\"" + settings.sessionKey + "\",\"ip\":\"" + settings.serverHost + "\",\"port\":\"" +
                        std::to_string(settings.serverPort) + "\"}";
        reply(*connection, encodeFrame(frame, settings.proxyKey));
    } else {
        std::string input;
        char chunk[65536];
        bool open = true;
        while (open && !_stopping) {
            pollfd wait{connection->fd, POLLIN, 0};
            int ready = ::poll(&wait, 1, kPollMs);
            if (ready == 0) continue;
            ssize_t n = ready < 0 ? -1 : ::recv(connection->fd, chunk, sizeof(chunk), 0);
            if (n <= 0) break;
            input.append(chunk, size_t(n));
            bool bad = false;
            std::string out = answer(input, bad);
            if (!out.empty()) open = reply(*connection, out);
            // Checked after the reply, so that answers to good frames go out before the connection
            // ends.
            if (bad) open = false;
        }
    }
    ::shutdown(connection->fd, SHUT_RDWR);
    std::lock_guard<std::mutex> guard(_lock);
    // dropConnections() may have emptied the list already, in which case nothing is found and
    // nothing needs removing.
    for (auto it = _connections.begin(); it != _connections.end(); ++it) {
        if (*it == connection) {
            _connections.erase(it);
            break;
        }
    }
}

}  // namespace devserver
