#include "game_fixture.h"

#include <chrono>

#include "ostrakern/timer.h"
#include "velkor/platform/clock.h"

using ostrakern_test::GameFixture;

namespace {
class Timers : public GameFixture {
protected:
    static uint32_t timer_address(uint32_t n) { return 0x80500000 + n * 0x40; }
    static int64_t now_ns() { return int64_t(velkor::platform::monotonic_ns()); }
    static constexpr uint64_t ticks_per_ms = ostrakern::count_rate_hz / 1000;
};
} // namespace

TEST_F(Timers, TheTimeBaseCountsFromTheStartAndSetTimeMovesOnlyTheOsTime) {
    VELKOR_TEST_IN_OWN_PROCESS();
    EXPECT_GT(ostrakern::time_since_start(), 0);
    const uint64_t count = ostrakern::get_count();
    ostrakern::set_time(0);
    EXPECT_LT(ostrakern::get_time(), 5 * ticks_per_ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(ostrakern::get_time(), 20 * ticks_per_ms);
    EXPECT_GE(ostrakern::get_count(), count + 20 * ticks_per_ms);
    const uint64_t os_time = ostrakern::get_time();
    EXPECT_LE(os_time + count, ostrakern::get_count()) << "the OS time restarted at the set_time call";
}

TEST_F(Timers, AZeroCountdownFirstFiresAfterTheInterval) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const uint32_t q = make_queue(0, 4);
    const uint32_t out = 0x80300000;
    int64_t waited_ns = 0;
    const uint32_t a = make_thread(1, 10, [&](uint8_t* r, uint32_t) {
        ostrakern::start_thread(r, make_idle_thread());
        const int64_t start = now_ns();
        ostrakern::set_timer(r, timer_address(0), 0, 30 * ticks_per_ms, q, 77);
        ostrakern::recv_mesg(r, q, out, ostrakern::mesg_block);
        waited_ns = now_ns() - start;
        // A one-shot timer would not fire again; this one keeps going until the test ends.
        const uint32_t park = make_queue(1, 1);
        finish();
        ostrakern::recv_mesg(r, park, 0, ostrakern::mesg_block);
    });
    ostrakern::start_timer_thread(rdram());
    ASSERT_TRUE(run(a));
    EXPECT_EQ(word(out), 77u);
    EXPECT_GE(waited_ns, 28'000'000);
    EXPECT_LT(waited_ns, 200'000'000);
}

TEST_F(Timers, AOneMillisecondPeriodicTimerFiresAboutAThousandTimesASecond) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const uint32_t q = make_queue(0, 16);
    int fired = 0;
    const uint32_t a = make_thread(1, 10, [&](uint8_t* r, uint32_t) {
        ostrakern::start_thread(r, make_idle_thread());
        ostrakern::set_timer(r, timer_address(0), ticks_per_ms, ticks_per_ms, q, 1);
        const int64_t end = now_ns() + 1'000'000'000;
        while (now_ns() < end) {
            ostrakern::recv_mesg(r, q, 0, ostrakern::mesg_block);
            fired++;
        }
        const uint32_t park = make_queue(1, 1);
        finish();
        ostrakern::recv_mesg(r, park, 0, ostrakern::mesg_block);
    });
    ostrakern::start_timer_thread(rdram());
    ASSERT_TRUE(run(a));
    // Never faster than its period; a busy machine can stall the timer thread past eight
    // periods, which restarts the period (next test), so the lower bound only shows it repeats.
    EXPECT_GE(fired, 250);
    EXPECT_LE(fired, 1100);
}

TEST(TimerPeriods, TheNextPeriodFollowsTheDueTimeUntilEightPeriodsBehind) {
    struct Case {
        uint64_t fire_time, interval, now, next;
    } cases[] = {
        {1000, 100, 1000, 1100}, // on time
        {1000, 100, 1050, 1100}, // late wake-up: the period does not move
        {1000, 100, 1799, 1100}, // catching up, one period at a time
        {1000, 100, 1900, 2000}, // eight periods behind: from now
        {1000, 100, 5000, 5100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ostrakern::next_period_fire_time(c.fire_time, c.interval, c.now), c.next) << c.now;
    }
}

TEST_F(Timers, ReArmingAPendingTimerMovesIt) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const uint32_t q = make_queue(0, 4);
    const uint32_t out = 0x80300000;
    int64_t waited_ns = 0;
    int extra = 0;
    const uint32_t a = make_thread(1, 10, [&](uint8_t* r, uint32_t) {
        ostrakern::start_thread(r, make_idle_thread());
        const int64_t start = now_ns();
        ostrakern::set_timer(r, timer_address(0), 5000 * ticks_per_ms, 0, q, 1);
        ostrakern::set_timer(r, timer_address(0), 20 * ticks_per_ms, 0, q, 2);
        ostrakern::recv_mesg(r, q, out, ostrakern::mesg_block);
        waited_ns = now_ns() - start;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        while (ostrakern::recv_mesg(r, q, 0, 0) == 0) extra++;
        const uint32_t park = make_queue(1, 1);
        finish();
        ostrakern::recv_mesg(r, park, 0, ostrakern::mesg_block);
    });
    ostrakern::start_timer_thread(rdram());
    ASSERT_TRUE(run(a));
    EXPECT_EQ(word(out), 2u);
    EXPECT_LT(waited_ns, 1'000'000'000);
    EXPECT_EQ(extra, 0) << "the first arming is gone";
}

TEST_F(Timers, SleepUntilWaitsForAFuturePointOnly) {
    VELKOR_TEST_IN_OWN_PROCESS();
    const int64_t start = now_ns();
    ostrakern::sleep_until(start - 1'000'000'000);
    EXPECT_LT(now_ns() - start, 5'000'000);
    ostrakern::sleep_until(start + 10'000'000);
    EXPECT_GE(now_ns() - start, 10'000'000);
}
