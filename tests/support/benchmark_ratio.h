// A Google Benchmark main that, after the usual table, prints figures against a baseline measured in
// the same run: per repetition the ratio baseline time / measured time, then min / median / max of
// those ratios and whether the goal is met. A goal not met is reported; the exit status stays 0.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace velkor::bench {

/// A measured benchmark against its baseline: `goal` is the lowest acceptable speed ratio
/// (baseline time / measured time), 0 for none.
struct Ratio {
    const char* label;
    const char* measured;
    const char* baseline;
    double goal;
};

/// Seconds an iteration of each benchmark took, one entry per repetition.
class RecordingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                seconds[run.benchmark_name()].push_back(run.GetAdjustedRealTime() /
                                                         benchmark::GetTimeUnitMultiplier(run.time_unit));
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> seconds;
};

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/// Prints each ratio of `ratios` from the recorded times; a missing benchmark is said as such.
inline void print_ratios(const RecordingReporter& reporter, const std::vector<Ratio>& ratios) {
    std::printf("\n");  // after the table's last colour code
    for (const Ratio& r : ratios) {
        const auto m = reporter.seconds.find(r.measured);
        const auto b = reporter.seconds.find(r.baseline);
        if (m == reporter.seconds.end() || b == reporter.seconds.end()) {
            std::printf("%s: not measured in this run (needs %s and %s)\n", r.label, r.measured, r.baseline);
            continue;
        }
        std::vector<double> values;
        for (size_t i = 0; i < std::min(m->second.size(), b->second.size()); i++) {
            values.push_back(b->second[i] / m->second[i]);
        }
        const double mid = median(values);
        std::printf("%s: %.2fx of %s (min %.2fx, median %.2fx, max %.2fx over %zu repetitions)", r.label, mid,
                    r.baseline, *std::min_element(values.begin(), values.end()), mid,
                    *std::max_element(values.begin(), values.end()), values.size());
        if (r.goal > 0) std::printf("; goal >= %.2fx %s", r.goal, mid >= r.goal ? "met" : "NOT met");
        std::printf("\n");
    }
    std::fflush(stdout);
}

/// A figure of one benchmark: `scale` / seconds an iteration (a rate) or, when `time` is set,
/// seconds an iteration x `scale` (a time); `goal` is the lowest acceptable rate or the highest
/// acceptable time, 0 for none.
struct Figure {
    const char* label;
    const char* benchmark;
    double scale;
    const char* unit;
    double goal;
    bool time = false;
};

/// Prints min / median / max of each figure over the repetitions and whether its goal is met.
inline void print_figures(const RecordingReporter& reporter, const std::vector<Figure>& figures) {
    for (const Figure& f : figures) {
        const auto found = reporter.seconds.find(f.benchmark);
        if (found == reporter.seconds.end()) {
            std::printf("%s: not measured in this run (needs %s)\n", f.label, f.benchmark);
            continue;
        }
        std::vector<double> values;
        for (double seconds : found->second) values.push_back(f.time ? seconds * f.scale : f.scale / seconds);
        const double mid = median(values);
        std::printf("%s: %.4g %s (min %.4g, median %.4g, max %.4g over %zu repetitions)", f.label, mid, f.unit,
                    *std::min_element(values.begin(), values.end()), mid,
                    *std::max_element(values.begin(), values.end()), values.size());
        if (f.goal > 0) {
            const bool met = f.time ? mid <= f.goal : mid >= f.goal;
            std::printf("; goal %s %.4g %s %s", f.time ? "<=" : ">=", f.goal, f.unit, met ? "met" : "NOT met");
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

/// The whole main: runs the benchmarks chosen on the command line, then prints `ratios` and `figures`.
inline int run_with_ratios(int argc, char** argv, const std::vector<Ratio>& ratios,
                           const std::vector<Figure>& figures = {}) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print_ratios(reporter, ratios);
    print_figures(reporter, figures);
    return 0;
}

} // namespace velkor::bench
