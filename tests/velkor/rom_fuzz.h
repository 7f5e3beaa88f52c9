#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

/// Bytes as a chosen ROM file and as the stored ROM, through the check, the byte-order
/// conversion and the store.
int velkorFuzzRom(const uint8_t* data, size_t size);

/// The ROM the fuzz entry's game is registered with: a big-endian header, the game's internal
/// name and reproducible bytes.
std::vector<uint8_t> velkorFuzzRomImage();
