#pragma once
// What the current-object tests share: planting the current and the reference object,
// halfword and float images, and the callee order of the call log.
#include "call_helpers.h"
#include "game_test_kit.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace sub18 {

using gvda::testing::Harness;

constexpr uint32_t current_pointer = 0x80361160;
constexpr uint32_t reference_pointer = 0x80361158;
constexpr uint32_t obj = 0x80200000;   // the current object in these tests
constexpr uint32_t peer = 0x80201000;  // the reference object
constexpr uint32_t third = 0x80202000; // another record

inline void plant_objects(Harness& h, uint32_t current = obj, uint32_t reference = peer) {
    h.rdram.write_words(current_pointer, {current});
    h.rdram.write_words(reference_pointer, {reference});
}
inline void half(Harness& h, uint32_t vram, int32_t value) {
    const auto v = static_cast<uint16_t>(value);
    h.rdram.write(vram, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
}
inline void word(Harness& h, uint32_t vram, int32_t value) { h.rdram.write_words(vram, {static_cast<uint32_t>(value)}); }
inline void floats(Harness& h, uint32_t vram, std::initializer_list<float> values) {
    uint32_t at = vram;
    for (const float v : values) {
        h.rdram.write_f32(at, v);
        at += 4;
    }
}
inline int16_t s16_at(Harness& h, uint32_t vram) { return static_cast<int16_t>(h.rdram.half(vram)); }
inline int32_t s32_at(Harness& h, uint32_t vram) { return static_cast<int32_t>(h.rdram.word(vram)); }
inline uint32_t sext(int32_t v) { return static_cast<uint32_t>(v); }
inline uint32_t bits(float v) { return gvda::f32_to_bits(v); }

/// The callees of every fake call so far, in order.
inline std::vector<uint32_t> callee_order() {
    std::vector<uint32_t> ids;
    for (const auto& c : gvda::testing::call_log()) ids.push_back(static_cast<uint32_t>(c.callee));
    return ids;
}

/// func_8029E530's contract: the s16 angle a0 moved toward a1 by at most a2, sign-extended.
inline void turn_angle(uint8_t*, velkor_context* ctx) {
    const int16_t current = static_cast<int16_t>(gvda::gpr(ctx, gvda::reg::a0));
    const int16_t target = static_cast<int16_t>(gvda::gpr(ctx, gvda::reg::a1));
    const int32_t step = gvda::gpr_s(ctx, gvda::reg::a2);
    const int16_t d = static_cast<int16_t>(target - current);
    int32_t r = target;
    if (d > step) r = current + step;
    else if (d < -step) r = current - step;
    gvda::set_gpr(ctx, gvda::reg::v0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(r))));
}

/// A fake body that sets v0.
inline auto returns(uint32_t v0) {
    return [v0](uint8_t*, velkor_context* ctx) { gvda::set_gpr(ctx, gvda::reg::v0, v0); };
}

/// Plants sine-table entries for `angle`: the sine and, 1024 entries on, the cosine.
inline void sine_at(Harness& h, uint32_t angle, float sin_value, float cos_value) {
    constexpr uint32_t sines = 0x80386000;
    h.rdram.write_f32(sines + 4 * (angle >> 4), sin_value);
    h.rdram.write_f32(sines + 4 * ((angle >> 4) + 1024), cos_value);
}

/// func_80323A50's contract: f0 = the square root of f12.
inline void root(uint8_t*, velkor_context* ctx) { gvda::set_f32(ctx, 0, std::sqrt(gvda::get_f32(ctx, 12))); }

} // namespace sub18
