// Runs the symbol-file fuzz entry over deterministic mutations of a file with every block.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include "symbol_file_builder.h"

int symbol_file_fuzz_one(const std::uint8_t* data, std::size_t size);

namespace {

TEST(SymbolFileFuzz, MutatedAndTruncatedFilesEndCleanly) {
    const std::vector<std::uint8_t> original = symbol_file_test::full_file().build();
    // The fixed seed gives the same mutation sequence on each run, so a failing input can be
    // reproduced.
    std::mt19937 rng(11);
    // The reader's rejection lines would flood the log.
    testing::internal::CaptureStdout();
    for (int n = 0; n < 20000; ++n) {
        std::vector<std::uint8_t> input = original;
        const int mutations = 1 + static_cast<int>(rng() % 4);
        for (int m = 0; m < mutations; ++m) {
            switch (rng() % 5) {
            case 0: input[rng() % input.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
            case 1: input[rng() % input.size()] = static_cast<std::uint8_t>(rng()); break;
            // Indexes run from 12 + 3 = 15 to 12 + 36 + 3 = 51, the top bytes of the ten
            // little-endian words that end the 52-byte header.
            case 2: input[12 + 4 * (rng() % 10) + 3] = 0xFF; break; // a huge count
            case 3: input.resize(rng() % (input.size() + 1)); break;
            default: input.push_back(static_cast<std::uint8_t>(rng())); break;
            }
            if (input.empty()) input.push_back(0);
            // Padding with zeros back to 52 bytes keeps index 51 valid for the next mutation and
            // keeps the modulo divisors above zero.
            if (input.size() < 52) input.resize(52);
        }
        ASSERT_EQ(symbol_file_fuzz_one(input.data(), input.size()), 0);
    }
    // Text still held in stdio's buffer would otherwise reach the log once the capture has ended.
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
}

} // namespace
