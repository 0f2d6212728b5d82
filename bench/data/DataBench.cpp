// Obj and the byte form against raw RapidJSON on the same 1 MB document, reported as ratios of one run:
// parse (target at most 3x), write (at most 2x), byte-form round trip (at least 200 MB/s, at most 2x parse).
// Steady figures: --benchmark_repetitions=5 (medians compared; fixed order, heap pinned).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <string>

#include "JsonSample.h"
#include "MedianReporter.h"
#include "data/NvBuffer.h"
#include "data/Obj.h"
#include "eng/base/AutoreleasePool.h"

namespace {

// About 1 MB of JSON.
const std::string& document() {
    // Built on the first call and kept for the whole run, so the RapidJSON and Obj benchmarks work
    // on identical bytes and their times can be divided by one another.
    static const std::string text = benchsample::leaderboardJson(1000000);
    return text;
}

// Parsed once and kept until the process ends. Callers fetch it before their timed loop, so the
// parse does not count towards writing or the round trip.
Obj* documentObj() {
    static Obj* value = [] {
        Obj* v = new Obj();
        v->loadFrom(document().data(), static_cast<int>(document().size()));
        return v;
    }();
    return value;
}

// The DOM is local to the loop body, so freeing it is timed together with the parse; ObjParse
// destroys its value in the same place.
void RapidJsonParse(benchmark::State& state) {
    for (auto _ : state) {
        rapidjson::Document dom;
        dom.Parse(document().c_str());
        benchmark::DoNotOptimize(dom.IsObject());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

void ObjParse(benchmark::State& state) {
    for (auto _ : state) {
        Obj value;
        value.loadFrom(document().data(), static_cast<int>(document().size()));
        benchmark::DoNotOptimize(value.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document().size()));
}

// Parsing happens before the loop, leaving serialisation as the timed work. The output buffer is
// new in every pass, so its growth from empty is paid each time.
void RapidJsonWrite(benchmark::State& state) {
    rapidjson::Document dom;
    dom.Parse(document().c_str());
    for (auto _ : state) {
        rapidjson::StringBuffer out;
        rapidjson::Writer<rapidjson::StringBuffer> writer(out);
        dom.Accept(writer);
        benchmark::DoNotOptimize(out.GetSize());
    }
}

void ObjToString(benchmark::State& state) {
    Obj* value = documentObj();
    for (auto _ : state) benchmark::DoNotOptimize(value->toString().size());
}

// Size of the byte form, not of the JSON text; the throughput figures of the round trip are based
// on it.
int byteFormSize() { return static_cast<int>(NvBuffer::byteSize(documentObj())); }

void ByteFormRoundTrip(benchmark::State& state) {
    Obj* value = documentObj();
    for (auto _ : state) {
        // Small, as a caller that does not know the size makes it: writeObj sizes it for the tree.
        NvBuffer buffer(256);
        buffer.writeObj(value);
        // Writing leaves the position behind the data, so it goes back to the start before readObj
        // can find the tree.
        buffer.setPosition(0);
        Obj back;
        buffer.readObj(&back);
        benchmark::DoNotOptimize(back.size());
    }
    // The bytes count once per round trip, although they are both written and read.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * byteFormSize());
}

BENCHMARK(RapidJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(ObjParse)->Unit(benchmark::kMillisecond);
BENCHMARK(RapidJsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(ObjToString)->Unit(benchmark::kMillisecond);
BENCHMARK(ByteFormRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of BENCHMARK_MAIN because the ratios need the reporter's times after all the
// runs have ended.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& t = reporter.times;
    // Checked before the lookups below, since indexing a missing name would give a zero time and a
    // meaningless ratio.
    if (!t.count("RapidJsonParse") || !t.count("ObjParse") || !t.count("RapidJsonWrite") || !t.count("ObjToString") ||
        !t.count("ByteFormRoundTrip"))
        return 0;  // a filtered run has nothing to compare
    double parse = t["ObjParse"] / t["RapidJsonParse"];
    double write = t["ObjToString"] / t["RapidJsonWrite"];
    // The time is taken as milliseconds, so the registered unit must stay in step with this line.
    // For example, 0.8 MB in 4 ms is 0.8 / 0.004 = 200 MB/s, which just meets the target.
    double mbps = byteFormSize() / 1e6 / (t["ByteFormRoundTrip"] / 1e3);
    double roundTrip = t["ByteFormRoundTrip"] / t["RapidJsonParse"];
    std::printf("\ndocument: %.2f MB of JSON, %.2f MB of byte form\n", document().size() / 1e6, byteFormSize() / 1e6);
    // A missed target changes the printed word but not the exit code, which stays 0.
    std::printf("parse      Obj::loadFrom / RapidJSON DOM parse   %5.2fx  (target <= 3x)   %s\n", parse,
                parse <= 3 ? "met" : "MISSED");
    std::printf("write      Obj::toString / RapidJSON Writer      %5.2fx  (target <= 2x)   %s\n", write,
                write <= 2 ? "met" : "MISSED");
    std::printf("byte form  writeObj+readObj                     %5.0f MB/s (target >= 200) %s\n", mbps,
                mbps >= 200 ? "met" : "MISSED");
    std::printf("byte form  round trip / RapidJSON DOM parse      %5.2fx  (target <= 2x)   %s\n", roundTrip,
                roundTrip <= 2 ? "met" : "MISSED");
    eng::AutoreleasePool::getInstance()->clear();
    return 0;
}
