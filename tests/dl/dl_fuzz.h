#pragma once
#include <cstddef>
#include <cstdint>

/// Bytes as a display list and the RDRAM after it: the first byte picks the microcode (255 a raw
/// RDP list, 254 the F3D family detected by its version text, any other value a built-in
/// descriptor by index), the rest is written at the list's address.
int velkorFuzzDisplayList(const uint8_t* data, size_t size);

/// TMEM bytes that the load replays of the last input's tasks wrote.
uint64_t velkorFuzzDisplayListReplayedLoadBytes();
