#pragma once
#include <cstdint>

#include "velkor/platform/clock.h"

// The console's time base (46.875 MHz ticks from the program's start) and the game's
// timers, run on the Timer Thread.
namespace ostrakern {

namespace os_timer {
constexpr uint32_t interval = 0x08;
constexpr uint32_t fire_time = 0x10;
constexpr uint32_t queue = 0x18;
constexpr uint32_t message = 0x1C;
} // namespace os_timer

constexpr uint64_t count_rate_hz = 46'875'000;

/// Nanoseconds since the program was loaded, on the runtime's clock.
int64_t time_since_start();
/// The monotonic clock's value (nanoseconds) when the program was loaded.
int64_t get_start_time();
/// Ticks since start; the game's count register holds the low 32 bits.
uint64_t get_count();
/// Ticks since start minus the offset of `set_time`.
uint64_t get_time();
void set_time(uint64_t time);
/// Arms a timer: fires after `countdown` ticks (or `interval` when it is 0), then every
/// `interval` ticks unless that is 0. Returns 0.
int32_t set_timer(uint8_t* rdram, uint32_t timer, uint64_t countdown, uint64_t interval, uint32_t queue,
                  uint32_t message);
void start_timer_thread(uint8_t* rdram);
/// When a periodic timer that was due at `fire_time` fires next: one interval after its due
/// time, so wake-up latency does not add up, or one interval from `now` once it fell more than
/// eight periods behind (the host stalled), instead of firing in a long burst.
uint64_t next_period_fire_time(uint64_t fire_time, uint64_t interval, uint64_t now);
void sleep_milliseconds(uint32_t milliseconds);
/// Sleeps until the runtime's clock reaches `time_point_ns` (on the monotonic clock one sleep,
/// rounded up to whole milliseconds).
void sleep_until(int64_t time_point_ns);
/// The clock of the time base, the timers and the VI Thread's pacing: the monotonic clock, or
/// `clock` (null puts the monotonic one back). Set before the threads start; for tests.
void set_clock(velkor::platform::Clock* clock);
/// The factor of frame pacing: 1.
double time_scale();

} // namespace ostrakern
