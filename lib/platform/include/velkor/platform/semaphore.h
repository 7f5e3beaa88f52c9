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
/// lasts as long on every processor, and adapts to the waits the semaphore has seen: a wait that
/// blocked and was woken soon after doubles the spin (up to the semaphore's bound), so that the
/// next such wait is caught spinning; one that lasted past the bound halves it (down to
/// `min_spin_ns`), as spinning for it only burns time. A semaphore whose waits are known to be
/// long (the next task, the next tick, a queue with nothing pending) spins not at all.
class LightweightSemaphore {
public:
    /// The least spin of one that spins: a few hand-overs (one takes a few hundred nanoseconds).
    static constexpr uint64_t min_spin_ns = 2'000;
    /// The most a hand-over spins: a blocked thread that is signalled takes some tens of
    /// microseconds to run again, and a spin shorter than that cannot get two threads that
    /// hand over to each other out of blocking for every hand-over.
    static constexpr uint64_t hand_over_spin_ns = 64'000;
    static constexpr uint64_t no_spin = 0;

    /// Spins up to `max_spin_ns` (`no_spin`: blocks at once).
    explicit LightweightSemaphore(int64_t initial = 0, uint64_t max_spin_ns = hand_over_spin_ns);
    /// The spin after a wait of spin `spin_ns` that blocked and lasted `waited_ns` from its start.
    static constexpr uint64_t next_spin_ns(uint64_t spin_ns, uint64_t waited_ns, uint64_t max_spin_ns) {
        if (max_spin_ns == 0) return 0;
        const uint64_t least = max_spin_ns < min_spin_ns ? max_spin_ns : min_spin_ns;
        if (waited_ns > max_spin_ns) return spin_ns / 2 > least ? spin_ns / 2 : least;
        const uint64_t doubled = 2 * (spin_ns > waited_ns ? spin_ns : waited_ns);
        return doubled < max_spin_ns ? doubled : max_spin_ns;
    }
    /// The spin of the next wait.
    uint64_t spin_ns() const { return spin_ns_.load(std::memory_order_relaxed); }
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
    /// Adapts the spin after a wait of spin `spin_ns`, begun at `start_ns`, that blocked.
    void learn_spin(uint64_t spin_ns, uint64_t start_ns);

    std::atomic<int64_t> count_;
    uint64_t max_spin_ns_;
    std::atomic<uint64_t> spin_ns_;
    Semaphore sem_;
};

} // namespace velkor::platform
