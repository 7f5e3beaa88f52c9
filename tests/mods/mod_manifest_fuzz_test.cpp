// The manifest fuzz entry over its seeds and deterministic mutations of them, in every build.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

// Defined in the fuzz target's own source, which must be linked in. Both declarations need C
// linkage to match. A broken rule aborts the process there; it does not return a nonzero value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(ModManifestFuzz, SeedsAndMutationsEndCleanly) {
    std::vector<std::vector<uint8_t>> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(MOD_FUZZ_SEEDS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(seeds.empty());
    // A fixed seed makes the generator give the same sequence on every run.
    std::mt19937 random(20261231);
    for (const std::vector<uint8_t>& seed : seeds) {
        EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), seed.size()), 0);
        for (int round = 0; round < 300; round++) {
            std::vector<uint8_t> input = seed;
            const int edits = 1 + int(random() % 4);
            // Erasing can empty the input, and the remainder by a size of zero below would be
            // undefined.
            for (int e = 0; e < edits && !input.empty(); e++) {
                const size_t at = random() % input.size();
                switch (random() % 3) {
                case 0: input[at] = uint8_t(random()); break;
                case 1: input.erase(input.begin() + long(at)); break;
                // The string has 11 characters, so the index never reaches its closing NUL.
                default: input.insert(input.begin() + long(at), uint8_t("{}[]\":,.0-\\"[random() % 11])); break;
                }
            }
            EXPECT_EQ(LLVMFuzzerTestOneInput(input.data(), input.size()), 0);
        }
    }
}
