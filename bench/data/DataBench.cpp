// Obj and the byte form against raw RapidJSON on the same 1 MB document, reported as ratios of one run:
// parse (target at most 3x), write (at most 2x), byte-form round trip (at least 200 MB/s, at most 2x parse).
// Steady figures: --benchmark_repetitions=5 (medians compared; fixed order, heap pinned).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <string>

#include "MedianReporter.h"
#include "data/NvBuffer.h"
#include "data/Obj.h"
#include "eng/base/AutoreleasePool.h"

namespace {

// A leaderboard-like server reply: maps of texts and numbers, nested lists, about 1 MB of JSON.
const std::string& document() {
    static const std::string text = [] {
        std::string json = "{\"season\":12,\"updated\":\"2026-12-22T20:00:00Z\",\"players\":[";
        unsigned seed = 12345;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (int i = 0; json.size() < 1000000; ++i) {
            if (i) json += ',';
            json += "{\"id\":" + std::to_string(100000 + i) + ",\"name\":\"player_" + std::to_string(next() % 100000) +
                    "\",\"score\":" + std::to_string(next() % 10000000) + ",\"ratio\":" +
                    std::to_string((next() % 100000) / 1000.0) + ",\"king\":{\"level\":" + std::to_string(next() % 50) +
                    ",\"exp\":" + std::to_string(next() % 60000) + "},\"history\":[";
            for (int h = 0; h < 8; ++h) json += (h ? "," : "") + std::to_string(next() % 5000);
            json += "],\"badge\":\"" + std::string(next() % 12 + 4, 'a' + static_cast<char>(i % 26)) + "\"}";
        }
        return json + "]}";
    }();
    return text;
}

Obj* documentObj() {
    static Obj* value = [] {
        Obj* v = new Obj();
        v->loadFrom(document().data(), static_cast<int>(document().size()));
        return v;
    }();
    return value;
}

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

int byteFormSize() {
    NvBuffer buffer(1 << 20);
    buffer.writeObj(documentObj());
    return buffer.getPosition();
}

void ByteFormRoundTrip(benchmark::State& state) {
    Obj* value = documentObj();
    for (auto _ : state) {
        NvBuffer buffer(1 << 20);
        buffer.writeObj(value);
        buffer.setPosition(0);
        Obj back;
        buffer.readObj(&back);
        benchmark::DoNotOptimize(back.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * byteFormSize());
}

BENCHMARK(RapidJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(ObjParse)->Unit(benchmark::kMillisecond);
BENCHMARK(RapidJsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(ObjToString)->Unit(benchmark::kMillisecond);
BENCHMARK(ByteFormRoundTrip)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& t = reporter.times;
    if (!t.count("RapidJsonParse") || !t.count("ObjParse") || !t.count("RapidJsonWrite") || !t.count("ObjToString") ||
        !t.count("ByteFormRoundTrip"))
        return 0;  // a filtered run has nothing to compare
    double parse = t["ObjParse"] / t["RapidJsonParse"];
    double write = t["ObjToString"] / t["RapidJsonWrite"];
    double mbps = byteFormSize() / 1e6 / (t["ByteFormRoundTrip"] / 1e3);
    double roundTrip = t["ByteFormRoundTrip"] / t["RapidJsonParse"];
    std::printf("\ndocument: %.2f MB of JSON, %.2f MB of byte form\n", document().size() / 1e6, byteFormSize() / 1e6);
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
