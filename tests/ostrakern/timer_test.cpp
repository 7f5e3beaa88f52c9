/*
 * Tests the runtime's time base, its timers and its sleep against a clock that moves only when the
 * test moves it, so that due times can be compared exactly. A game thread arms a timer and blocks
 * on a message queue, while the test body asks the clock which time is being waited for, checks it
 * and sets the clock to it. The Timer Thread then sends the message, and the game thread records
 * it and parks. The clock has to be in place before any thread starts, and it may be moved only
 * once the expected wait is seen.
 */
#include "game_fixture.h"

#include <atomic>
#include <future>
#include <optional>
#include <vector>

#include "eventually.h"
#include "manual_clock.h"
#include "ostrakern/timer.h"

using ostrakern_test::GameFixture;
using velkor::test::ManualClock;

namespace {
class Timers : public GameFixture {
protected:
    // Timer records lie 0x40 bytes apart: timer 1 is at 0x80500040. Arming the same address again
    // means the same timer.
    static uint32_t timer_address(uint32_t n) { return 0x80500000 + n * 0x40; }
    static constexpr uint64_t ticks_per_ms = ostrakern::count_rate_hz / 1000;
    static constexpr uint64_t ns_per_ms = 1'000'000;

    /// The runtime's clock, put in before any thread starts; it stands one second after the
    /// program was loaded (whole milliseconds there are whole ticks) until the test moves it.
    static ManualClock& runtime_clock() {
        // Made on the first call and never deleted, so the pointer given to the runtime stays
        // valid for threads that are still waiting when the process ends.
        static auto* clock = new ManualClock(uint64_t(ostrakern::get_start_time()) + 1000 * ns_per_ms);
        ostrakern::set_clock(clock);
        return *clock;
    }
    /// The message a blocking receive takes from `queue`.
    uint32_t recv(uint8_t* r, uint32_t queue) {
        // The received word goes 0xF0 bytes past the start of the queue, which must be clear of
        // the queue's own record and messages.
        const uint32_t out = queue + 0xF0;
        ostrakern::recv_mesg(r, queue, out, ostrakern::mesg_block);
        return word(out);
    }
    /// Ends the test body's wait and keeps the game thread blocked for good.
    void finish_and_park(uint8_t* r) {
        // Parks on queue 1, since the tests use queue 0 for their timers. finish() has to come
        // first because the receive never returns.
        const uint32_t park = make_queue(1, 1);
        finish();
        ostrakern::recv_mesg(r, park, 0, ostrakern::mesg_block);
    }
};
} // namespace

TEST_F(Timers, TheTimeBaseCountsFromTheStartAndSetTimeMovesOnlyTheOsTime) {
    VELKOR_TEST_IN_OWN_PROCESS();
    ManualClock& clock = runtime_clock();
    EXPECT_EQ(ostrakern::time_since_start(), int64_t(1000 * ns_per_ms));
    const uint64_t count = ostrakern::get_count();
    EXPECT_EQ(count, 1000 * ticks_per_ms);
    // Only get_time starts again from here. After 20 ms more it reads 20 ms of ticks, while
    // get_count goes on from its old value and reads 1020 ms of ticks.
    ostrakern::set_time(0);
    EXPECT_EQ(ostrakern::get_time(), 0u);
    clock.advance(20 * ns_per_ms);
    EXPECT_EQ(ostrakern::get_time(), 20 * ticks_per_ms) << "the OS time restarted at the set_time call";
    EXPECT_EQ(ostrakern::get_count(), count + 20 * ticks_per_ms);
}

// A countdown of 0 with an interval of 30 ms must not fire at once: the first message is due 30 ms
// after arming.
TEST_F(Timers, AZeroCountdownFirstFiresAfterTheInterval) {
    VELKOR_TEST_IN_OWN_PROCESS();
    ManualClock& clock = runtime_clock();
    const uint32_t q = make_queue(0, 4);
    // The clock stands still until the test moves it, so this is also the time at which the game
    // thread will arm the timer.
    const uint64_t armed_at = clock.now_ns();
    uint32_t message = 0;
    std::atomic<uint64_t> received_at{0};
    const uint32_t a = make_thread(1, 10, [&](uint8_t* r, uint32_t) {
        ostrakern::start_thread(r, make_idle_thread());
        ostrakern::set_timer(r, timer_address(0), 0, 30 * ticks_per_ms, q, 77);
        message = recv(r, q);
        received_at = clock.now_ns();
        // A one-shot timer would not fire again; this one keeps going until the test ends.
        finish_and_park(r);
    });
    ostrakern::start_timer_thread(rdram());
    ostrakern::start_thread(rdram(), a);
    // Seeing the wait first proves that the timer is armed. If the clock moved before that, the
    // due time would be counted from the later moment.
    const std::optional<uint64_t> due = clock.next_wait();
    ASSERT_TRUE(due) << "the Timer Thread never waited for the timer";
    EXPECT_EQ(*due, armed_at + 30 * ns_per_ms);
    clock.set(*due);
    ASSERT_TRUE(wait_finished()) << "the timer never fired";
    EXPECT_EQ(message, 77u);
    // Nobody moves the clock after it reaches the due time, so the receiving thread must have read
    // exactly that value.
    EXPECT_EQ(received_at.load(), *due);
}

