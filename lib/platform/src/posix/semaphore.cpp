#include "velkor/platform/semaphore.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>

#include "velkor/platform/clock.h"

// The thread sanitizer does not intercept sem_clockwait, so the hand-over through a timed
// wait is described to it by hand.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#define VELKOR_TSAN_ACQUIRE(address) __tsan_acquire(address)
#define VELKOR_TSAN_RELEASE(address) __tsan_release(address)
#else
#define VELKOR_TSAN_ACQUIRE(address) ((void)0)
#define VELKOR_TSAN_RELEASE(address) ((void)0)
#endif

namespace velkor::platform {

namespace {

timespec monotonic_deadline(uint64_t timeout_ns) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ns = uint64_t(now.tv_nsec) + timeout_ns % 1000000000ull;
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + time_t(timeout_ns / 1000000000ull + ns / 1000000000ull);
    deadline.tv_nsec = long(ns % 1000000000ull);
    return deadline;
}

} // namespace

Semaphore::Semaphore(unsigned initial) {
    if (sem_init(&sem_, 0, initial) != 0) {
        throw std::system_error(errno, std::generic_category(), "sem_init");
    }
}

Semaphore::~Semaphore() { sem_destroy(&sem_); }

void Semaphore::wait() {
    while (sem_wait(&sem_) != 0) {
        // Only EINTR can end a wait on a valid semaphore early.
    }
}

bool Semaphore::try_wait() {
    while (sem_trywait(&sem_) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool Semaphore::wait_for(uint64_t timeout_ns) {
    // sem_timedwait measures on the wall clock, which can jump; sem_clockwait does not.
    const timespec deadline = monotonic_deadline(timeout_ns);
    while (sem_clockwait(&sem_, CLOCK_MONOTONIC, &deadline) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    VELKOR_TSAN_ACQUIRE(&sem_);
    return true;
}

void Semaphore::signal(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        VELKOR_TSAN_RELEASE(&sem_);
        sem_post(&sem_);
    }
}

LightweightSemaphore::LightweightSemaphore(int64_t initial, uint64_t max_spin_ns)
    : count_(initial), max_spin_ns_(max_spin_ns), spin_ns_(std::min(max_spin_ns, min_spin_ns)) {}

void LightweightSemaphore::learn_spin(uint64_t spin_ns, uint64_t start_ns) {
    if (max_spin_ns_ == 0) return;
    spin_ns_.store(next_spin_ns(spin_ns, monotonic_ns() - start_ns, max_spin_ns_), std::memory_order_relaxed);
}

// timeout_ns < 0 waits without limit.
bool LightweightSemaphore::wait_with_partial_spinning(int64_t timeout_ns) {
    const uint64_t bound = spin_ns_.load(std::memory_order_relaxed);
    const uint64_t spin_ns = timeout_ns < 0 ? bound : std::min(bound, uint64_t(timeout_ns));
    const uint64_t start = max_spin_ns_ != 0 ? monotonic_ns() : 0;
    if (spin_ns != 0) {
        // The clock is read between short runs of pauses: a read costs about as much as one.
        constexpr int pauses_between_reads = 8;
        const uint64_t until = start + spin_ns;
        do {
            for (int i = 0; i < pauses_between_reads; ++i) {
                if (try_wait()) {
                    return true;
                }
                __builtin_ia32_pause();
            }
        } while (monotonic_ns() < until);
    }
    int64_t old = count_.fetch_sub(1, std::memory_order_acquire);
    if (old > 0) {
        return true;
    }
    if (timeout_ns < 0) {
        sem_.wait();
        learn_spin(bound, start);
        return true;
    }
    if (sem_.wait_for(uint64_t(timeout_ns))) {
        learn_spin(bound, start);
        return true;
    }
    // Timed out: undo our claim, unless a signal raced in and posted for us.
    while (true) {
        old = count_.load(std::memory_order_acquire);
        if (old >= 0 && sem_.try_wait()) {
            return true;
        }
        if (old < 0 && count_.compare_exchange_strong(old, old + 1, std::memory_order_relaxed)) {
            return false;
        }
    }
}

bool LightweightSemaphore::wait_for(uint64_t timeout_ns) {
    return try_wait() || wait_with_partial_spinning(int64_t(timeout_ns));
}

} // namespace velkor::platform
