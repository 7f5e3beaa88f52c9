#pragma once
#include <semaphore.h>

#include <atomic>
#include <cstdint>

namespace velkor::platform {

/// A counting semaphore over the host's; timed waits measure on the monotonic clock.
class Semaphore {
public:
    explicit Semaphore(unsigned initial = 0);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    /// Blocks until the count is positive, then takes one.
    void wait();
    /// Takes one if the count is positive; never blocks.
    bool try_wait();
    /// Waits at most `timeout_ns` nanoseconds; returns true when one was taken.
    bool wait_for(uint64_t timeout_ns);
    /// Adds `count` to the count, waking as many waiters.
    void signal(unsigned count = 1);

private:
    sem_t sem_;
};

/// A counting semaphore that spins a while before it blocks: cheap when the signal comes soon,
/// as in a hand-over between two threads. The spin is bounded on the monotonic clock, so it
/// lasts as long on every processor; a semaphore whose waits are known to be long (the next
/// task, the next tick, a queue with nothing pending) spins not at all.
class LightweightSemaphore {
public:
    /// A few hand-overs' time on a current machine (one takes a few hundred nanoseconds), far
    /// below what blocking and being woken cost: a signal that comes later finds the waiter
    /// blocked.
    static constexpr uint64_t hand_over_spin_ns = 4000;
    static constexpr uint64_t no_spin = 0;

    explicit LightweightSemaphore(int64_t initial = 0, uint64_t spin_ns = hand_over_spin_ns);
    LightweightSemaphore(const LightweightSemaphore&) = delete;
    LightweightSemaphore& operator=(const LightweightSemaphore&) = delete;

    // The paths of a hand-over without blocking are inline: they are most of its cost.
    void wait() {
        if (!try_wait()) {
            wait_with_partial_spinning(-1);
        }
    }
    bool try_wait() {
        int64_t old = count_.load(std::memory_order_relaxed);
        while (old > 0) {
            if (count_.compare_exchange_weak(old, old - 1, std::memory_order_acquire, std::memory_order_relaxed)) {
                return true;
            }
        }
        return false;
    }
    /// Waits at most `timeout_ns` nanoseconds (monotonic clock); true when one was taken.
    bool wait_for(uint64_t timeout_ns);
    void signal(int64_t count = 1) {
        const int64_t old = count_.fetch_add(count, std::memory_order_release);
        const int64_t to_release = -old < count ? -old : count;
        if (to_release > 0) {
            sem_.signal(unsigned(to_release));
        }
    }
    /// The count; negative while threads are blocked.
    int64_t available_approx() const { return count_.load(std::memory_order_relaxed); }

private:
    bool wait_with_partial_spinning(int64_t timeout_ns);

    std::atomic<int64_t> count_;
    uint64_t spin_ns_;
    Semaphore sem_;
};

} // namespace velkor::platform
