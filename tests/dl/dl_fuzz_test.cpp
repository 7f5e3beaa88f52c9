// The display-list fuzz entry over its seeds (one list per microcode family) and deterministic
// mutations of them, and over every built-in descriptor with one seed.
#include "dl_fuzz.h"
#include "fuzz_seeds.h"

#include <gtest/gtest.h>

#include "qeld/dl/gbi.h"

namespace {

TEST(DisplayListFuzz, SeedsAndMutationsEndTheirTasksCleanly) {
    testing::internal::CaptureStdout();
    velkor::test::run_fuzz_seeds(velkorFuzzDisplayList, DL_FUZZ_SEEDS, 100, 11);
    testing::internal::GetCapturedStdout();
}

TEST(DisplayListFuzz, EveryDescriptorRunsTheF3DSeed) {
    std::vector<std::vector<uint8_t>> seeds = velkor::test::read_fuzz_seeds(DL_FUZZ_SEEDS);
    ASSERT_FALSE(seeds.empty());
    testing::internal::CaptureStdout();
    for (size_t d = 0; d < QELD::builtInGBIDescriptors().size(); d++) {
        for (std::vector<uint8_t> seed : seeds) {
            seed[0] = uint8_t(d);
            ASSERT_EQ(velkorFuzzDisplayList(seed.data(), seed.size()), 0) << QELD::builtInGBIDescriptors()[d].name;
        }
    }
    testing::internal::GetCapturedStdout();
}

} // namespace
