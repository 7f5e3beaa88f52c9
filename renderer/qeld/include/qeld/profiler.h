#pragma once
// Interval timing with a ring of recent values, and a sleep that wakes on time.
#include <cstdint>
#include <vector>

namespace QELD {

/// Measures intervals in milliseconds (from whole microseconds of the monotonic clock) and
/// keeps the last `size` logged totals.
class Profiler {
public:
    explicit Profiler(uint32_t size);

    void start();
    /// Adds the time since `start` to the total (nothing when not started) and returns it.
    double end();
    void reset() { total_ = 0.0; }
    void log() { logValue(total_); }
    void logValue(double value);
    /// Logs the total plus the time since the last start, then starts again from zero.
    void logAndRestart();

    uint32_t historyIndex() const { return index_; }
    uint32_t historySize() const { return uint32_t(history_.size()); }
    const std::vector<double>& history() const { return history_; }
    double average() const;

private:
    double elapsedMs(uint64_t now) const;

    std::vector<double> history_;
    uint32_t index_ = 0;
    double total_ = 0.0;
    uint64_t startNs_ = 0;
};

/// Sleeps until the monotonic clock reaches `targetNs`: system sleeps while the learned
/// oversleep estimate allows, then a spin. Returns at once for a time already past.
void preciseSleepUntil(uint64_t targetNs);

} // namespace QELD
