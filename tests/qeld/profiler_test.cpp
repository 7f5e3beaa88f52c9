/*
 * Drives a Profiler through its ring of logged values and its start/end total, and checks that
 * preciseSleepUntil wakes at an absolute monotonic time. The elapsed-time checks are mostly lower
 * bounds, because a real sleep may overrun by an unknown amount. Calls that could wait too long
 * run on another thread, with a bounded wait.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <velkor/platform/clock.h>

#include "eventually.h"
#include "qeld/profiler.h"

namespace QELD {
namespace {

using velkor::platform::monotonic_ns;

TEST(Profiler, RingWrapsAndAverages) {
    Profiler profiler(120);
    EXPECT_EQ(profiler.historySize(), 120u);
    for (int i = 0; i < 119; i++) {
        profiler.logValue(1.0);
    }
    EXPECT_EQ(profiler.historyIndex(), 119u);
    // The 120th value fills the ring and wraps the index to 0: (119 * 1 + 121) / 120 = 2.
    profiler.logValue(121.0);
    EXPECT_EQ(profiler.historyIndex(), 0u);
    EXPECT_DOUBLE_EQ(profiler.average(), 2.0);
    // After the wrap the oldest slot is overwritten.
    profiler.logValue(5.0);
    EXPECT_EQ(profiler.history()[0], 5.0);
    EXPECT_EQ(profiler.historyIndex(), 1u);
}

TEST(Profiler, AccumulatesIntervals) {
    Profiler profiler(4);
    EXPECT_EQ(profiler.end(), 0.0) << "not started: nothing is added";
    profiler.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double first = profiler.end();
    EXPECT_GE(first, 5.0);
    EXPECT_EQ(profiler.end(), first) << "end clears the start";
    profiler.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const double both = profiler.end();
    // end adds to the running total until reset clears it.
    EXPECT_GE(both, first + 2.0);
    profiler.log();
    EXPECT_EQ(profiler.history()[0], both);
    profiler.reset();
    EXPECT_EQ(profiler.end(), 0.0);

    // The first logAndRestart only starts; each later one logs the interval since the last.
    const uint64_t before = monotonic_ns();
    profiler.logAndRestart();
    // Slot 1, because log above took slot 0.
    EXPECT_EQ(profiler.history()[1], 0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    profiler.logAndRestart();
    EXPECT_GE(profiler.history()[2], 3.0);
    EXPECT_LE(profiler.history()[2], double(monotonic_ns() - before) / 1e6) << "no more than the interval";
}

TEST(Profiler, EmptyHistoryIsHarmless) {
    // With no slots there is nothing to index or to divide by.
    Profiler profiler(0);
    profiler.logValue(1.0);
    profiler.logAndRestart();
    EXPECT_EQ(profiler.historyIndex(), 0u);
    EXPECT_EQ(profiler.average(), 0.0);
}

TEST(PreciseSleep, WakesAtTheTargetNotBefore) {
    for (uint64_t delay : {50'000ull, 2'000'000ull, 12'000'000ull}) {
        const uint64_t target = monotonic_ns() + delay;
        preciseSleepUntil(target);
        EXPECT_GE(monotonic_ns(), target) << delay;
    }
}

TEST(PreciseSleep, APastTargetReturns) {
    auto slept = std::async(std::launch::async, [] {
        // One second in the past.
        preciseSleepUntil(monotonic_ns() - 1'000'000'000);
        preciseSleepUntil(0);
    });
    EXPECT_EQ(slept.wait_for(velkor::test::hang_bound), std::future_status::ready) << "a past target never returned";
}

} // namespace
} // namespace QELD
