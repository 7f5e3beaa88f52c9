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

/// A counting semaphore that spins a while before it blocks: cheap when the
/// signal comes soon, as in a hand-over between two threads.
class LightweightSemaphore {
public:
    explicit LightweightSemaphore(int64_t initial = 0, int spin_count = 10000);
    LightweightSemaphore(const LightweightSemaphore&) = delete;
    LightweightSemaphore& operator=(const LightweightSemaphore&) = delete;

    void wait();
    bool try_wait();
    /// Waits at most `timeout_ns` nanoseconds (monotonic clock); true when one was taken.
    bool wait_for(uint64_t timeout_ns);
    void signal(int64_t count = 1);
    /// The count; negative while threads are blocked.
    int64_t available_approx() const { return count_.load(std::memory_order_relaxed); }

private:
    bool wait_with_partial_spinning(int64_t timeout_ns);

    std::atomic<int64_t> count_;
    int spin_count_;
    Semaphore sem_;
};

} // namespace velkor::platform
