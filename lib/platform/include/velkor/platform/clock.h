#pragma once
#include <cstdint>

namespace velkor::platform {

class LightweightSemaphore;

/// Nanoseconds of the monotonic clock; the one clock every subsystem measures time with.
uint64_t monotonic_ns();

/// Where a thread takes the time it decides from (when a timer fires, how long a sleep lasts,
/// when a gathering wait ends), and the waits that end at such a time: the monotonic clock, or
/// one a test moves by hand.
class Clock {
public:
    virtual ~Clock() = default;
    /// Nanoseconds since an arbitrary start.
    virtual uint64_t now_ns() = 0;
    /// Returns once `now_ns()` reached `time_ns`.
    virtual void sleep_until(uint64_t time_ns) = 0;
    /// Takes one count of `semaphore`, waiting for it until `now_ns()` reaches `time_ns`; true
    /// when one was taken.
    virtual bool wait_until(LightweightSemaphore& semaphore, uint64_t time_ns) = 0;
};

/// The monotonic clock; its sleep is one system sleep of the time left, rounded up to whole
/// milliseconds.
Clock& monotonic_clock();

} // namespace velkor::platform
