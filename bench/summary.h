// The usual console table, and the figures of every benchmark kept so that
// a program can print its ratios after the last one.  A benchmark run with
// repetitions is shown and kept as its median, which a busy machine
// disturbs less than the mean.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {

class RunCollector : public benchmark::ConsoleReporter {
public:
    // Plain tabular text: the output usually goes to a log, not a terminal.
    RunCollector() : benchmark::ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // A failure is shown once, with its message, whatever the repetitions.
            const bool failure =
                run.error_occurred && failed_.insert(run.run_name.function_name).second;
            if (single || median || failure) shown.push_back(run);
        }
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            double& best = best_[run.run_name.function_name];
            if (best == 0.0 || seconds < best) best = seconds;
        }
        if (shown.empty()) return;
        for (const Run& run : shown) {
            if (run.error_occurred) continue;
            // The name as registered, without "/real_time" or "_median".
            auto& counters = counters_[run.run_name.function_name];
            for (const auto& [name, counter] : run.counters) counters[name] = counter.value;
        }
        benchmark::ConsoleReporter::ReportRuns(shown);
    }

    // The counter's value as reported (rates are per second), or 0 when the
    // benchmark did not run or failed.
    double counter(const std::string& benchmark, const std::string& name) const {
        const auto found = counters_.find(benchmark);
        if (found == counters_.end()) return 0.0;
        const auto value = found->second.find(name);
        return value == found->second.end() ? 0.0 : value->second;
    }

    // The real seconds of one iteration in the benchmark's fastest
    // repetition, or 0 when it did not run or failed.
    double best_seconds(const std::string& benchmark) const {
        const auto found = best_.find(benchmark);
        return found == best_.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, std::map<std::string, double>> counters_;
    std::map<std::string, double> best_;
    std::set<std::string> failed_;
};

// The body of a benchmark program's main: every benchmark, then the
// program's own summary of their figures.
template <class Summary>
int run_and_summarise(int argc, char** argv, Summary summary) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RunCollector runs;
    benchmark::RunSpecifiedBenchmarks(&runs);
    summary(runs);
    benchmark::Shutdown();
    return 0;
}

// run_and_summarise with the repetitions of all benchmarks in a random
// order, so that a machine that slows down or speeds up during the run
// moves every case alike and the ratios stay put.  A flag given on the
// command line comes later and wins.
template <class Summary>
int run_interleaved_and_summarise(int argc, char** argv, Summary summary) {
    std::vector<char*> arguments(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    arguments.push_back(nullptr);
    return run_and_summarise(static_cast<int>(arguments.size() - 1), arguments.data(), summary);
}

}  // namespace bench
