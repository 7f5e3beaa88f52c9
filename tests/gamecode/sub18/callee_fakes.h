#pragma once
// Fake bodies that do what the service lists say of callees many object routines share, and
// small planting helpers for their tests.
#include "game_test_kit.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace sub18 {

/// A fake body that sets f0.
inline auto f0_is(float v) {
    return [v](uint8_t*, velkor_context* ctx) { gvda::set_f32(ctx, 0, v); };
}

/// A fake body giving f0 the listed values in turn.
inline auto randoms(std::vector<float> values) {
    auto state = std::make_shared<std::pair<std::vector<float>, size_t>>(std::move(values), 0);
    return [state](uint8_t*, velkor_context* ctx) { gvda::set_f32(ctx, 0, state->first.at(state->second++)); };
}

/// func_802A11A8's contract: v0 = |(s16)(a1 - a0)|, 0x8000 counting as 0x7FFF.
inline void angle_diff(uint8_t*, velkor_context* ctx) {
    int32_t d = static_cast<int16_t>(gvda::gpr(ctx, gvda::reg::a1) - gvda::gpr(ctx, gvda::reg::a0));
    d = d < 0 ? -d : d;
    gvda::set_gpr(ctx, gvda::reg::v0, static_cast<uint32_t>(d > 0x7FFF ? 0x7FFF : d));
}

/// func_802FA25C's contract: the s16 at a0 clamped into [a1, a2] (the bounds themselves count as reached).
inline void clamp_s16(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gvda::gpr(ctx, gvda::reg::a0);
    int16_t v = gvda::lh(rdram, at);
    const int16_t lo = static_cast<int16_t>(gvda::gpr(ctx, gvda::reg::a1));
    const int16_t hi = static_cast<int16_t>(gvda::gpr(ctx, gvda::reg::a2));
    v = v <= lo ? lo : (v >= hi ? hi : v);
    gvda::sh(rdram, at, static_cast<uint16_t>(v));
}

/// func_802FA2BC's contract: the f32 at a0 clamped into [a1, a2] (f32 bits).
inline void clamp_f32(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gvda::gpr(ctx, gvda::reg::a0);
    float v = gvda::lwc1(rdram, at);
    const float lo = gvda::bits_to_f32(gvda::gpr(ctx, gvda::reg::a1));
    const float hi = gvda::bits_to_f32(gvda::gpr(ctx, gvda::reg::a2));
    v = v < lo ? lo : (v > hi ? hi : v);
    gvda::swc1(rdram, at, v);
}

/// func_802FA544's contract: the f32 at a0 toward a1 by a2 (f32 bits); v0 = 1 once there.
inline void approach_f32(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gvda::gpr(ctx, gvda::reg::a0);
    const float target = gvda::bits_to_f32(gvda::gpr(ctx, gvda::reg::a1));
    const float step = gvda::bits_to_f32(gvda::gpr(ctx, gvda::reg::a2));
    float v = gvda::lwc1(rdram, at);
    if (v < target) {
        v = v + step > target ? target : v + step;
    } else if (v > target) {
        v = v - step < target ? target : v - step;
    }
    gvda::swc1(rdram, at, v);
    gvda::set_gpr(ctx, gvda::reg::v0, v == target ? 1 : 0);
}


} // namespace sub18
