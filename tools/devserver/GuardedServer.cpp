#include "GuardedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace devserver {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Waits for the socket until the deadline or the server stops; true when it is ready for `events`.
bool waitFor(const httplib::Server& server, int fd, short events, Clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !server.is_running()) return false;
        pollfd entry{fd, events, 0};
        int ready = poll(&entry, 1, int(std::min<long long>(left, 100)));
        if (ready > 0) return (entry.revents & (events | POLLHUP | POLLERR)) != 0;
        if (ready < 0 && errno != EINTR) return false;
    }
}

void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    int got = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                   : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ip.clear();
    port = 0;
    if (got != 0 || address.ss_family != AF_INET) return;
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof(text));
    ip = text;
    port = ntohs(v4->sin_port);
}

// One connection's bytes, request after request. A request starts in its header block, which must end (a blank
// line) within the header limits; its body then gets the body limits. Reads are buffered: bytes past one
// request wait for the next.
class LimitedStream : public httplib::Stream {
public:
    LimitedStream(const httplib::Server& server, int fd, const RequestLimits& limits)
        : _server(server), _fd(fd), _limits(limits) {}

    // A new request: its header clock starts now.
    void beginRequest() {
        _inHeaders = true;
        _count = 0;
        _tail = 0;
        _bodyRefused = false;
        _deadline = after(_limits.headerSeconds);
    }
    bool hasBuffered() const { return _start < _end; }
    // A read was refused (limit, deadline, closed or broken connection): the connection ends after this answer.
    bool failed() const { return _failed; }
    // The request declared a body past the limit: no byte of it is read (the answer is 413).
    void refuseBody() { _bodyRefused = true; }

    bool is_readable() const override { return hasBuffered() || waitFor(_server, _fd, POLLIN, _deadline); }
    bool is_writable() const override { return waitFor(_server, _fd, POLLOUT, after(_limits.bodySeconds)); }

    ssize_t read(char* ptr, size_t size) override {
        if (size == 0) return 0;
        size_t allowed = (_inHeaders ? _limits.headerBytes : _limits.bodyBytes + kFraming) - _count;
        if ((!_inHeaders && _bodyRefused) || allowed == 0 || (!hasBuffered() && !fill())) {
            _failed = true;
            return -1;
        }
        size_t n = std::min({size, _end - _start, allowed});
        if (_inHeaders) {
            // The header block ends at the first blank line: hand out no byte past it as a header byte.
            for (size_t i = 0; i < n; ++i) {
                _tail = (_tail << 8) | uint8_t(_buffer[_start + i]);
                if ((_tail & 0xffffffffu) == 0x0d0a0d0au) {
                    n = i + 1;
                    std::memcpy(ptr, _buffer + _start, n);
                    _start += n;
                    _inHeaders = false;
                    _count = 0;
                    _deadline = after(_limits.bodySeconds);
                    return ssize_t(n);
                }
            }
        }
        std::memcpy(ptr, _buffer + _start, n);
        _start += n;
        _count += n;
        return ssize_t(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        size_t sent = 0;
        auto deadline = after(_limits.bodySeconds);
        while (sent < size) {
            if (!waitFor(_server, _fd, POLLOUT, deadline)) return -1;
            ssize_t n = send(_fd, ptr + sent, size - sent, MSG_NOSIGNAL);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) return -1;
            sent += size_t(n);
        }
        return ssize_t(sent);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(_fd, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(_fd, false, ip, port); }
    socket_t socket() const override { return _fd; }

private:
    // Chunked bodies carry their chunk sizes besides the bytes.
    static constexpr size_t kFraming = 64 * 1024;

    bool fill() {
        for (;;) {
            if (!waitFor(_server, _fd, POLLIN, _deadline)) return false;
            ssize_t n = recv(_fd, _buffer, sizeof(_buffer), 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) return false;
            _start = 0;
            _end = size_t(n);
            return true;
        }
    }

    const httplib::Server& _server;
    int _fd;
    const RequestLimits& _limits;
    char _buffer[16 * 1024];
    size_t _start = 0;
    size_t _end = 0;
    bool _inHeaders = true;
    bool _bodyRefused = false;
    bool _failed = false;
    size_t _count = 0;
    uint64_t _tail = 0;
    Clock::time_point _deadline = Clock::now();
};

}  // namespace

GuardedServer::GuardedServer(const RequestLimits& limits) : _limits(limits) {
    set_payload_max_length(limits.bodyBytes);
}

void GuardedServer::deepenListenQueue() {
    if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    LimitedStream stream(*this, sock, _limits);
    bool served = true;
    for (size_t i = 0; i < _limits.requestsPerConnection && is_running(); ++i) {
        if (!stream.hasBuffered() && !waitFor(*this, sock, POLLIN, after(_limits.idleSeconds))) break;
        stream.beginRequest();
        bool closed = false;
        bool last = i + 1 == _limits.requestsPerConnection;
        served = process_request(stream, last, closed, [&](httplib::Request& req) {
            // Ranges are answered by the file routes themselves (or ignored); nothing else may apply them.
            req.ranges.clear();
            const std::string length = req.get_header_value("Content-Length");
            if (length.size() > 19 ||
                (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) > _limits.bodyBytes))
                stream.refuseBody();
        });
        if (!served || closed || stream.failed()) break;
    }
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return served;
}

}  // namespace devserver
