// Runs display-list words that game code built through the renderer's display-list interpreter.
#pragma once
#include "game_test_kit.h"

#include "dl_kit.h"

#include <cstring>

namespace dl_test {

constexpr uint32_t segment_2 = 0x00050000; // where the segment-2 lists of these tests lie
constexpr uint32_t rig_list = 0x00040000;

/// Copies the harness's first megabyte into a rig with the F3D microcode, sets segment 2 and
/// calls the list at game address `from`.
inline void run_in_rig(QELD::test::Rig& rig, gvda::testing::Harness& h, uint32_t from) {
    std::memcpy(rig.rdram.data(), h.rdram.data(), rig.rdram.size());
    rig.useF3D();
    rig.run(rig_list, QELD::test::ListBuilder().segment(2, segment_2).raw(0x06000000, from & 0x1FFFFFFF).end());
}

} // namespace dl_test
