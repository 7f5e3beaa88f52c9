// The configuration-file fuzz entry over its seeds and deterministic mutations of them.
#include "config_files_fuzz.h"
#include "fuzz_seeds.h"
#include "own_process.h"

#include <gtest/gtest.h>

TEST(ConfigFilesFuzz, SeedsAndMutationsKeepBadFilesAsideAndEveryValueOfItsKind) {
    // The settings tabs are registered once a process.
    VELKOR_TEST_IN_OWN_PROCESS();
    velkor::test::run_fuzz_seeds(velkorFuzzConfigFiles, CONFIG_FUZZ_SEEDS, 200, 1);
}
