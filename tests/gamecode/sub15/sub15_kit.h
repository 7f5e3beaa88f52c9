#pragma once
// Planting helpers that the tests of this stretch share.
#include "game_test_kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace gvda::testing::sub15 {

/// The big-endian halfword `v` at `at`.
inline void half(Harness& h, uint32_t at, int16_t v) {
    h.rdram.write(at, {static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8), static_cast<uint8_t>(v)});
}


/// A sine table of the test's own: entry i = sin(i / 4096 of a turn), 5120 entries.
inline void plant_sine(Harness& h) {
    std::vector<float> table(5120);
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<float>(std::sin(2 * M_PI * static_cast<double>(i) / 4096.0));
    }
    h.rdram.plant_table<float>(0x80386000, std::span<const float>(table));
}

/// A fake body that only gives v0.
inline std::function<void(uint8_t*, velkor_context*)> gives(uint32_t v) {
    return [v](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, v); };
}

/// func_80252CF4, for actions outside the adjusted groups: previous action
/// = current, current = a1, +0x1C = a2, +0x18 and +0x1A = 0; v0 = 1.
inline void set_action_as_stated(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t r = gpr(ctx, reg::a0);
    sw(rdram, r + 0x10, lw(rdram, r + 0x0C));
    sw(rdram, r + 0x0C, gpr(ctx, reg::a1));
    sw(rdram, r + 0x1C, gpr(ctx, reg::a2));
    sw(rdram, r + 0x18, 0);
    set_gpr(ctx, reg::v0, 1);
}

/// func_8037A860: v0 = a0 moved toward a1 by at most a2 up or a3 down, without passing it.
inline void approach_angle(uint8_t*, velkor_context* ctx) {
    const int32_t cur = gpr_s(ctx, reg::a0), target = gpr_s(ctx, reg::a1);
    const int32_t v = cur < target ? std::min(cur + gpr_s(ctx, reg::a2), target)
                                   : std::max(cur - gpr_s(ctx, reg::a3), target);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(v));
}

/// func_80378800: copies three words from a1 to a0; v0 = a0.
inline void copy_three_words(uint8_t* rdram, velkor_context* ctx) {
    for (uint32_t i = 0; i < 12; i += 4) {
        sw(rdram, gpr(ctx, reg::a0) + i, lw(rdram, gpr(ctx, reg::a1) + i));
    }
    set_gpr(ctx, reg::v0, gpr(ctx, reg::a0));
}

} // namespace gvda::testing::sub15
