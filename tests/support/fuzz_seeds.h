#pragma once
// Runs a fuzz entry over the files of a seed folder and deterministic mutations of each, so
// that every test build exercises what the libFuzzer targets explore.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zip_fuzz.h"

namespace velkor::test {

using FuzzEntry = int (*)(const uint8_t* data, size_t size);

inline std::vector<std::vector<uint8_t>> read_fuzz_seeds(const std::filesystem::path& folder) {
    std::vector<std::vector<uint8_t>> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

/// Every seed of `folder` and `mutations` mutations of each through `entry`; each must return 0.
inline void run_fuzz_seeds(FuzzEntry entry, const std::filesystem::path& folder, size_t mutations, uint32_t rng_seed) {
    const std::vector<std::vector<uint8_t>> seeds = read_fuzz_seeds(folder);
    ASSERT_FALSE(seeds.empty()) << "no seeds in " << folder;
    for (const std::vector<uint8_t>& seed : seeds) {
        ASSERT_EQ(entry(seed.data(), seed.size()), 0);
        for (const std::vector<uint8_t>& mutation : velkorFuzzMutations(seed, mutations, rng_seed++)) {
            ASSERT_EQ(entry(mutation.data(), mutation.size()), 0);
        }
    }
}

} // namespace velkor::test
