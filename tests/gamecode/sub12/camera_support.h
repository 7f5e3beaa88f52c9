// Callee bodies and planted records that the camera tests share.
#pragma once
#include "game_test_kit.h"
#include "sub12_support.h"
#include "gvda/records.h"

#include <algorithm>
#include <cmath>

namespace camera_test {

using gvda::testing::Harness;

constexpr uint32_t subject = 0x80320000;
constexpr uint32_t subject_pointer = 0x8032DF60;
constexpr uint32_t pad = 0x80321000;
constexpr uint32_t pad_pointer = 0x8032D5E4;
constexpr uint32_t camera = 0x80322000;

inline uint32_t s16w(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

/// A harness with the subject and control records in place.
struct CameraHarness : Harness {
    CameraHarness() {
        rdram.write_words(subject_pointer, {subject});
        rdram.write_words(pad_pointer, {pad});
    }
    void subject_at(float x, float y, float z) { rdram.plant_table<float>(subject + 4, {x, y, z}); }
    void vec(uint32_t at, float x, float y, float z) { rdram.plant_table<float>(at, {x, y, z}); }
    void s16(uint32_t at, int16_t v) { rdram.plant_table<int16_t>(at, {v}); }
    int16_t s16_at(uint32_t at) { return static_cast<int16_t>(rdram.half(at)); }
};

/// func_80378800: copies vec3f a1 to a0.
inline void copy_vec3(uint8_t* rdram, velkor_context* ctx) {
    for (uint32_t k = 0; k < 12; k += 4) {
        gvda::sw(rdram, gvda::gpr(ctx, gvda::reg::a0) + k, gvda::lw(rdram, gvda::gpr(ctx, gvda::reg::a1) + k));
    }
}

/// func_8028976C: moves the s16 at a0 toward a1 by at most |a2|; v0 = 1 while they differ.
inline void approach_s16(uint8_t* rdram, velkor_context* ctx) {
    using namespace gvda;
    const uint32_t at = gpr(ctx, reg::a0);
    const int32_t cur = lh(rdram, at), target = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t step = std::abs(gpr_s(ctx, reg::a2));
    const int32_t next = cur < target ? std::min(cur + step, target) : std::max(cur - step, target);
    sh(rdram, at, static_cast<uint16_t>(next));
    set_gpr(ctx, reg::v0, next != target ? 1 : 0);
}

/// func_802899CC: moves the f32 at a0 toward a1 by at most |a2|.
inline void approach_f32(uint8_t* rdram, velkor_context* ctx) {
    using namespace gvda;
    const uint32_t at = gpr(ctx, reg::a0);
    const float cur = lwc1(rdram, at), target = bits_to_f32(gpr(ctx, reg::a1));
    const float step = std::fabs(bits_to_f32(gpr(ctx, reg::a2)));
    const float next = cur < target ? std::min(cur + step, target) : std::max(cur - step, target);
    swc1(rdram, at, next);
    set_gpr(ctx, reg::v0, next != target ? 1 : 0);
}

/// A stand-in for func_8037A788 whose output shows its inputs: out = from + (distance,
/// pitch, yaw) as floats.
inline void place_marked(uint8_t* rdram, velkor_context* ctx) {
    using namespace gvda;
    const uint32_t from = gpr(ctx, reg::a0), out = gpr(ctx, reg::a1);
    const float d = bits_to_f32(gpr(ctx, reg::a2));
    const float p = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a3)));
    const float y = static_cast<float>(static_cast<int16_t>(stack_arg(rdram, ctx, 0)));
    const float fx = lwc1(rdram, from), fy = lwc1(rdram, from + 4), fz = lwc1(rdram, from + 8);
    swc1(rdram, out, fx + d);
    swc1(rdram, out + 4, fy + p);
    swc1(rdram, out + 8, fz + y);
}

/// func_8029A2F8: calls routine a0 with a1 while the shot timer lies in [a2, a3] (a3 = -1: no end).
inline void timed_call(uint8_t* rdram, velkor_context* ctx) {
    using namespace gvda;
    const int16_t t = lh(rdram, 0x8033CA5C);
    const int16_t first = static_cast<int16_t>(gpr(ctx, reg::a2)), last = static_cast<int16_t>(gpr(ctx, reg::a3));
    if (first <= t && (last == -1 || t <= last)) {
        const uint32_t routine = gpr(ctx, reg::a0);
        set_gpr(ctx, reg::a0, gpr(ctx, reg::a1));
        call_indirect(rdram, ctx, routine);
    }
    set_gpr(ctx, reg::v0, 0);
}

/// A surface search that finds `surface` (0 for none) at `height`.
struct Search {
    uint32_t surface;
    float height;
    void operator()(uint8_t* rdram, velkor_context* ctx) const {
        gvda::sw(rdram, gvda::gpr(ctx, gvda::reg::a3), surface);
        gvda::set_f32(ctx, 0, height);
    }
};

} // namespace camera_test
