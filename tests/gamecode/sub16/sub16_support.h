// Callee bodies and planted tables that several tests of this stretch share.
#pragma once
#include "game_test_kit.h"

#include <cmath>
#include <span>
#include <vector>

namespace sub16 {

inline void returns_v0(velkor_context* ctx, uint32_t value) { gvda::set_gpr(ctx, gvda::reg::v0, value); }
inline void one(uint8_t*, velkor_context* ctx) { returns_v0(ctx, 1); }
inline void zero(uint8_t*, velkor_context* ctx) { returns_v0(ctx, 0); }

/// The sine table at 0x80386000: 4096 entries a turn, 5120 in all (the cosine reads 1024 on).
inline void plant_sine_table(gvda::testing::Harness& h) {
    std::vector<float> table(5120);
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<float>(std::sin(2.0 * M_PI * i / 4096.0));
    h.rdram.plant_table<float>(0x80386000, std::span<const float>(table));
}

} // namespace sub16
