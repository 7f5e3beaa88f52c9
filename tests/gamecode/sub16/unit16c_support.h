// Callee bodies that the tests of the transition, decal, surface and particle groups share.
#pragma once
#include "sub16_support.h"
#include "gvda/records.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace unit16c {

/// func_802D22C4: f12 rounded half away from zero (0.5 added or taken in double), as an s16.
inline void round_half_away(uint8_t*, velkor_context* ctx) {
    const double x = gvda::get_f32(ctx, 12);
    const double r = x < 0.0 ? x - 0.5 : x + 0.5;
    gvda::set_gpr(ctx, gvda::reg::v0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(static_cast<int32_t>(r)))));
}

/// The eleven arguments of one func_802D2210 call (a0-a3, then seven stack words).
inline std::array<uint32_t, 11> vertex_args(const gvda::testing::Call& c) {
    const auto s = c.stack_words<7>();
    return {c.a[0], c.a[1], c.a[2], c.a[3], s[0], s[1], s[2], s[3], s[4], s[5], s[6]};
}

inline uint32_t w(int32_t v) { return static_cast<uint32_t>(v); }

/// func_80278F2C over a test-owned region: hands out blocks downward from `top`, 0 once
/// `blocks` are given.
struct FramePool {
    uint32_t top;
    int blocks;
    std::vector<uint32_t> sizes;
    gvda::testing::Fake<gvda::fn::func_80278F2C> fake{[this](uint8_t*, velkor_context* ctx) {
        const uint32_t size = gvda::gpr(ctx, gvda::reg::a0);
        sizes.push_back(size);
        if (blocks <= 0) {
            sub16::returns_v0(ctx, 0);
            return;
        }
        --blocks;
        top -= (size + 7) & ~7u;
        sub16::returns_v0(ctx, top);
    }};
    FramePool(uint32_t t, int n) : top(t), blocks(n) {}
};

} // namespace unit16c

namespace unit16c {

/// A GameObject in the pool whose every byte holds a distinct value, made current.
struct Object {
    gvda::testing::Harness& h;
    uint32_t at;
    Object(gvda::testing::Harness& harness, uint32_t index, bool make_current = true)
        : h(harness), at(0x8033D488 + 0x260 * index) {
        std::vector<uint8_t> fill(0x260);
        for (size_t i = 0; i < fill.size(); ++i) fill[i] = static_cast<uint8_t>(0x11 + 7 * i + index);
        h.rdram.write({at}, fill);
        if (make_current) h.rdram.write_words(0x80361160, {at});
    }
    void s32(uint32_t offset, int32_t v) { h.rdram.write_words(at + offset, {static_cast<uint32_t>(v)}); }
    void f32(uint32_t offset, float v) { h.rdram.write_f32(at + offset, v); }
    void s16(uint32_t offset, int16_t v) {
        h.rdram.write({at + offset}, {static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8), static_cast<uint8_t>(v)});
    }
    int32_t s32(uint32_t offset) const { return static_cast<int32_t>(h.rdram.word(at + offset)); }
    float f32(uint32_t offset) const { return h.rdram.f32(at + offset); }
    int16_t s16(uint32_t offset) const { return static_cast<int16_t>(h.rdram.half(at + offset)); }
    gvda::testing::Range range() const { return {at, 0x260}; }
};

inline uint32_t player_at(gvda::testing::Harness& h, uint32_t index) {
    const uint32_t p = 0x8033D488 + 0x260 * index;
    h.rdram.write_words(0x80361158, {p});
    return p;
}

} // namespace unit16c

namespace unit16c {


inline void put_s16(gvda::testing::Harness& h, uint32_t at, int16_t v) {
    h.rdram.write({at}, {static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8), static_cast<uint8_t>(v)});
}

/// The callees of every recorded call, in order.
inline std::vector<gvda::fn::Id> callees() {
    std::vector<gvda::fn::Id> out;
    for (const auto& c : gvda::testing::call_log()) out.push_back(c.callee);
    return out;
}

inline float sn(gvda::testing::Harness& h, uint32_t a) { return gvda::records::sine(h.rdram.data(), a); }
inline float cs(gvda::testing::Harness& h, uint32_t a) { return gvda::records::cosine(h.rdram.data(), a); }

} // namespace unit16c

namespace unit16c {

/// func_8029E5EC: turns the current object's yaw +0xC8 toward a0 by at most a1 (16-bit angles),
/// stores the change at +0x118; v0 = 1 when the yaw did not change.
inline void turn_toward(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t o = gvda::lw(rdram, 0x80361160);
    const int32_t old = static_cast<int32_t>(gvda::lw(rdram, o + 0xC8));
    const int32_t step = static_cast<int32_t>(gvda::gpr(ctx, gvda::reg::a1));
    int32_t d = static_cast<int16_t>(static_cast<uint16_t>(gvda::gpr(ctx, gvda::reg::a0) - static_cast<uint32_t>(old)));
    d = d > step ? step : (d < -step ? -step : d);
    const int32_t now = static_cast<int16_t>(static_cast<uint16_t>(old + d));
    gvda::sw(rdram, o + 0xC8, static_cast<uint32_t>(now));
    gvda::sw(rdram, o + 0x118, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(static_cast<uint16_t>(now - old)))));
    sub16::returns_v0(ctx, d == 0 ? 1 : 0);
}

} // namespace unit16c
