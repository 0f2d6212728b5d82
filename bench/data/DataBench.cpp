// Obj and the byte form against raw RapidJSON on the same 1 MB document, each pair timed alternately in every
// iteration: parse (target at most 3x), write (at most 2x), byte-form round trip (at least 200 MB/s, at most 2x
// RapidJSON's parse). Steady figures: --benchmark_repetitions=5 (medians of the ratios; heap pinned).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "JsonSample.h"
#include "Targets.h"
#include "data/NvBuffer.h"
#include "data/Obj.h"
#include "eng/base/AutoreleasePool.h"

namespace {

// About 1 MB of JSON.
const std::string& document() {
    // Built on the first call and kept for the whole run, so every benchmark and the closing
    // report work on the same text.
    static const std::string text = benchsample::leaderboardJson(1000000);
    return text;
}

// Parsed once from document() and never freed. The write and byte-form benchmarks share this one
// tree, so code that uses it must only read it; a change would alter the input of whatever runs
// later.
Obj* documentObj() {
    static Obj* value = [] {
        Obj* v = new Obj();
        v->loadFrom(document().data(), static_cast<int>(document().size()));
        return v;
    }();
    return value;
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Times `ours` and `floor` alternately in every iteration; counters in milliseconds and their ratio.
template <typename Ours, typename Floor>
void pair(benchmark::State& state, Ours ours, Floor floor) {
    double oursTime = 0, floorTime = 0;
    for (auto _ : state) {
        // The two sides run back to back in each iteration, so a slow spell of the machine tends
        // to hit both and the ratio stays steadier than with separate runs. t1 both ends the first
        // span and starts the second.
        const Clock::time_point t0 = Clock::now();
        ours();
        const Clock::time_point t1 = Clock::now();
        floor();
        const Clock::time_point t2 = Clock::now();
        oursTime += seconds(t0, t1);
        floorTime += seconds(t1, t2);
        // Only our side is reported as the benchmark's own time; the floor shows up in the
        // counters alone.
        state.SetIterationTime(seconds(t0, t1));
    }
    const double n = static_cast<double>(state.iterations());
    // Summed seconds become mean milliseconds per iteration: 0.5 s over 100 iterations gives 0.5 *
    // 1000 / 100 = 5 ms. The ratio below divides the two sums, so the iteration count cancels out.
    state.counters["ours_ms"] = oursTime * 1e3 / n;
    state.counters["floor_ms"] = floorTime * 1e3 / n;
    state.counters["ratio"] = oursTime / floorTime;
}

// The DOM is local, so freeing it counts towards the floor's time, just as destroying the local
// Obj counts towards ours.
void rapidJsonParse() {
    rapidjson::Document dom;
    dom.Parse(document().c_str());
    benchmark::DoNotOptimize(dom.IsObject());
}

void ParseAgainstRapidJson(benchmark::State& state) {
    pair(
        state,
        [] {
            Obj value;
            value.loadFrom(document().data(), static_cast<int>(document().size()));
            benchmark::DoNotOptimize(value.size());
        },
        rapidJsonParse);
}

void WriteAgainstRapidJson(benchmark::State& state) {
    // Both trees are ready before pair() starts its clock, so only the writing is timed.
    rapidjson::Document dom;
    dom.Parse(document().c_str());
    Obj* value = documentObj();
    pair(
        state, [value] { benchmark::DoNotOptimize(value->toString().size()); },
        [&dom] {
            // A new buffer in each iteration, so its growth from empty is part of the floor's
            // cost.
            rapidjson::StringBuffer out;
            rapidjson::Writer<rapidjson::StringBuffer> writer(out);
            dom.Accept(writer);
            benchmark::DoNotOptimize(out.GetSize());
        });
}

int byteFormSize() { return static_cast<int>(NvBuffer::byteSize(documentObj())); }

void ByteFormAgainstRapidJsonParse(benchmark::State& state) {
    Obj* value = documentObj();
    pair(
        state,
        [value] {
            // Small, as a caller that does not know the size makes it: writeObj sizes it for the tree.
            NvBuffer buffer(256);
            buffer.writeObj(value);
            // Reading starts at the buffer's current position, which must go back to the beginning
            // after the write.
            buffer.setPosition(0);
            Obj back;
            buffer.readObj(&back);
            benchmark::DoNotOptimize(back.size());
        },
        rapidJsonParse);
}

BENCHMARK(ParseAgainstRapidJson)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteAgainstRapidJson)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ByteFormAgainstRapidJsonParse)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchtarget::run(argc, argv, [](const MedianReporter& r) {
        std::printf("document: %.2f MB of JSON, %.2f MB of byte form\n", document().size() / 1e6, byteFormSize() / 1e6);
        using benchtarget::On;
        const std::string parse = "ParseAgainstRapidJson", write = "WriteAgainstRapidJson",
                          bytes = "ByteFormAgainstRapidJsonParse";
        // A benchmark left out by a command-line filter has no counters, so each report line is
        // printed only if its benchmark ran.
        if (r.counters.count(parse))
            benchtarget::print("Obj JSON parse (ms); floor: RapidJSON's DOM parse", r.counter(parse, "ours_ms"),
                               r.counter(parse, "floor_ms"), On::Ratio, "<=", 3);
        if (r.counters.count(write))
            benchtarget::print("Obj JSON write (ms); floor: RapidJSON's Writer", r.counter(write, "ours_ms"),
                               r.counter(write, "floor_ms"), On::Ratio, "<=", 2);
        if (r.counters.count(bytes)) {
            const double ms = r.counter(bytes, "ours_ms");
            benchtarget::print("Byte-form round trip (ms); floor: RapidJSON's DOM parse", ms,
                               r.counter(bytes, "floor_ms"), On::Ratio, "<=", 2);
            // Bytes / 1000 / ms equals MB per second: 1,000,000 bytes in 4 ms give 1000 / 4 = 250.
            // The size counts once, although the time covers both the write and the read.
            benchtarget::print("Byte-form round trip (MB a second)", byteFormSize() / 1e3 / ms, 0, On::Ours, ">=", 200);
        }
        eng::AutoreleasePool::getInstance()->clear();
    });
}
