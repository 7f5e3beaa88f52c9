// The ROM fuzz entry over its seeds (the entry's game in the three byte orders, another
// version, a file that is no ROM) and deterministic mutations of them.
#include "fuzz_seeds.h"
#include "own_process.h"
#include "rom_fuzz.h"

#include <gtest/gtest.h>

TEST(RomFuzz, SeedsAndMutationsAnswerWithOneResultAndStoreOnlyTheGame) {
    // The game is registered once a process.
    VELKOR_TEST_IN_OWN_PROCESS();
    const std::vector<std::vector<uint8_t>> seeds = velkor::test::read_fuzz_seeds(ROM_FUZZ_SEEDS);
    // The seed folder holds the entry's own image.
    EXPECT_NE(std::find(seeds.begin(), seeds.end(), velkorFuzzRomImage()), seeds.end());
    velkor::test::run_fuzz_seeds(velkorFuzzRom, ROM_FUZZ_SEEDS, 100, 3);
}
