/*
 * Checks the frame codec and the proxy, game and ping socket services over loopback connections.
 * Peer is a small client: a test starts a service, connects Peer to its port, sends raw bytes and
 * passes what comes back to decodeFrame with the key that service uses. The remaining tests cover
 * the socket options of the parser and the port lines the real program prints.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "DevServerOptions.h"
#include "Frame.h"
#include "SocketServer.h"

namespace {

// A blocking loopback connection for talking to one socket service.
class Peer {
public:
    explicit Peer(int port) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~Peer() { ::close(_fd); }
    // MSG_NOSIGNAL turns a write to a closed connection into an error; a SIGPIPE would end the
    // whole test program.
    void send(const std::string& bytes) { ::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Everything until the peer closes or `want` bytes are in, waiting at most 5 s.
    std::string receive(size_t want = SIZE_MAX) {
        std::string in;
        char chunk[4096];
        pollfd wait{_fd, POLLIN, 0};
        while (in.size() < want && ::poll(&wait, 1, 5000) > 0) {
            ssize_t n = ::recv(_fd, chunk, sizeof(chunk), 0);
            // An orderly close and a socket error both count as closed. A timeout ends the loop
            // without setting the flag, which is how callers tell silence from a closed
            // connection.
            if (n <= 0) {
                closedByPeer = true;
                break;
            }
            in.append(chunk, size_t(n));
        }
        return in;
    }
    bool connected = false;
    bool closedByPeer = false;

private:
    int _fd = -1;
};

TEST(FrameCodec, ScramblesCompressesAndRefusesOversizedInflates) {
    // 2008 bytes of mostly one letter: they deflate to very little, yet exceed the limit of 100
    // used below, so the refusal depends on the inflated size.
    std::string text = "{\"k\":\"" + std::string(2000, 'v') + "\"}";
    std::string bytes = text;
    devserver::scramble(bytes, "key");
    EXPECT_NE(bytes, text);
    devserver::unscramble(bytes, "key");
    EXPECT_EQ(bytes, text);
    std::string out;
    // inflateBytes is not told which wrapper was used, so it has to recognise both forms itself.
    for (bool gzip : {false, true}) {
        ASSERT_TRUE(devserver::inflateBytes(devserver::deflateBytes(text, gzip), out, 1 << 20));
        EXPECT_EQ(out, text);
    }
    EXPECT_FALSE(devserver::inflateBytes(devserver::deflateBytes(text), out, 100));

    devserver::Frame frame;
    frame.flag = 3;
    frame.type = 513;
    frame.payload = text;
    std::string encoded = devserver::encodeFrame(frame, "key");
    devserver::Frame decoded;
    bool ok = false;
    // Zero means the frame is not complete yet and more bytes are needed.
    EXPECT_EQ(devserver::decodeFrame(encoded.substr(0, 20), "key", decoded, ok), 0);
    // The return value is the number of bytes used, so the four extra bytes stay for the next
    // frame.
    ASSERT_EQ(devserver::decodeFrame(encoded + "more", "key", decoded, ok), long(encoded.size()));
    EXPECT_TRUE(ok);
    EXPECT_EQ(decoded.type, 513);
    EXPECT_EQ(decoded.payload, text);
}

TEST(SocketServer, TheProxySendsOneScrambledFrameAndCloses) {
    devserver::SocketSettings settings;
    settings.proxyKey = "pk";
    settings.sessionKey = "sk";
    settings.serverPort = 4321;
    devserver::SocketServer proxy(devserver::SocketRole::Proxy, settings);
    ASSERT_GT(proxy.start(), 0);
    Peer peer(proxy.getPort());
    ASSERT_TRUE(peer.connected);
    // With no size given, this returns once the proxy closes, so the bytes are everything it sent.
    std::string bytes = peer.receive();
    EXPECT_TRUE(peer.closedByPeer);
    devserver::Frame frame;
    bool ok = false;
    // Decoding uses up the whole input, which proves there was exactly one frame.
    ASSERT_EQ(devserver::decodeFrame(bytes, "pk", frame, ok), long(bytes.size()));
    EXPECT_EQ(frame.flag, 1);
    EXPECT_EQ(frame.payload, "{\"key\":\"sk\",\"ip\":\"127.0.0.1\",\"port\":\"4321\"}");
}

TEST(SocketServer, TheGameServerAnswersWithTheFlagsItIsGiven) {
    devserver::SocketServer game(devserver::SocketRole::Game, devserver::SocketSettings());
    ASSERT_GT(game.start(), 0);
    Peer peer(game.getPort());
    devserver::Frame frame;
    frame.type = 9;
    frame.requestId = 77;
    frame.payload = "[1,2]";
    std::string plain = devserver::encodeFrame(frame, "session-key-0");
    peer.send(plain);
    // The first answer has to match the request byte for byte, header and scrambled payload
    // included.
    EXPECT_EQ(peer.receive(plain.size()), plain);
    game.setReplyFlags(2);
    peer.send(plain);
    std::string compressed = peer.receive(16);
    // Byte 12 is taken as the payload length behind a 16-byte header, which is enough while the
    // payload stays under 256 bytes. With a length of 13 and 16 bytes already in, 13 more are
    // requested; with all 29 in, the request is for 0 and returns at once.
    compressed += peer.receive(size_t(uint8_t(compressed[12])) + 16 - compressed.size());
    devserver::Frame answer;
    bool ok = false;
    ASSERT_GT(devserver::decodeFrame(compressed, "session-key-0", answer, ok), 0);
    EXPECT_EQ(answer.flag, 2);
    EXPECT_EQ(answer.requestId, 77u);
    EXPECT_EQ(answer.payload, "[1,2]");
    EXPECT_EQ(game.getReceivedCount(), 2);

    // A header no frame can have ends the connection.
    peer.send(devserver::encodeHeader(frame, -1));
    peer.receive();
    EXPECT_TRUE(peer.closedByPeer);
}

TEST(SocketServer, RefusingStopsListeningUntilSwitchedBack) {
    devserver::SocketServer ping(devserver::SocketRole::Ping, devserver::SocketSettings());
    int port = ping.start();
    ASSERT_GT(port, 0);
    ping.setFault(devserver::SocketFault::Refuse);
    // The temporary Peer closes its socket at the end of the statement. The same port number is
    // used again below, so switching the fault off must bring the listener back on that port.
    EXPECT_FALSE(Peer(port).connected);
    ping.setFault(devserver::SocketFault::None);
    Peer peer(port);
    ASSERT_TRUE(peer.connected);
    peer.send("ping");
    EXPECT_EQ(peer.receive(4), "ping");
}

TEST(DevServerOptions, ParsesTheSocketSwitches) {
    const char* argv[] = {"devserver", "--proxy-port",   "7001", "--game-port",   "7002", "--ping-port",
                          "7003",      "--proxy-key",    "p",    "--session-key", "s",    "--reply-flags",
                          "3",         "--socket-fault", "split"};
    devserver::DevServerOptions options;
    std::string error;
    // 15 is the program name plus seven pairs of switch and value.
    ASSERT_TRUE(devserver::parseOptions(15, argv, options, error)) << error;
    EXPECT_EQ(options.proxyPort, 7001);
    EXPECT_EQ(options.gamePort, 7002);
    EXPECT_EQ(options.pingPort, 7003);
    EXPECT_EQ(options.socket.proxyKey, "p");
    EXPECT_EQ(options.socket.sessionKey, "s");
    EXPECT_EQ(options.socket.replyFlags, 3);
    EXPECT_EQ(options.socketFault, devserver::SocketFault::SplitFrames);
    const char* bad[] = {"devserver", "--socket-fault", "sometimes"};
    EXPECT_FALSE(devserver::parseOptions(3, bad, options, error));
}

TEST(DevServerProgram, PrintsTheSocketPorts) {
    std::string command = std::string(BRK_BINARY_DIR) + "/devserver --exit-after 0.5";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    char line[128];
    std::vector<std::string> names;
    // The loop ends when the program exits after half a second and its end of the pipe closes.
    while (std::fgets(line, sizeof(line), out)) {
        char name[16];
        int port = 0;
        // %15s leaves room for the terminator in name. Lines of another form are skipped, while
        // the comparison below also fixes the order of the four services.
        if (std::sscanf(line, "%15s 127.0.0.1:%d", name, &port) == 2 && port > 0) names.push_back(name);
    }
    EXPECT_EQ(pclose(out), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"listening", "proxy", "game", "ping"}));
}

}  // namespace
