// Fakes of the vector, measure and easing services that the follow code calls, each
// doing what its service text says, and the follow record and record P of the tests.
#pragma once
#include "object_lists.h"

#include "gvda/records.h"

#include <algorithm>
#include <cmath>

namespace sub13::follow {

using gvda::testing::Fake;
using gvda::testing::Harness;

constexpr uint32_t x = 0x80310000;       // follow record X
constexpr uint32_t p = 0x80310100;       // record P
constexpr uint32_t follow_pointer = 0x8033CBD0;
constexpr uint32_t subject_pointer = 0x8032DF60;
constexpr uint32_t flags = 0x8033C84A;
constexpr uint32_t mode_flags = 0x8033C848;
constexpr uint32_t count = 0x8033CA5C;

inline float rf(uint8_t* rdram, uint32_t at) { return gvda::lwc1(rdram, at); }
inline void wf(uint8_t* rdram, uint32_t at, float v) { gvda::swc1(rdram, at, v); }

/// func_80378800, func_80378840, func_8037888C and func_8037893C, as their callers use them.
struct Vectors {
    Fake<gvda::fn::func_80378800> copy{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t to = gvda::gpr(ctx, gvda::reg::a0), from = gvda::gpr(ctx, gvda::reg::a1);
        for (uint32_t i = 0; i < 12; i += 4) gvda::sw(rdram, to + i, gvda::lw(rdram, from + i));
    }};
    Fake<gvda::fn::func_80378840> set{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t to = gvda::gpr(ctx, gvda::reg::a0);
        gvda::sw(rdram, to, gvda::gpr(ctx, gvda::reg::a1));
        gvda::sw(rdram, to + 4, gvda::gpr(ctx, gvda::reg::a2));
        gvda::sw(rdram, to + 8, gvda::gpr(ctx, gvda::reg::a3));
    }};
    Fake<gvda::fn::func_8037888C> add{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t to = gvda::gpr(ctx, gvda::reg::a0), from = gvda::gpr(ctx, gvda::reg::a1);
        for (uint32_t i = 0; i < 12; i += 4) wf(rdram, to + i, rf(rdram, to + i) + rf(rdram, from + i));
    }};
    Fake<gvda::fn::func_8037893C> copy16{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t to = gvda::gpr(ctx, gvda::reg::a0), from = gvda::gpr(ctx, gvda::reg::a1);
        for (uint32_t i = 0; i < 6; i += 2) gvda::sh(rdram, to + i, gvda::lhu(rdram, from + i));
        returns(ctx, to);
    }};
};

/// func_802894B4: d = (s16)(value - target), d = (s16)(d - d / a2), value =
/// (s16)(target + d), or the target when a2 is 0; v0 1 while the value differs from it.
inline void ease_s16(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gvda::gpr(ctx, gvda::reg::a0);
    const int16_t target = static_cast<int16_t>(gvda::gpr(ctx, gvda::reg::a1));
    const int32_t divisor = gvda::gpr_s(ctx, gvda::reg::a2);
    int16_t value = target;
    if (divisor != 0) {
        int16_t d = static_cast<int16_t>(static_cast<int16_t>(gvda::lhu(rdram, at)) - target);
        d = static_cast<int16_t>(d - d / divisor);
        value = static_cast<int16_t>(target + d);
    }
    gvda::sh(rdram, at, static_cast<uint16_t>(value));
    returns(ctx, value != target ? 1 : 0);
}

/// func_8028976C: the s16 at a0 moved toward a1 by at most |a2|; v0 1 while
/// it differs from the target.
inline void step_s16(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gvda::gpr(ctx, gvda::reg::a0);
    const int16_t target = static_cast<int16_t>(gvda::gpr(ctx, gvda::reg::a1));
    int32_t step = gvda::gpr_s(ctx, gvda::reg::a2);
    if (step < 0) {
        step = static_cast<int16_t>(-step);
    }
    int16_t d = static_cast<int16_t>(target - static_cast<int16_t>(gvda::lhu(rdram, at)));
    int16_t value;
    if (d <= 0) {
        d = static_cast<int16_t>(d + step);
        value = d <= 0 ? static_cast<int16_t>(target - d) : target;
    } else {
        d = static_cast<int16_t>(d - step);
        value = d < 0 ? target : static_cast<int16_t>(target - d);
    }
    gvda::sh(rdram, at, static_cast<uint16_t>(value));
    returns(ctx, value != target ? 1 : 0);
}

