// Fuzzes the socket receive loop itself: a peer on a real loopback connection sends the input in pieces and
// hangs up, and the client's worker receives it into its buffer and hands it to the central manager's frame
// handler (server or proxy connection) or the ping's. Whatever arrives, the connection ends cleanly.
// The first byte picks the handler and the size of the pieces; the rest is the stream.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzFolder.h"
#include "eng/base/FileUtils.h"
#include "net/Client.h"
#include "net/PingNetwork.h"
#include "net/SuperManager.h"

namespace {

int g_listener = -1;
int g_port = 0;

void listenOnce() {
    g_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(g_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(g_listener, 4) != 0)
        std::abort();
    socklen_t length = sizeof(address);
    getsockname(g_listener, reinterpret_cast<sockaddr*>(&address), &length);
    g_port = ntohs(address.sin_port);
}

// Threads of this process, from /proc.
int threadCount() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    int threads = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Threads: %d", &threads) == 1) break;
    std::fclose(status);
    return threads;
}

// Waits up to `ms` for `fd` to be readable. libFuzzer's timeout timer interrupts the wait with a signal: wait on
// for what is left of the time.
bool readable(int fd, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int result = poll(&p, 1, ms);
        if (result >= 0) return result == 1;
        if (errno != EINTR) return false;
        ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                   .count()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    useFuzzWritableFolder("socket");
    listenOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    static SuperManager* hub = [] {
        auto* made = new SuperManager();
        made->setSessionKey("fuzzkey");
        made->setProxyKey("proxykey");
        return made;
    }();
    static std::shared_ptr<Client> pingClient = Client::create();
    const int threadsBefore = threadCount();
    // A worker stopped just before it connected leaves its connection in the queue: drop those first, so that
    // the one accepted below is this input's.
    while (readable(g_listener, 0)) close(accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC));
    const int route = data[0] % 3;
    const size_t piece = 1 + (data[0] >> 2) * 97;
    Client* client = Client::getInstance();
    if (route == 2) {
        client = pingClient.get();
        PingNetwork::getInstance()->setData("ping", 4);
        client->setAddress("127.0.0.1", std::to_string(g_port), PingNetwork::kConnectionId);
        client->startClient(PingNetwork::getInstance(), PingNetwork::kReceiveSize, 0);
    } else {
        int id = route == 0 ? SuperManager::kServerConnection : SuperManager::kProxyConnection;
        int receive = route == 0 ? SuperManager::kServerReceiveSize : SuperManager::kProxyReceiveSize;
        client->setAddress("127.0.0.1", std::to_string(g_port), id);
        client->startClient(hub, receive, 0);
    }
    if (!readable(g_listener, 60000)) {
        std::fprintf(stderr, "no connection: route %d, connecting %d, connected %d\n", route, client->isConnecting(),
                     client->isConnected());
        std::abort();
    }
    int peer;
    do peer = accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
    while (peer < 0 && errno == EINTR);
    if (peer < 0) std::abort();
    for (size_t at = 1; at < size; at += piece) {
        size_t n = size - at < piece ? size - at : piece;
        ssize_t sent;
        do sent = send(peer, data + at, n, MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        if (sent <= 0) break;
    }
    shutdown(peer, SHUT_WR);
    // The client hangs up once it has read to the end or given up on the stream. Inflating and parsing a stream
    // of payloads takes a while under the sanitizers; a real hang ends as libFuzzer's per-input timeout.
    char sink[4096];
    for (;;) {
        if (!readable(peer, 60000)) {
            std::fprintf(stderr, "no hang-up: route %d, connected %d\n", route, client->isConnected());
            std::abort();
        }
        ssize_t got = recv(peer, sink, sizeof sink, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
    }
    close(peer);
    client->stopClient();
    hub->clearEvents();
    // The worker is detached: let it finish exiting, so that what it frees at its end is not taken for a leak.
    for (int i = 0; i < 20000 && threadCount() > threadsBefore; ++i) usleep(100);
    return 0;
}
