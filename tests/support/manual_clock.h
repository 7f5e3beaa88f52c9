#pragma once
// A clock that moves only when the test moves it: the threads that take their time from it decide
// (fire, skip, stop gathering) as that time says, however slow the machine is. The test sees the
// times its threads wait for and moves the clock to them.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "eventually.h"
#include "velkor/platform/clock.h"
#include "velkor/platform/semaphore.h"

namespace velkor::test {

class ManualClock final : public velkor::platform::Clock {
public:
    explicit ManualClock(uint64_t start_ns = velkor::platform::monotonic_ns()) : now_(start_ns) {}

    uint64_t now_ns() override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void sleep_until(uint64_t time_ns) override {
        std::unique_lock lock(mutex_);
        const auto waiting = waits_.emplace(time_ns, nullptr);
        changed_.notify_all();
        changed_.wait(lock, [&] { return now_ >= time_ns; });
        waits_.erase(waiting);
        changed_.notify_all();
    }
    bool wait_until(velkor::platform::LightweightSemaphore& semaphore, uint64_t time_ns) override {
        if (semaphore.try_wait()) return true;
        Waits::iterator waiting;
        {
            std::lock_guard lock(mutex_);
            waiting = waits_.emplace(time_ns, &semaphore);
        }
        changed_.notify_all();
        // The semaphore cannot be woken by a move of this clock: it is asked again after short real
        // waits, which only delay the waiter, never change what it decides. It is never waited on:
        // a count handed to a blocked waiter would read as nothing to take while the waiter is
        // about to take it. Taking and leaving the waits under the lock keeps `settled` exact.
        bool taken = false;
        while (true) {
            {
                std::lock_guard lock(mutex_);
                taken = semaphore.try_wait();
                if (taken || now_ >= time_ns) {
                    waits_.erase(waiting);
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        changed_.notify_all();
        return taken;
    }

    /// Moves the time on by `ns`.
    void advance(uint64_t ns) { set(now_ns() + ns); }
    /// Moves the time to `time_ns` (never back) and returns once every wait that time ends has
    /// ended, so that what the test does next comes after what its threads decided then.
    void set(uint64_t time_ns) {
        std::unique_lock lock(mutex_);
        now_ = std::max(now_, time_ns);
        changed_.notify_all();
        changed_.wait_for(lock, hang_bound, [&] { return waits_.empty() || waits_.begin()->first > now_; });
    }
    /// The earliest time a thread waits for with nothing else to take, once one waits for a time
    /// after now; none when no thread did within the hang bound.
    std::optional<uint64_t> next_wait() {
        std::unique_lock lock(mutex_);
        Waits::const_iterator next;
        const auto found = [&] {
            next = std::find_if(waits_.upper_bound(now_), waits_.end(), settled);
            return next != waits_.end();
        };
        if (!changed_.wait_for(lock, hang_bound, found)) return std::nullopt;
        return next->first;
    }
    /// Waits until a thread waits for `time_ns` with nothing else to take; false when none did
    /// within the hang bound.
    bool waits_for(uint64_t time_ns) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, hang_bound, [&] {
            const auto [first, last] = waits_.equal_range(time_ns);
            return std::any_of(first, last, settled);
        });
    }
    /// Moves the time to the earliest time a thread waits for, plus `past_ns`; false when no
    /// thread waited within the hang bound.
    bool advance_to_next_wait(uint64_t past_ns = 0) {
        const std::optional<uint64_t> next = next_wait();
        if (next) set(*next + past_ns);
        return next.has_value();
    }

private:
    /// The time each waiting thread waits for, with the semaphore it waits on (none for a sleep).
    using Waits = std::multimap<uint64_t, velkor::platform::LightweightSemaphore*>;
    /// A waiter has nothing to take: a count that came after it began waiting is taken at its
    /// next look, which ends this wait.
    static bool settled(const Waits::value_type& wait) {
        return wait.second == nullptr || wait.second->available_approx() <= 0;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t now_;
    Waits waits_;
};

} // namespace velkor::test
