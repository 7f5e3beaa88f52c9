// The display-list fuzz entry over its seeds (one list per microcode family) and deterministic
// mutations of them, and over every built-in descriptor with one seed.
#include "dl_fuzz.h"
#include "fuzz_seeds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

// Short lists that loop over long tile loads: each task's replay stays inside the workload's
// limit, and the list that would pass it ends with its message.
TEST(DisplayListFuzz, RepeatedLongLoadsEndTheListAtTheReplayLimit) {
    size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(DL_FUZZ_SEEDS)) {
        if (entry.path().filename().string().rfind("repeated_tile_loads_", 0) != 0) continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        ASSERT_EQ(velkorFuzzDisplayList(list.data(), list.size()), 0);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_LE(velkorFuzzDisplayListReplayedLoadBytes(), 16u << 20); // 4096 whole-TMEM loads
        EXPECT_NE(err.find("ended: its frame's texture loads would write more than 16777216 bytes of TMEM."),
                  std::string::npos)
            << err;
        seen++;
    }
    EXPECT_EQ(seen, 4u);
}

} // namespace
