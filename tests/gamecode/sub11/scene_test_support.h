#pragma once
// Shared pieces of the scene-system tests: float bits, results, planted doubles and groups,
// and the vector services, as their callers use them.
#include "menu_test_support.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace scene_test {

using namespace gvda;

inline uint32_t b(float v) { return f32_to_bits(v); }
inline void returns(velkor_context* ctx, uint32_t v) { set_gpr(ctx, reg::v0, v); }


/// A group at `at` of `members`; its entries from at + 0x40, 16 bytes apart.
inline void plant_group(gvda::testing::Rdram& rdram, uint32_t at, const std::vector<uint32_t>& members) {
    rdram.write_words(at + 0x1C, {members.empty() ? 0 : at + 0x40});
    for (uint32_t i = 0; i < members.size(); ++i) {
        const uint32_t e = at + 0x40 + 16 * i;
        rdram.write_words(e, {i == 0 ? 0 : e - 16, i + 1 < members.size() ? e + 16 : 0, members[i]});
    }
}

/// func_80194D34: the vector a0 divided by its length, unchanged when that is 0.
inline void normalise_body(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t v = gpr(ctx, reg::a0);
    const float x = lwc1(rdram, v), y = lwc1(rdram, v + 4), z = lwc1(rdram, v + 8);
    const float l = std::sqrt(x * x + y * y + z * z);
    if (l != 0) {
        swc1(rdram, v, x / l);
        swc1(rdram, v + 4, y / l);
        swc1(rdram, v + 8, z / l);
    }
}

/// func_80194CD8: f0 = the length of the vector a0.
inline void length_body(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t v = gpr(ctx, reg::a0);
    const float x = lwc1(rdram, v), y = lwc1(rdram, v + 4), z = lwc1(rdram, v + 8);
    set_f32(ctx, 0, std::sqrt(x * x + y * y + z * z));
}

/// func_80194EF8: f0 = the dot product of the vectors a0 and a1.
inline void dot_body(uint8_t* rdram, velkor_context* ctx) {
    float sum = 0;
    for (uint32_t i = 0; i < 12; i += 4) {
        sum += lwc1(rdram, gpr(ctx, reg::a0) + i) * lwc1(rdram, gpr(ctx, reg::a1) + i);
    }
    set_f32(ctx, 0, sum);
}

} // namespace scene_test
