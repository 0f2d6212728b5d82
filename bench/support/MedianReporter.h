// The console reporter of every benchmark program, keeping each benchmark's time per iteration for the ratios
// printed after the run: the median of the repetitions when they ran, else the single run.
// Benchmarks run in registration order (no random interleaving): with the heap pinned (StableHeap.cpp) a
// fixed order gives the same heap state to every repetition.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times[name] = run.GetAdjustedRealTime();
                counters[name] = run.counters;
                medians.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !medians.count(name)) {
                times[name] = run.GetAdjustedRealTime();
                counters[name] = run.counters;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    bool has(std::initializer_list<const char*> names) const {
        for (const char* name : names)
            if (!times.count(name)) return false;
        return true;
    }
    double counter(const std::string& name, const std::string& counter) const {
        auto run = counters.find(name);
        if (run == counters.end()) return 0.0;
        auto value = run->second.find(counter);
        return value == run->second.end() ? 0.0 : static_cast<double>(value->second);
    }

    // Time per iteration in the benchmark's unit.
    std::map<std::string, double> times;
    std::map<std::string, benchmark::UserCounters> counters;
    std::set<std::string> medians;
};
