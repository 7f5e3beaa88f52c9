#pragma once
// Event objects for fences and frame-latency waits: auto-reset or manual-reset, with a timed wait.
#include <cstdint>

#include "vlarn_d3d12/d3d12_headers.h"

namespace vlarn::d3d12 {

constexpr uint32_t WaitObject0 = 0;
constexpr uint32_t WaitTimeout = 258;
constexpr uint32_t WaitFailed = 0xFFFFFFFFu;
constexpr uint32_t WaitInfinite = 0xFFFFFFFFu;

/// A new unsignalled or signalled event; never null.
HANDLE createEvent(bool manualReset, bool initiallySignalled);
/// Signals the event; false for a null handle.
bool setEvent(HANDLE event);
/// WaitObject0 once signalled (an auto-reset event is then unsignalled again), WaitTimeout
/// after `milliseconds`, WaitFailed for a null handle.
uint32_t waitForEvent(HANDLE event, uint32_t milliseconds);
/// Frees the event; a null handle is ignored.
void closeEvent(HANDLE event);

} // namespace vlarn::d3d12
