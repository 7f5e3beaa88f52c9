/*
 * Tests the two semaphores, the blocking queue built for passing items between threads, and the
 * monotonic clock. Lower bounds on waiting time are measured on the real clock, while long
 * timeouts serve only to turn a hang into a failure. Where the exact end of a wait matters, a
 * manual clock takes the place of real time. Most checks also look at what is left afterwards, to
 * show that no count or item was lost or doubled.
 */
#include "velkor/platform/blocking_queue.h"
#include "velkor/platform/clock.h"
#include "velkor/platform/semaphore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "eventually.h"
#include "manual_clock.h"

namespace vp = velkor::platform;

namespace {

constexpr uint64_t ms = 1000000;
// A timed wait that only catches a hang.
constexpr uint64_t hang_ns = uint64_t(std::chrono::nanoseconds(velkor::test::hang_bound).count());

// The tests written against this template run once for each semaphore type, so both must keep the
// same contract.
template <typename Sem>
class SemaphoreTest : public testing::Test {};
using SemaphoreKinds = testing::Types<vp::Semaphore, vp::LightweightSemaphore>;
TYPED_TEST_SUITE(SemaphoreTest, SemaphoreKinds);

} // namespace

TYPED_TEST(SemaphoreTest, TimedWaitOnAnEmptySemaphoreTimesOut) {
    TypeParam sem(0);
    const uint64_t start = vp::monotonic_ns();
    EXPECT_FALSE(sem.wait_for(10 * ms));
    // Asks for 8 ms of the 10, which leaves some room for a timer that ends slightly early.
    EXPECT_GE(vp::monotonic_ns() - start, 8 * ms);
    // The timed-out wait must not have consumed or lost a count.
    sem.signal();
    EXPECT_TRUE(sem.try_wait());
    EXPECT_FALSE(sem.try_wait());
}

TYPED_TEST(SemaphoreTest, SignalFromAnotherThreadWakesABlockedWaiter) {
    TypeParam sem(0);
    std::thread signaller([&] {
        // The pause gives the main thread time to block, so that the signal normally has to wake
        // it. If it comes early, the count is kept and the wait still succeeds.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sem.signal();
    });
    EXPECT_TRUE(sem.wait_for(hang_ns));
    signaller.join();
}

TYPED_TEST(SemaphoreTest, CountsAreKept) {
    TypeParam sem(2);
    // The starting 2 and these 3 add up: exactly five waits succeed and the sixth fails.
    sem.signal(3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(sem.try_wait()) << i;
    }
    EXPECT_FALSE(sem.try_wait());
}

// The two threads take strict turns for 20000 rounds. A lost signal would leave both waiting, and
// a doubled one would leave a count behind for the checks at the end.
TEST(LightweightSemaphore, HandsOverBetweenTwoThreadsWithoutLoss) {
    vp::LightweightSemaphore ping(0), pong(0);
    constexpr int rounds = 20000;
    std::thread other([&] {
        for (int i = 0; i < rounds; ++i) {
            ping.wait();
            pong.signal();
        }
    });
    for (int i = 0; i < rounds; ++i) {
        ping.signal();
        pong.wait();
    }
    other.join();
    EXPECT_FALSE(ping.try_wait());
    EXPECT_FALSE(pong.try_wait());
}

