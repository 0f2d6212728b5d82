// The figures a benchmark program reports after its run, each beside the floor the same run measured, printed in
// one form that `scripts/bench --report` collects into docs/performance.md:
//   figure | what | ours | floor | ratio | target | met, MISSED or -
// Figures come from the MedianReporter: the medians of the repetitions when they ran. Main thread.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>

#include "MedianReporter.h"

namespace benchtarget {

enum class On { Ratio, Ours };

// A target on ours / floor (or on ours alone when `floor` is 0): `op` is one of <=, <, >=.
inline std::string figure(double v) {
    char text[32];
    std::snprintf(text, sizeof text, v >= 1000 || v == static_cast<long long>(v) ? "%.0f" : "%.3g", v);
    return text;
}

inline bool print(const std::string& what, double ours, double floor, On on, const char* op, double limit) {
    const double ratio = floor != 0 ? ours / floor : 0;
    const double x = on == On::Ratio ? ratio : ours;
    const std::string o = op;
    const bool met = o == "<=" ? x <= limit : o == "<" ? x < limit : x >= limit;
    std::printf("figure | %s | %s | %s | %s | %s %s %s | %s\n", what.c_str(), figure(ours).c_str(),
                floor != 0 ? figure(floor).c_str() : "-", floor != 0 ? (figure(ratio) + "x").c_str() : "-",
                on == On::Ratio ? "ratio" : "ours", op, figure(limit).c_str(), met ? "met" : "MISSED");
    return met;
}

// A figure shown beside its floor with no target.
inline void show(const std::string& what, double ours, double floor) {
    std::printf("figure | %s | %s | %s | %s | shown beside | -\n", what.c_str(), figure(ours).c_str(),
                floor != 0 ? figure(floor).c_str() : "-", floor != 0 ? (figure(ours / floor) + "x").c_str() : "-");
}

// A benchmark program's main: runs what the command line selects, then `summary` prints its targets.
inline int run(int argc, char** argv, const std::function<void(const MedianReporter&)>& summary) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    summary(reporter);
    std::fflush(stdout);
    return 0;
}

}  // namespace benchtarget
