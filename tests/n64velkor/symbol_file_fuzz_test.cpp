// Runs the symbol-file fuzz entry over deterministic mutations of a file with every block.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include "symbol_file_builder.h"

int symbol_file_fuzz_one(const std::uint8_t* data, std::size_t size);

namespace {

using symbol_file_test::Builder;
using symbol_file_test::Section;

std::vector<std::uint8_t> seed() {
    Builder b;
    Section code{0, 0, 0x80400000, 0x20, 0, {{0, 8}, {8, 0x18}}, {{4, 4, 0, 0x80000000}, {0, 5, 0, 0x1000}}};
    b.sections = {code, Section{3, 0x20, 0x80500000, 0x20, 0x10, {{0, 0x20}}, {{0, 2, 0, 0xFFFFFFFE}}}};
    b.dependencies = {b.name("d")};
    b.imports = {{b.name("i"), 0}};
    b.dependency_events = {{b.name("e"), 0}};
    b.replacements = {{0, 0x1000, 0x80001000, 0}};
    b.exports = {{b.name("x"), 1}};
    b.callbacks = {{0, 2}};
    b.events = {b.name("v")};
    b.hooks = {{2, 0x1000, 0x80001000, 1}};
    return b.build();
}

TEST(SymbolFileFuzz, MutatedAndTruncatedFilesEndCleanly) {
    const std::vector<std::uint8_t> original = seed();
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
            case 2: input[12 + 4 * (rng() % 10) + 3] = 0xFF; break; // a huge count
            case 3: input.resize(rng() % (input.size() + 1)); break;
            default: input.push_back(static_cast<std::uint8_t>(rng())); break;
            }
            if (input.empty()) input.push_back(0);
            if (input.size() < 52) input.resize(52);
        }
        ASSERT_EQ(symbol_file_fuzz_one(input.data(), input.size()), 0);
    }
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
}

} // namespace