// A wait that blocked and was woken within the bound doubles the spin, so that the next such
// wait is caught spinning; one that outlasted the bound halves it; none spins without a bound.
TEST(LightweightSemaphore, ItsSpinFollowsHowLongTheWaitsThatBlockedLasted) {
    using S = vp::LightweightSemaphore;
    // In the third case twice the wait is 100'000, which is cut to the bound of 64'000. In the
    // fifth, half of 3'000 is 1'500, which is raised to the least spin of 2'000.
    struct Case {
        uint64_t spin, waited, max, next;
    } cases[] = {
        {2'000, 10'000, 64'000, 20'000},        // woken soon: twice the wait
        {8'000, 1'000, 64'000, 16'000},         // sooner than the spin: twice the spin
        {40'000, 50'000, 64'000, 64'000},       // never past the bound
        {64'000, 16'000'000, 64'000, 32'000},   // a frame's wait: half
        {3'000, 16'000'000, 64'000, 2'000},     // never below the least
        {2'000, 5'000, 0, 0},                   // no spin
    };
    for (const Case& c : cases) EXPECT_EQ(S::next_spin_ns(c.spin, c.waited, c.max), c.next) << c.spin << " " << c.waited;
    // Blocked past the bound (the signal comes a millisecond after the waiter blocked).
    S sem(0);
    EXPECT_EQ(sem.spin_ns(), S::min_spin_ns);
    // The approximate count drops below zero once a waiter is registered, so the millisecond
    // starts only after the main thread has gone into its wait.
    std::thread signaller([&] {
        while (sem.available_approx() >= 0) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sem.signal();
    });
    sem.wait();
    signaller.join();
    // The long wait halves the spin, but it was at its least already and stays there.
    EXPECT_EQ(sem.spin_ns(), S::min_spin_ns);
    EXPECT_EQ(S(0, S::no_spin).spin_ns(), 0u);
}

TEST(BlockingQueue, TimedDequeueOnAnEmptyQueueTimesOut) {
    vp::BlockingQueue<int> queue;
    int value = -1;
    const uint64_t start = vp::monotonic_ns();
    EXPECT_FALSE(queue.wait_dequeue_timed(value, 10 * ms));
    EXPECT_GE(vp::monotonic_ns() - start, 8 * ms);
    EXPECT_EQ(value, -1);
}

TEST(BlockingQueue, EveryItemOfSeveralProducersArrivesOnceInProducerOrder) {
    vp::BlockingQueue<int> queue(192);
    constexpr int producers = 4, per_producer = 5000;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < per_producer; ++i) {
                // The value carries its origin: producer 2's item 7 is 10007, and dividing by 5000
                // gives back 2 with a remainder of 7.
                queue.enqueue(p * per_producer + i);
            }
        });
    }
    std::vector<int> last(producers, -1);
    for (int n = 0; n < producers * per_producer; ++n) {
        int value = 0;
        ASSERT_TRUE(queue.wait_dequeue_timed(value, hang_ns)) << "item " << n << " never came";
        const int p = value / per_producer, i = value % per_producer;
        // Items of different producers may mix, but within one producer the numbers must rise,
        // which catches both a repeat and a swap.
        EXPECT_GT(i, last[p]);
        last[p] = i;
    }
    for (auto& t : threads) {
        t.join();
    }
    int extra = 0;
    EXPECT_FALSE(queue.try_dequeue(extra));
    for (int p = 0; p < producers; ++p) {
        // With 20000 items taken and each producer's numbers rising, ending at 4999 means that
        // none was left out.
        EXPECT_EQ(last[p], per_producer - 1);
    }
}

TEST(MonotonicClock, ItsSleepAndTimedWaitEndNoEarlierThanTheirTime) {
    vp::Clock& clock = vp::monotonic_clock();
    uint64_t start = clock.now_ns();
    clock.sleep_until(start + 10 * ms);
    EXPECT_GE(vp::monotonic_ns(), start + 10 * ms);
    vp::LightweightSemaphore sem(0);
    start = clock.now_ns();
    EXPECT_FALSE(clock.wait_until(sem, start + 10 * ms));
    EXPECT_GE(vp::monotonic_ns(), start + 10 * ms);
    sem.signal();
    // The time given is already past, yet the signalled count must be taken before the wait
    // reports a timeout.
    EXPECT_TRUE(clock.wait_until(sem, start)) << "a count that is there is taken after the time too";
    EXPECT_FALSE(sem.try_wait());
}

TEST(BlockingQueue, ADequeueUntilATimeEndsWhenItsClockGetsThere) {
    velkor::test::ManualClock clock(1000);
    vp::BlockingQueue<int> queue;
    int value = -1;
    auto waiter = std::async(std::launch::async, [&] { return queue.wait_dequeue_until(value, clock, 2000); });
    // The clock may move only once the dequeue is known to wait for 2000; otherwise the check at
    // 1999 could pass before the dequeue had even begun.
    ASSERT_TRUE(clock.waits_for(2000)) << "the dequeue never waited for its time";
    clock.set(1999);
    // A zero wait only polls the future. At 1999, one nanosecond short, the dequeue must still be
    // waiting.
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "it ended early";
    clock.set(2000);
    ASSERT_EQ(waiter.wait_for(velkor::test::hang_bound), std::future_status::ready) << "it never ended at its time";
    EXPECT_FALSE(waiter.get());
    EXPECT_EQ(value, -1);
    queue.enqueue(5);
    EXPECT_TRUE(queue.wait_dequeue_until(value, clock, 0)) << "an item that is there is taken after the time too";
    EXPECT_EQ(value, 5);
}