// Walks the clock through 200 periods one at a time, so that a lost, doubled or drifting period
// fails at its own number.
TEST_F(Timers, AOneMillisecondPeriodicTimerFiresOnceEachMillisecond) {
    VELKOR_TEST_IN_OWN_PROCESS();
    ManualClock& clock = runtime_clock();
    const uint32_t q = make_queue(0, 16);
    constexpr int periods = 200;
    const uint64_t armed_at = clock.now_ns();
    std::atomic<int> fired{0};
    const uint32_t a = make_thread(1, 10, [&](uint8_t* r, uint32_t) {
        ostrakern::start_thread(r, make_idle_thread());
        ostrakern::set_timer(r, timer_address(0), ticks_per_ms, ticks_per_ms, q, 1);
        while (fired < periods) {
            recv(r, q);
            fired++;
        }
        finish_and_park(r);
    });
    ostrakern::start_timer_thread(rdram());
    ostrakern::start_thread(rdram(), a);
    for (int period = 1; period <= periods; period++) {
        const std::optional<uint64_t> due = clock.next_wait();
        ASSERT_TRUE(due) << "period " << period << " was never waited for";
        // Each due time is counted from the arming and not from the last wake-up: period 3 must be
        // due at exactly 3 ms.
        ASSERT_EQ(*due, armed_at + uint64_t(period) * ns_per_ms) << "period " << period;
        clock.set(*due);
        // The message must have been taken before the next turn moves the clock again, which keeps
        // one firing to each step.
        ASSERT_TRUE(velkor::test::eventually([&] { return fired == period; })) << "period " << period << " never fired";
    }
    ASSERT_TRUE(wait_finished());
    EXPECT_EQ(fired.load(), periods);
}

// The lag is now less fire_time. At 1799 it is 799, just under eight intervals of 100, so the next
// time is 1100 even though that has passed already. At 1900 the lag is 900, the missed periods are
// dropped, and the next time is 1900 + 100.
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
    ManualClock& clock = runtime_clock();
    const uint32_t q = make_queue(0, 4);
    const uint64_t armed_at = clock.now_ns();
    std::vector<uint32_t> received;
    const uint32_t a = make_thread(1, 10, [&](uint8_t* r, uint32_t) {
        ostrakern::start_thread(r, make_idle_thread());
        // Message 1 must never arrive. Had this arming survived the next call, it would come at
        // 5000 ms, ahead of message 3 at 6000 ms.
        ostrakern::set_timer(r, timer_address(0), 5000 * ticks_per_ms, 0, q, 1);
        ostrakern::set_timer(r, timer_address(0), 20 * ticks_per_ms, 0, q, 2);
        // A later timer: the Timer Thread waits for it once nothing is due before it.
        ostrakern::set_timer(r, timer_address(1), 6000 * ticks_per_ms, 0, q, 3);
        received.push_back(recv(r, q));
        received.push_back(recv(r, q));
        finish_and_park(r);
    });
    ostrakern::start_timer_thread(rdram());
    ostrakern::start_thread(rdram(), a);
    // It may wait for the first arming until it takes the second.
    ASSERT_TRUE(clock.waits_for(armed_at + 20 * ns_per_ms)) << "the Timer Thread never waited for the re-armed time";
    clock.set(armed_at + 20 * ns_per_ms);
    const std::optional<uint64_t> due = clock.next_wait();
    ASSERT_TRUE(due) << "the Timer Thread never waited for the later timer";
    // With timer 0 fired at 20 ms, a leftover first arming would show up here as a wait for 5000
    // ms.
    EXPECT_EQ(*due, armed_at + 6000 * ns_per_ms) << "the first arming is gone";
    clock.set(*due);
    ASSERT_TRUE(wait_finished()) << "a timer never fired";
    EXPECT_EQ(received, (std::vector<uint32_t>{2, 3}));
}

TEST_F(Timers, SleepUntilWaitsForAFuturePointOnly) {
    VELKOR_TEST_IN_OWN_PROCESS();
    ManualClock& clock = runtime_clock();
    const int64_t now = int64_t(clock.now_ns());
    // The clock stands still: a sleep that waited here would never end.
    auto past = std::async(std::launch::async, [&] { ostrakern::sleep_until(now - 1000 * int64_t(ns_per_ms)); });
    // The bound is in real time and serves only to catch a hang, since the manual clock never
    // moves during this sleep.
    ASSERT_EQ(past.wait_for(velkor::test::hang_bound), std::future_status::ready) << "it waited for a past point";
    std::atomic<bool> returned{false};
    auto ahead = std::async(std::launch::async, [&] {
        ostrakern::sleep_until(now + 10 * int64_t(ns_per_ms));
        returned = true;
    });
    const std::optional<uint64_t> waited = clock.next_wait();
    ASSERT_TRUE(waited) << "it never waited for a future point";
    EXPECT_EQ(*waited, uint64_t(now) + 10 * ns_per_ms);
    // The sleeper is known to be waiting by now and the clock has not moved, so a return at this
    // point would be too early.
    EXPECT_FALSE(returned) << "it returned before its point";
    clock.set(*waited);
    ASSERT_EQ(ahead.wait_for(velkor::test::hang_bound), std::future_status::ready) << "it never returned at its point";
}
