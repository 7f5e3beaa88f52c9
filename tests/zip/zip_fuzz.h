#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

int velkorFuzzZipArchive(const uint8_t* data, size_t size);

/// Deterministic mutations of a seed (bit flips, byte stores, truncations, 16/32-bit field smashes).
std::vector<std::vector<uint8_t>> velkorFuzzMutations(const std::vector<uint8_t>& seed, size_t count, uint32_t rngSeed);
