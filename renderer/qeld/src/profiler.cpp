/*
 * Accumulates measured time, keeps recent totals in a ring for averaging, and waits for a deadline
 * by sleeping first and spinning at the end.
 */
#include "qeld/profiler.h"

#include <chrono>
#include <cmath>
#include <thread>

#include <velkor/platform/clock.h>

namespace QELD {

using velkor::platform::monotonic_ns;

Profiler::Profiler(uint32_t size) : history_(size, 0.0) {}

// Whole microseconds only: 1,234,567 ns is cut to 1234, then gives 1.234 ms.
double Profiler::elapsedMs(uint64_t now) const { return double((now - startNs_) / 1000) / 1000.0; }

void Profiler::start() { startNs_ = monotonic_ns(); }

double Profiler::end() {
    // Zero means stopped, so a repeated end() adds nothing.
    if (startNs_ != 0) {
        total_ += elapsedMs(monotonic_ns());
        startNs_ = 0;
    }
    return total_;
}

void Profiler::logValue(double value) {
    if (history_.empty()) {
        return;
    }
    history_[index_] = value;
    index_ = (index_ + 1) % uint32_t(history_.size());
}

void Profiler::logAndRestart() {
    // One reading closes this interval and opens the next, so no time is lost between them.
    const uint64_t now = monotonic_ns();
    if (startNs_ == 0) {
        total_ = 0.0;
        startNs_ = now;
    }
    logValue(total_ + elapsedMs(now));
    total_ = 0.0;
    startNs_ = now;
}

double Profiler::average() const {
    if (history_.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (double value : history_) {
        sum += value;
    }
    // Unfilled slots count as zero: one value of 8 in four slots averages 2.
    return sum / double(history_.size());
}

namespace {

// How long a system sleep of 100 microseconds really takes on this thread, learned as it runs.
struct SleepEstimator {
    double estimate = 0.0001;
    double mean = 0.0001;
    double squares = 0.0;
    // The seed mean counts as the first sample, so count - 1 is at least 1 when dividing.
    uint64_t count = 1;
};
thread_local SleepEstimator sleepEstimator;

} // namespace

void preciseSleepUntil(uint64_t targetNs) {
    uint64_t now = monotonic_ns();
    if (targetNs <= now) {
        return;
    }
    SleepEstimator& e = sleepEstimator;
    double remaining = double(targetNs - now) / 1e9;
    while (e.estimate < remaining) {
        const uint64_t before = monotonic_ns();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        const double observed = double(monotonic_ns() - before) / 1e9;
        remaining -= observed;
        // Long stalls (another process, a suspend) would teach the wrong lesson.
        if (observed < 0.002) {
            e.count++;
            const double oldMean = e.mean;
            e.mean += (observed - e.mean) / double(e.count);
            e.squares += (observed - oldMean) * (observed - e.mean);
            // Mean plus two deviations: a first sleep of 0.3 ms gives mean 0.2 ms and estimate
            // about 0.48 ms.
            e.estimate = e.mean + 2.0 * std::sqrt(e.squares / double(e.count - 1));
        }
    }
    while (monotonic_ns() < targetNs) {
    }
}

} // namespace QELD
