// The development server's socket side on 127.0.0.1: the proxy (sends one frame naming the session key and
// the game server, then closes), the game server (answers each frame with the same payload, scrambled and
// compressed as the flags say) and the ping peer (echoes raw bytes). Switchable faults imitate a bad network.
// One thread accepts, one thread serves each connection; setters and sendToAll may be called from any thread.
// Only the accepting thread opens and closes the listening socket once it runs (a socket closed while that
// thread polls it would go on listening until the poll ends).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devserver {

enum class SocketRole { Proxy, Game, Ping };

enum class SocketFault {
    None,
    CloseMidFrame,  // the next reply stops halfway and the connection closes
    Stall,          // replies wait until the fault is switched off
    Garbage,        // replies are a header with a negative data length and junk
    SplitFrames,    // each reply goes out in two writes, apart in time
    Refuse,         // the port stops listening, so connecting is refused
};

struct SocketSettings {
    std::string proxyKey = "proxy-key-0";
    std::string sessionKey = "session-key-0";
    // The type of the proxy's one frame.
    int proxyReplyType = 1;
    // Flags of the game server's replies; -1 answers with the request's flags.
    int replyFlags = -1;
    // The game server the proxy names.
    std::string serverHost = "127.0.0.1";
    int serverPort = 0;
};

bool parseSocketFault(const std::string& text, SocketFault& fault);

class SocketServer {
public:
    SocketServer(SocketRole role, const SocketSettings& settings);
    ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // Listens on `port` (0: any free port); the port, or -1.
    int start(int port = 0);
    void stop();
    int getPort() const { return _port; }

    // Returns once the fault holds: after switching to or from Refuse, connecting is refused or accepted.
    void setFault(SocketFault fault);
    void setServerPort(int port);
    void setReplyFlags(int flags);
    // Writes the bytes in one send to every open connection (several frames in one receive).
    void sendToAll(const std::string& bytes);
    // Closes every open connection, as a server that drops its players.
    void dropConnections();
    int getConnectionCount() const;
    // Frames (game) or byte runs (ping) received so far.
    int getReceivedCount() const { return _received; }

private:
    struct Connection;
    // A socket listening on `port` (0: any free port), or -1.
    static int listenOn(int port);
    // A socket bound to `port` that does not listen, or -1.
    static int bindOnly(int port);
    // Closes or reopens the listening socket as `_refusing` says; under `_listenLock`.
    void switchListening();
    // Makes the switches setFault asked the accepting thread for; on that thread, under `_listenLock`.
    void finishSwitches();
    void acceptLoop();
    void serve(std::shared_ptr<Connection> connection);
    // Sends one reply with the current fault applied; false when the connection is to end.
    bool reply(Connection& connection, const std::string& bytes);
    std::string answer(std::string& input, bool& bad);
    SocketSettings settingsCopy() const;

    SocketRole _role;
    mutable std::mutex _lock;
    SocketSettings _settings;
    std::atomic<SocketFault> _fault{SocketFault::None};
    // Guards the listening and reserving sockets and the switches between them.
    std::mutex _listenLock;
    std::condition_variable _listenSwitched;
    int _listenFd = -1;
    // While refusing: bound to the port without listening, so connections are refused and no other
    // program can take the port meanwhile.
    int _reserveFd = -1;
    bool _refusing = false;
    // Whether the accepting thread runs, and so makes the switches that setFault asks for.
    bool _accepting = false;
    uint64_t _switchesAsked = 0;
    uint64_t _switchesDone = 0;
    int _port = -1;
    std::atomic<bool> _stopping{false};
    std::atomic<int> _received{0};
    std::vector<std::shared_ptr<Connection>> _connections;
    std::vector<std::thread> _threads;
    std::thread _acceptThread;
};

}  // namespace devserver
