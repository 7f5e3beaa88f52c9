// Runs the analysis fuzz entry over deterministic mutations of a function with two switches.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include "mips_asm.h"

// The entry aborts when an accepted table breaks a rule, so such an input ends the whole test
// program and is not reported as a failed assertion.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using namespace mips_asm;

// Fourteen code words come first, so the table words begin at 14 * 4 = 0x38 and the second group
// at 17 * 4 = 0x44, the offsets used by the two table loads. Adding or removing an instruction
// means changing both. Words are split with the highest byte first, as the entry puts them
// together.
std::vector<std::uint8_t> seed() {
    constexpr std::uint32_t base = 0x80400000;
    const std::vector<std::uint32_t> words = {
        addiu(sp, sp, -24), sw(t0, 16, sp),    lui(t0, 0x8040),  addu(t0, t0, t1), lw(t0, 0x38, t0),
        jr(t0),             nop,               lw(t2, 16, sp),   addu(t2, t2, t3), lw(t2, 0x44, t2),
        jr(t2),             nop,               jr(ra),           addiu(sp, sp, 24), base + 0x14,
        base + 0x18,        base + 0x30,       base + 0x00,      base + 0x2C,      0xFFFFFFFF,
    };
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t w : words) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(w >> shift));
    }
    return bytes;
}

TEST(AnalysisFuzz, MutatedAndTruncatedCodeEndsCleanly) {
    const std::vector<std::uint8_t> original = seed();
    // The fixed seed and the direct use of rng() give the same inputs on every run, so a failure
    // can be repeated.
    std::mt19937 rng(7);
    for (int n = 0; n < 20000; ++n) {
        std::vector<std::uint8_t> input = original;
        const int mutations = 1 + static_cast<int>(rng() % 6);
        for (int m = 0; m < mutations; ++m) {
            switch (rng() % 4) {
            case 0: input[rng() % input.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
            case 1: input[rng() % input.size()] = static_cast<std::uint8_t>(rng()); break;
            case 2: input.resize(rng() % (input.size() + 1)); break;
            default: input.push_back(static_cast<std::uint8_t>(rng())); break;
            }
            // Truncation may leave nothing, and the next mutation would then compute rng() % 0.
            if (input.empty()) input.push_back(0);
        }
        ASSERT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
    }
    // Pure garbage.
    for (int n = 0; n < 2000; ++n) {
        // Lengths run from 0 to 255, so empty inputs and ones that end inside a word can occur.
        std::vector<std::uint8_t> input(rng() % 256);
        for (std::uint8_t& b : input) b = static_cast<std::uint8_t>(rng());
        ASSERT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
    }
}

} // namespace
