// Packet framing and the socket receive loop, each against its floor timed alternately in every iteration:
// Packet write + read of a 4 KB JSON payload (plain, scrambled, compressed, both) against RapidJSON's own write
// and parse of the same document (targets at most 1.2x plain and scrambled, 1.6x compressed), and frames
// delivered to the handler over loopback against a floor receiver: its own thread, the same 1 MB buffer and
// recv calls, walking the frames by their announced length (target at least 100 MB/s). `scripts/bench` runs the
// program on two pinned cores, so the sender and either receiver share the same ones.
// Steady figures: --benchmark_repetitions=5 (medians of the ratios; heap pinned).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Frame.h"
#include "JsonSample.h"
#include "SocketServer.h"
#include "Targets.h"
#include "data/Obj.h"
#include "eng/base/AutoreleasePool.h"
#include "net/Client.h"
#include "net/Packet.h"

namespace {

const std::string kKey = "bench-session-key";

// A server message of about 4 KB.
const std::string& payload() {
    static const std::string text = benchsample::leaderboardJson(4000);
    return text;
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void setCounters(benchmark::State& state, double ours, double floor, double unit) {
    const double n = static_cast<double>(state.iterations());
    state.counters["ours"] = ours * unit / n;
    state.counters["floor"] = floor * unit / n;
    state.counters["ratio"] = ours / floor;
}

// Writes the packet's frame, then reads a frame carrying the same payload with the given flag; against
// RapidJSON writing the same document as text and parsing it back.
void PacketRoundTrip(benchmark::State& state) {
    const uint8_t flag = uint8_t(state.range(0));
    Packet source;
    source.loadFrom(payload().data(), int(payload().size()));
    source.setKey(kKey);
    source.setFlag(flag & Packet::kFlagScrambled);
    // Writing never compresses, so the compressed frame read back is the server's.
    devserver::Frame frame;
    frame.flag = flag;
    frame.payload = payload();
    const std::string incoming = devserver::encodeFrame(frame, kKey);
    std::vector<char> out, in(incoming.begin(), incoming.end());
    rapidjson::Document document;
    document.Parse(payload().data(), payload().size());
    double ours = 0, floor = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        out.clear();
        source.writeJson(out);
        if (flag & Packet::kFlagCompressed)
            in.assign(incoming.begin(), incoming.end());
        else
            in.swap(out);
        Packet read;
        benchmark::DoNotOptimize(read.readJson(in.data(), int(in.size()), kKey));
        const Clock::time_point t1 = Clock::now();
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        document.Accept(writer);
        rapidjson::Document back;
        back.Parse(text.GetString(), text.GetSize());
        benchmark::DoNotOptimize(back.IsObject());
        const Clock::time_point t2 = Clock::now();
        if (!read.isValid()) state.SkipWithError("payload did not read back");
        ours += seconds(t0, t1);
        floor += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    setCounters(state, ours, floor, 1e6);
    state.SetBytesProcessed(int64_t(state.iterations() * payload().size()));
}

// 64 MB of 4 KB frames, sent by the development server in one go.
const std::string& stream() {
    static const std::string bytes = [] {
        devserver::Frame frame;
        frame.payload = payload();
        std::string one = devserver::encodeFrame(frame, "");
        std::string all;
        while (all.size() < (size_t(64) << 20)) all += one;
        return all;
    }();
    return bytes;
}

// Counts whole frames as the manager would take them.
class CountingHandler : public NetworkHandler {
public:
    void NetEvent(int, EventCode code) override { connected = code == EventConnected; }
    int NetData(int, char* data, int length) override {
        int size = Packet::isPacket(data, length);
        if (size > 0) delivered += size;
        return size;
    }
    std::atomic<bool> connected{false};
    std::atomic<long long> delivered{0};
};

void waitUntil(const std::function<bool()>& done) {
    while (!done()) std::this_thread::yield();
}

// The floor receiver: a thread of its own reading into a buffer of the client's size with the same recv call,
// taking each whole frame by the length in its header and carrying a partial frame to the front.
class FloorReceiver {
public:
    FloorReceiver(int port, size_t bufferSize) : _buffer(bufferSize) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        if (::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(_fd);
            _fd = -1;
            return;
        }
        _thread = std::thread([this] { receive(); });
    }
    ~FloorReceiver() {
        if (_fd >= 0) ::shutdown(_fd, SHUT_RDWR);
        if (_thread.joinable()) _thread.join();
        if (_fd >= 0) ::close(_fd);
    }
    bool connected() const { return _fd >= 0; }
    std::atomic<long long> delivered{0};

private:
    void receive() {
        size_t start = 0, length = 0;
        for (;;) {
            if (length == 0) {
                start = 0;
            } else if (start + length > _buffer.size() * 9 / 10) {
                std::memmove(_buffer.data(), _buffer.data() + start, length);
                start = 0;
            }
            const ssize_t n = ::recv(_fd, _buffer.data() + start + length, _buffer.size() - start - length, 0);
            if (n <= 0) return;
            length += size_t(n);
            long long taken = 0;
            while (length >= 16) {
                uint32_t body;
                std::memcpy(&body, _buffer.data() + start + 12, 4);
                const size_t size = 16 + size_t(body);
                if (size > length) break;
                start += size;
                length -= size;
                taken += (long long)size;
            }
            delivered += taken;
        }
    }
    std::vector<char> _buffer;
    int _fd = -1;
    std::thread _thread;
};

void ClientReceiveLoop(benchmark::State& state) {
    constexpr int kReceiveSize = 1048576;
    devserver::SocketServer server(devserver::SocketRole::Game, devserver::SocketSettings());
    server.start();
    std::shared_ptr<Client> client = Client::create();
    CountingHandler handler;
    client->setAddress("127.0.0.1", std::to_string(server.getPort()), 0);
    client->startClient(&handler, kReceiveSize, 0);
    waitUntil([&] { return handler.connected && server.getConnectionCount() == 1; });
    devserver::SocketServer floorServer(devserver::SocketRole::Game, devserver::SocketSettings());
    floorServer.start();
    FloorReceiver floor(floorServer.getPort(), kReceiveSize);
    if (!floor.connected()) {
        state.SkipWithError("the floor receiver did not connect");
        return;
    }
    waitUntil([&] { return floorServer.getConnectionCount() == 1; });
    auto pass = [](devserver::SocketServer& from, std::atomic<long long>& delivered) {
        const Clock::time_point t0 = Clock::now();
        const long long target = delivered + (long long)stream().size();
        std::thread sender([&] { from.sendToAll(stream()); });
        waitUntil([&] { return delivered >= target; });
        sender.join();
        return seconds(t0, Clock::now());
    };
    double ours = 0, floorTime = 0;
    for (auto _ : state) {
        const double one = pass(server, handler.delivered);
        floorTime += pass(floorServer, floor.delivered);
        ours += one;
        state.SetIterationTime(one);
    }
    client->stopClient();
    const double mb = double(stream().size()) / 1e6 * double(state.iterations());
    state.counters["ours_mb_s"] = mb / ours;
    state.counters["floor_mb_s"] = mb / floorTime;
    state.counters["ours_ms"] = ours * 1e3 / double(state.iterations());
    state.counters["floor_ms"] = floorTime * 1e3 / double(state.iterations());
    state.counters["ratio"] = ours / floorTime;
    state.SetBytesProcessed(int64_t(state.iterations() * stream().size()));
}

BENCHMARK(PacketRoundTrip)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ClientReceiveLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchtarget::run(argc, argv, [](const MedianReporter& r) {
        std::printf("payload: %zu bytes of JSON\n", payload().size());
        using benchtarget::On;
        const struct {
            const char* arg;
            const char* name;
            double target;
        } cases[] = {{"/0", "plain", 1.2}, {"/1", "scrambled", 1.2}, {"/2", "compressed", 1.6}, {"/3", "both", 1.6}};
        for (const auto& c : cases) {
            const std::string name = std::string("PacketRoundTrip") + c.arg;
            if (!r.counters.count(name)) continue;
            benchtarget::print(std::string("Packet write + read, ") + c.name +
                                   " (us); floor: RapidJSON's write and parse of the same document",
                               r.counter(name, "ours"), r.counter(name, "floor"), On::Ratio, "<=", c.target);
        }
        if (r.counters.count("ClientReceiveLoop")) {
            benchtarget::print("Socket receive to the handler over loopback (MB a second)",
                               r.counter("ClientReceiveLoop", "ours_mb_s"), 0, On::Ours, ">=", 100);
            benchtarget::show("The same, 64 MB (ms); floor: a receiver of the same buffer and recv calls",
                              r.counter("ClientReceiveLoop", "ours_ms"), r.counter("ClientReceiveLoop", "floor_ms"));
        }
        eng::AutoreleasePool::getInstance()->clear();
    });
}
