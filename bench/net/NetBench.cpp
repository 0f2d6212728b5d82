// Packet framing and the socket receive loop, reported as ratios of one run:
// Packet write + read of a 4 KB JSON payload (plain, scrambled, compressed, both) against the same JSON
// work on an Obj without a frame (targets at most 1.2x plain, 1.6x compressed; a bare RapidJSON parse is shown
// beside it), and frames delivered to the handler over loopback
// against a bare receive loop of the same bytes (target at least 100 MB/s).
// Steady figures: --benchmark_repetitions=5 (medians compared; fixed order, heap pinned).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <rapidjson/document.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Frame.h"
#include "JsonSample.h"
#include "MedianReporter.h"
#include "SocketServer.h"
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

void RapidJsonParse(benchmark::State& state) {
    for (auto _ : state) {
        rapidjson::Document dom;
        dom.Parse(payload().data(), payload().size());
        benchmark::DoNotOptimize(dom.IsObject());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * payload().size()));
}

// The JSON work of a round trip without a frame: the value written as text, parsed and built again.
void ObjJsonRoundTrip(benchmark::State& state) {
    Obj source;
    source.loadFrom(payload().data(), int(payload().size()));
    for (auto _ : state) {
        std::string text = source.toString();
        rapidjson::Document dom;
        dom.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
        Obj read;
        read.parseMsgPack(dom);
        benchmark::DoNotOptimize(read.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * payload().size()));
}

// Writes the packet's frame, then reads a frame carrying the same payload with the given flag.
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
    for (auto _ : state) {
        out.clear();
        source.writeJson(out);
        if (flag & Packet::kFlagCompressed)
            in.assign(incoming.begin(), incoming.end());
        else
            in.swap(out);
        Packet read;
        benchmark::DoNotOptimize(read.readJson(in.data(), int(in.size()), kKey));
        if (!read.isValid()) state.SkipWithError("payload did not read back");
    }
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

void ClientReceiveLoop(benchmark::State& state) {
    devserver::SocketServer server(devserver::SocketRole::Game, devserver::SocketSettings());
    server.start();
    std::shared_ptr<Client> client = Client::create();
    CountingHandler handler;
    client->setAddress("127.0.0.1", std::to_string(server.getPort()), 0);
    client->startClient(&handler, 1048576, 0);
    waitUntil([&] { return handler.connected && server.getConnectionCount() == 1; });
    for (auto _ : state) {
        long long target = handler.delivered + (long long)stream().size();
        std::thread sender([&] { server.sendToAll(stream()); });
        waitUntil([&] { return handler.delivered >= target; });
        sender.join();
    }
    client->stopClient();
    state.SetBytesProcessed(int64_t(state.iterations() * stream().size()));
}

// The same bytes through a bare receive loop into a buffer of the same size, nothing looked at.
void BareReceiveLoop(benchmark::State& state) {
    devserver::SocketServer server(devserver::SocketRole::Game, devserver::SocketSettings());
    server.start();
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(server.getPort()));
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    waitUntil([&] { return server.getConnectionCount() == 1; });
    std::vector<char> buffer(1048576);
    for (auto _ : state) {
        std::thread sender([&] { server.sendToAll(stream()); });
        size_t received = 0;
        while (received < stream().size()) {
            ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            received += size_t(n);
        }
        sender.join();
    }
    ::close(fd);
    state.SetBytesProcessed(int64_t(state.iterations() * stream().size()));
}

BENCHMARK(RapidJsonParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(ObjJsonRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(PacketRoundTrip)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareReceiveLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ClientReceiveLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    eng::AutoreleasePool::getInstance()->clear();

    auto& t = reporter.times;
    std::printf("\npayload: %zu bytes of JSON\n", payload().size());
    if (t.count("ObjJsonRoundTrip")) {
        // The frame's cost over the same Obj work: JSON written, parsed and built again without a frame.
        struct Case {
            const char* arg;
            const char* name;
            double target;
        };
        for (const Case& c : {Case{"/0", "plain", 1.2}, Case{"/1", "scrambled", 1.2}, Case{"/2", "compressed", 1.6},
                              Case{"/3", "both", 1.6}}) {
            std::string name = std::string("PacketRoundTrip") + c.arg;
            if (!t.count(name)) continue;
            double ratio = t[name] / t["ObjJsonRoundTrip"];
            std::printf("framing  write + read (%-10s) / the same Obj round trip  %5.2fx  (target <= %.1fx)  %s\n",
                        c.name, ratio, c.target, ratio <= c.target ? "met" : "MISSED");
            if (t.count("RapidJsonParse"))
                std::printf("         the same / a bare RapidJSON parse                    %5.2fx\n",
                            t[name] / t["RapidJsonParse"]);
        }
    }
    if (t.count("ClientReceiveLoop") && t.count("BareReceiveLoop")) {
        double mbps = double(stream().size()) / 1e6 / (t["ClientReceiveLoop"] / 1e3);
        double ratio = t["ClientReceiveLoop"] / t["BareReceiveLoop"];
        std::printf("receive  frames to NetData over loopback          %5.0f MB/s (target >= 100)  %s\n", mbps,
                    mbps >= 100 ? "met" : "MISSED");
        std::printf("receive  client loop / bare receive loop           %5.2fx\n", ratio);
    }
    return 0;
}