/// func_802893F4: the f32 at a0 moved the share a2 (at most 1.0) of the way
/// toward a1; v0 1 while it differs from the target.
inline void approach_f32(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gvda::gpr(ctx, gvda::reg::a0);
    const float target = gvda::bits_to_f32(gvda::gpr(ctx, gvda::reg::a1));
    const float factor = std::min(gvda::bits_to_f32(gvda::gpr(ctx, gvda::reg::a2)), 1.0f);
    wf(rdram, at, rf(rdram, at) + factor * (target - rf(rdram, at)));
    returns(ctx, rf(rdram, at) != target ? 1 : 0);
}

/// func_8037A788: out = origin + ((cos p d) sin y, d sin p, (cos p d) cos y)
/// with the sines and cosines of the table in RDRAM.
inline void place_point(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t origin = gvda::gpr(ctx, gvda::reg::a0), out = gvda::gpr(ctx, gvda::reg::a1);
    const float d = gvda::bits_to_f32(gvda::gpr(ctx, gvda::reg::a2));
    const uint16_t pitch = static_cast<uint16_t>(gvda::gpr(ctx, gvda::reg::a3));
    const uint16_t yaw = static_cast<uint16_t>(gvda::stack_arg(rdram, ctx, 0));
    const float o[3] = {rf(rdram, origin), rf(rdram, origin + 4), rf(rdram, origin + 8)};
    const float along = gvda::records::cosine(rdram, pitch) * d;
    wf(rdram, out, o[0] + along * gvda::records::sine(rdram, yaw));
    wf(rdram, out + 4, o[1] + d * gvda::records::sine(rdram, pitch));
    wf(rdram, out + 8, o[2] + along * gvda::records::cosine(rdram, yaw));
}

/// What func_8037A69C writes, chosen by the test, and what func_8037A788 was given; with
/// `writes`, func_8037A788 also places its output point, for callers that read it back.
struct Orbits {
    float d = 500.0f;
    int16_t pitch = 0x0800, yaw = 0x1000;
    bool writes = false;
    Fake<gvda::fn::func_8037A69C> measure{[this](uint8_t* rdram, velkor_context* ctx) {
        wf(rdram, gvda::gpr(ctx, gvda::reg::a2), d);
        gvda::sh(rdram, gvda::gpr(ctx, gvda::reg::a3), static_cast<uint16_t>(pitch));
        gvda::sh(rdram, gvda::stack_arg(rdram, ctx, 0), static_cast<uint16_t>(yaw));
    }};
    Fake<gvda::fn::func_8037A788> place{[this](uint8_t* rdram, velkor_context* ctx) {
        if (writes) {
            place_point(rdram, ctx);
        }
    }};

    /// (origin, out, d, pitch, yaw) of placement i.
    struct Placed {
        uint32_t origin, out;
        float d;
        int16_t pitch, yaw;
        bool operator==(const Placed&) const = default;
    };
    Placed placed(size_t i) const {
        const auto& c = place.calls()[i];
        return {c.a[0], c.a[1], gvda::bits_to_f32(c.a[2]), static_cast<int16_t>(c.a[3]),
                static_cast<int16_t>(c.stack[0])};
    }
};

/// A follow record X and record P in place.
struct Follow : Harness {
    Follow() {
        rdram.write_words(follow_pointer, {x});
        rdram.write_words(subject_pointer, {p});
    }
    void point(uint32_t at, float a, float b, float c) { rdram.plant_table<float>(at, {a, b, c}); }
    std::array<float, 3> vec(uint32_t at) const { return {rdram.f32(at), rdram.f32(at + 4), rdram.f32(at + 8)}; }
    int16_t s16(uint32_t at) const { return static_cast<int16_t>(rdram.half(at)); }
};

inline std::array<float, 3> v3(float a, float b, float c) { return {a, b, c}; }

} // namespace sub13::follow
