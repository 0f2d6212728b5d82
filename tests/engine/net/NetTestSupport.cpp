/*
 * Gives network tests loopback servers to talk to and a loop that keeps main-thread callbacks
 * flowing while they wait. RawServer speaks HTTP by hand over plain sockets: its constructor binds
 * a port and, except for Backlogged, starts an accept thread, which hands each connection to a
 * thread running serve. Its destructor raises _stopping and joins them, and their waits are cut
 * into 20 ms slices so that the flag is seen soon. LocalHttpServer wraps a cpp-httplib server
 * instead and has a usable address once start has run.
 */
#include "NetTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "PumpUntil.h"
#include "eng/base/AutoreleasePool.h"
#include "eng/base/MainThreadQueue.h"

namespace nettest {

eng::HttpLimits shortLimits() {
    eng::HttpLimits limits;
    limits.connectTimeoutSeconds = 1;
    limits.totalTimeoutSeconds = 3;
    // The low-speed window is shorter than the total limit, so a stalled body can fail on its
    // speed before the total time runs out.
    limits.lowSpeedBytesPerSecond = 1024;
    limits.lowSpeedSeconds = 2;
    return limits;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool pumpFrames(const std::function<bool()>& done, double maxSeconds) {
    // Work queued for the main thread runs inside this wait; a done() that depends on such a
    // callback would otherwise stay false until maxSeconds.
    return brktest::pumpUntil(
        done,
        [] {
            eng::MainThreadQueue::getInstance()->drain();
            eng::AutoreleasePool::getInstance()->clear();
        },
        maxSeconds);
}

RawServer::RawServer(Behaviour behaviour) : _behaviour(behaviour) {
    _listenFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    bind(_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    // On Linux a backlog of 0 still admits one connection, so the loop below opens several to fill
    // the queue.
    listen(_listenFd, behaviour == Behaviour::Backlogged ? 0 : 16);
    socklen_t length = sizeof(address);
    getsockname(_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    if (behaviour == Behaviour::Backlogged) {
        // Connections of our own fill the accept queue; later handshakes are dropped by the kernel.
        for (int i = 0; i < 3; ++i) {
            // Non-blocking, because a connect that the full queue leaves unanswered would
            // otherwise hold up the constructor.
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            _queued.push_back(fd);
        }
        return;
    }
    _acceptThread = std::thread([this] { acceptLoop(); });
}

RawServer::~RawServer() {
    // The accept thread must be joined before _connections is walked, since it is the one that
    // adds to it. The listening socket closes last because that thread polls it.
    _stopping = true;
    if (_acceptThread.joinable()) _acceptThread.join();
    for (int fd : _queued) close(fd);
    for (std::thread& t : _connections) t.join();
    close(_listenFd);
}

bool RawServer::waitReadable(int fd, int milliseconds) const {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, milliseconds) > 0;
}

void RawServer::acceptLoop() {
    while (!_stopping) {
        if (!waitReadable(_listenFd, 20)) continue;
        int fd = accept(_listenFd, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> guard(_lock);
        _connections.emplace_back([this, fd] {
            serve(fd);
            close(fd);
        });
    }
}

void RawServer::serve(int fd) {
    std::string request;
    char buffer[4096];
    // The end of the headers may arrive split over two reads, so the search covers the whole text
    // gathered so far.
    while (!_stopping && request.find("\r\n\r\n") == std::string::npos) {
        if (!waitReadable(fd, 20)) continue;
        ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) return;
        request.append(buffer, size_t(n));
    }
    auto sendAll = [&](const std::string& data) {
        // MSG_NOSIGNAL turns a write to a client that has hung up into an error; a SIGPIPE would
        // end the test process.
        return send(fd, data.data(), data.size(), MSG_NOSIGNAL) == ssize_t(data.size());
    };
    switch (_behaviour) {
        case Behaviour::Backlogged:  // never accepted, so never served
        case Behaviour::Silent:
            while (!_stopping) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return;
        case Behaviour::Trickle:
            if (!sendAll("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")) return;
            for (int tick = 0; !_stopping; ++tick) {
                // 50 ticks of 20 ms make one byte a second, the first at tick 0; the promised
                // 100000 bytes would take over a day.
                if (tick % 50 == 0 && !sendAll("x")) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return;
        case Behaviour::Truncated:
            sendAll("HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n" + std::string(100 * 1024, 'y'));
            return;
    }
}

LocalHttpServer::LocalHttpServer(std::unique_ptr<httplib::Server> server) : _server(std::move(server)) {}

LocalHttpServer::~LocalHttpServer() {
    _server->stop();
    if (_thread.joinable()) _thread.join();
}

void LocalHttpServer::start() {
    // Binding on the calling thread sets _port before the server thread exists, so url() is right
    // once start returns.
    _port = _server->bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server->listen_after_bind(); });
    while (!_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string LocalHttpServer::url(const std::string& scheme) const {
    return scheme + "://127.0.0.1:" + std::to_string(_port) + "/";
}

bool writeSelfSignedCertificate(const std::string& certPath, const std::string& keyPath) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        // The name belongs to the certificate and is not freed here. Using it as issuer too makes
        // the certificate self-signed.
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        // Signing comes last because the signature covers the fields set above.
        ok = X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        FILE* certFile = std::fopen(certPath.c_str(), "wb");
        FILE* keyFile = std::fopen(keyPath.c_str(), "wb");
        ok = certFile && keyFile && PEM_write_X509(certFile, cert) &&
             PEM_write_PrivateKey(keyFile, key, nullptr, nullptr, 0, nullptr, nullptr);
        if (certFile) std::fclose(certFile);
        if (keyFile) std::fclose(keyFile);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

}  // namespace nettest
