#pragma once
// Fake bodies of the object helpers that the state handlers call, each doing on the current object
// what its service entry says, so a handler that reads a field after the call sees the callee's work.
#include "callee_fakes.h"
#include "object_fixture.h"

#include <cstdint>

namespace sub18 {

/// The current object, as the handlers read it.
inline uint32_t current_of(uint8_t* rdram) { return gvda::lw(rdram, current_pointer); }

/// The s16 angle `from` turned toward `to` by at most `step`, sign-extended.
inline int32_t turned(int32_t from, int32_t to, int32_t step) {
    const int16_t d = static_cast<int16_t>(to - from);
    int32_t r = to;
    if (d > step) r = from + step;
    else if (d < -step) r = from - step;
    return static_cast<int16_t>(r);
}

/// func_8029E5EC's contract: the yaw +0xC8 toward a0 by at most a1, the change kept at +0x118;
/// v0 = 1 when the yaw did not change.
inline void turn_yaw(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t o = current_of(rdram);
    const int32_t from = static_cast<int16_t>(gvda::lw(rdram, o + 0xC8));
    const int32_t to = turned(from, gvda::gpr_s(ctx, gvda::reg::a0), gvda::gpr_s(ctx, gvda::reg::a1));
    gvda::sw(rdram, o + 0xC8, static_cast<uint32_t>(to));
    gvda::sw(rdram, o + 0x118, static_cast<uint32_t>(static_cast<int16_t>(to - from)));
    gvda::set_gpr(ctx, gvda::reg::v0, to == from ? 1 : 0);
}

/// func_802FA660 / func_802FA6D4 / func_802FA748 / func_802FA7BC's contract on the angle word at
/// `field`: toward a0 by at most a1; v0 = 1 when its low 16 bits equal the target's.
inline auto turn_field(uint32_t field) {
    return [field](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t at = current_of(rdram) + field;
        const int32_t to = turned(static_cast<int16_t>(gvda::lw(rdram, at)), gvda::gpr_s(ctx, gvda::reg::a0),
                                  gvda::gpr_s(ctx, gvda::reg::a1));
        gvda::sw(rdram, at, static_cast<uint32_t>(to));
        gvda::set_gpr(ctx, gvda::reg::v0, static_cast<uint16_t>(to) == static_cast<uint16_t>(gvda::gpr(ctx, gvda::reg::a0)) ? 1 : 0);
    };
}

/// func_802FA5D0 (+0xB8) / func_802FA618 (+0xB0)'s contract: the float at `field` toward f12 by f14,
/// as func_802FA544 moves it; v0 = 1 once there.
inline auto approach_field(uint32_t field) {
    return [field](uint8_t* rdram, velkor_context* ctx) {
        gvda::set_gpr(ctx, gvda::reg::a0, current_of(rdram) + field);
        gvda::set_gpr(ctx, gvda::reg::a1, gvda::f32_to_bits(gvda::get_f32(ctx, 12)));
        gvda::set_gpr(ctx, gvda::reg::a2, gvda::f32_to_bits(gvda::get_f32(ctx, 14)));
        approach_f32(rdram, ctx);
    };
}

/// func_802FA25C's contract: the s16 at a0 stored as a1 when at or below it, as a2 when at or above
/// it, v0 = 1 then, else v0 = 0. The halfword load faults on an odd address, so a0 must be even.
inline void clamp_s16_reached(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gvda::gpr(ctx, gvda::reg::a0);
    EXPECT_EQ(at & 1, 0u) << "the clamped halfword lies at an odd address";
    const int16_t v = gvda::lh(rdram, at);
    const auto lo = static_cast<int16_t>(gvda::gpr(ctx, gvda::reg::a1));
    const auto hi = static_cast<int16_t>(gvda::gpr(ctx, gvda::reg::a2));
    if (v <= lo || v >= hi) gvda::sh(rdram, at, static_cast<uint16_t>(v <= lo ? lo : hi));
    gvda::set_gpr(ctx, gvda::reg::v0, v <= lo || v >= hi ? 1 : 0);
}

} // namespace sub18
