#pragma once
#include <cstdint>

namespace velkor::platform {

/// Nanoseconds of the monotonic clock; the one clock every subsystem measures time with.
uint64_t monotonic_ns();

} // namespace velkor::platform
