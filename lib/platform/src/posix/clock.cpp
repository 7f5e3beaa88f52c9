/*
 * Reads the host's monotonic time in nanoseconds and offers it as a process-wide `Clock` whose
 * sleeps and waits take absolute times.
 */
#include "velkor/platform/clock.h"

#include <time.h>

#include <chrono>
#include <thread>

#include "velkor/platform/semaphore.h"

namespace velkor::platform {

uint64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

namespace {

class MonotonicClock final : public Clock {
public:
    uint64_t now_ns() override { return monotonic_ns(); }
    void sleep_until(uint64_t time_ns) override {
        const uint64_t now = monotonic_ns();
        if (time_ns > now) {
            // Rounded up to whole milliseconds so that the sleep doesn't end early: 1 ns left
            // sleeps 1 ms, 1'000'001 ns sleeps 2 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds((time_ns - now + 999'999) / 1'000'000));
        }
    }
    bool wait_until(LightweightSemaphore& semaphore, uint64_t time_ns) override {
        const uint64_t now = monotonic_ns();
        // A time already past still takes a signal that is ready, without blocking.
        return time_ns > now ? semaphore.wait_for(time_ns - now) : semaphore.try_wait();
    }
};

} // namespace

Clock& monotonic_clock() {
    // Never destroyed: detached threads wait on it until the process ends.
    static auto* clock = new MonotonicClock();
    return *clock;
}

} // namespace velkor::platform
