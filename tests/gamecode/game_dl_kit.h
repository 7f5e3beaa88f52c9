#pragma once
// Display lists that game code wrote, run through the renderer's display-list interpreter.
#include "dl_kit.h"
#include "game_test_kit.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

namespace gvda::testing {

/// Runs the list at game address `list` through the F3D interpreter on a copy of the test's
/// RDRAM below 0x80400000, after a 320 x 240 16-bit colour image, a full scissor and the
/// segments given ({number, game address}); `end_at` (when not 0) gets an end command in the
/// copy. The rig keeps the state the list left, its pending draw call flushed.
inline std::unique_ptr<QELD::test::Rig> interpret(Rdram& rdram, uint32_t list, uint32_t end_at = 0,
                                                  std::initializer_list<std::pair<uint32_t, uint32_t>> segments = {}) {
    constexpr uint32_t size = 4u << 20, preamble = 0x200000, physical = 0x1FFFFFFF;
    auto rig = std::make_unique<QELD::test::Rig>(size);
    std::memcpy(rig->rdram.data(), rdram.data(), size);
    if (end_at != 0) {
        rig->rdram.writeWords(end_at & physical, {0xB8000000, 0});
    }
    rig->useF3D();
    QELD::test::ListBuilder start;
    start.setColorImage(0, 2, 320, 0x100000).setScissor(0, 0, 320 << 2, 240 << 2);
    for (const auto& [number, address] : segments) {
        start.segment(number, address & physical);
    }
    rig->run(preamble, start.call(list & physical).end());
    rig->state->flush();
    return rig;
}

} // namespace gvda::testing
