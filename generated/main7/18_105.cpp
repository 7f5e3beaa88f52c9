// Point-pair record routines of the 0x8033CA60 state.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_101.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

// Point-pair record.
constexpr uint32_t point_a = 0x04;
constexpr uint32_t point_b = 0x10;
constexpr uint32_t pair_angle = 0x3A;
constexpr uint32_t pair_flag = 0x64;

// The state record at 0x8033CA60.
constexpr uint32_t state_origin = global::orbit_point;           // +0x04, 3 x f32
constexpr uint32_t state_scalar = global::data_8033ca68;         // +0x08
constexpr uint32_t state_angles = global::sequence_angles;       // +0x1C, 3 x s16
constexpr uint32_t state_offset_near = global::data_8033ca88;    // +0x28, 3 x f32
constexpr uint32_t state_offset_far = global::data_8033caac;     // +0x4C, 3 x f32; x is also a divisor
constexpr uint32_t state_point_1 = global::sequence_vector_blocks_8033cb84; // +0x124
constexpr uint32_t state_point_2 = global::data_8033cba8;        // +0x148
constexpr uint32_t state_yaw = global::data_8033cbc2;            // +0x162, s16

// Game data (f32 unless marked).
constexpr uint32_t base_height = 0x803373D0;
constexpr uint32_t raised_height = 0x803373D4;
constexpr uint32_t height_follow = 0x80337410;
constexpr uint32_t height_factor = 0x80337414;
constexpr uint32_t start_fraction = 0x80337438; // word
constexpr uint32_t no_floor_height = 0x80337658;
constexpr uint32_t view_table = 0x8032E050;
constexpr uint32_t place_with_level_offsets = 36;

uint32_t followed(uint8_t* rdram) { return lw(rdram, global::camera_subject_pointer); }

uint32_t word_s16(int16_t v) { return static_cast<uint32_t>(static_cast<int32_t>(v)); }

void set_vector(uint8_t* rdram, velkor_context* ctx, uint32_t at, float x, float y, float z) {
    CALL_ARGS(func_80378840, at, f32_to_bits(x), f32_to_bits(y), f32_to_bits(z));
}

// Per-component approach: a2, a3 and the first stack word are the factors.
void approach_vector(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t p, uint32_t target,
                     uint32_t fx, uint32_t fy, uint32_t fz) {
    sw(rdram, frame.outgoing_arg(0), fz);
    CALL_ARGS(func_80289610, p, target, fx, fy);
}

// Distance and angles from `from` to `to` into the frame's d, pitch and yaw slots.
void distance_and_angles(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t from, uint32_t to,
                         uint32_t d, uint32_t pitch, uint32_t yaw) {
    sw(rdram, frame.outgoing_arg(0), yaw);
    CALL_ARGS(func_8037A69C, from, to, d, pitch);
}

// The point at distance d and the angles of the frame slots from `origin`, into `out`.
void point_from_angles(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t origin, uint32_t out,
                       uint32_t d, uint32_t pitch, uint32_t yaw) {
    sw(rdram, frame.outgoing_arg(0), word_s16(lh(rdram, yaw)));
    CALL_ARGS(func_8037A788, origin, out, lw(rdram, d), word_s16(lh(rdram, pitch)));
}

} // namespace

// Stores the pair's angle from its two points.
GVDA_FUNC(func_80282C3C) {
    const uint32_t pair = gpr(ctx, reg::a0);
    const uint32_t angle = CALL_ARGS(func_802826A0, pair, pair + point_a, pair + point_b);
    sh(rdram, pair + pair_angle, static_cast<uint16_t>(angle));
}

// Approaches the s16 triple at a0 toward a1 with the divisors a2, a3 and the first stack word.
GVDA_FUNC(func_802896F8) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t target = gpr(ctx, reg::a1);
    const uint32_t divisors[3] = {word_s16(static_cast<int16_t>(gpr(ctx, reg::a2))),
                                  word_s16(static_cast<int16_t>(gpr(ctx, reg::a3))),
                                  word_s16(static_cast<int16_t>(stack_arg(rdram, ctx, 0)))};
    for (uint32_t k = 0; k < 3; ++k) {
        CALL_ARGS(func_802894B4, p + 2 * k, word_s16(lh(rdram, target + 2 * k)), divisors[k]);
    }
}

// Runs the pair through the view table at 0x8032E050.
GVDA_FUNC(func_8028E41C) { CALL_ARGS(func_8028D79C, gpr(ctx, reg::a0), view_table); }

// Marks the pair and fixes its point at (-2932, 296, 4429).
GVDA_FUNC(func_8028E930) {
    const uint32_t pair = gpr(ctx, reg::a0);
    sb(rdram, pair + pair_flag, 1);
    CALL_ARGS(func_8028D44C, pair, word_s16(-2932), 296, 4429);
}

// Moves point B toward the followed record's position with the offset -15.
GVDA_FUNC(func_80292370) {
    const uint32_t pair = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 24);
    sw(rdram, frame.outgoing_arg(0), 0);
    CALL_ARGS(func_80290ABC, pair + point_b, followed(rdram) + 0x04, f32_to_bits(-15.0f), 0);
}

// Two routine passes over the pair, then its final step.
GVDA_FUNC(func_80293E7C) {
    const uint32_t pair = gpr(ctx, reg::a0);
    CALL_ARGS(func_8029A2F8, 0x80293D90, pair, 0, 0);
    CALL_ARGS(func_8029A2F8, 0x80293DD4, pair, 0, static_cast<uint32_t>(-1));
    CALL_ARGS(func_80290098, pair);
}

// Moves the f32 at a0 toward a1 (float bits) by the distance over the state's divisor.
GVDA_FUNC(func_8029480C) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t target_bits = gpr(ctx, reg::a1);
    const float step = std::fabs(bits_to_f32(target_bits) - lwc1(rdram, p)) / lwc1(rdram, state_offset_far);
    CALL_ARGS(func_802899CC, p, target_bits, f32_to_bits(step));
}

// Resets the path segment and fraction, then state 4.
GVDA_FUNC(func_80297784) {
    sh(rdram, global::camera_path_segment, 0);
    sw(rdram, global::camera_path_fraction, lw(rdram, start_fraction));
    CALL_ARGS(func_80288888, 4);
}

// Moves the state's scalar toward 75 by 10.
GVDA_FUNC(func_80298218) { CALL_ARGS(func_802899CC, state_scalar, f32_to_bits(75.0f), f32_to_bits(10.0f)); }

// Point A eases toward the followed position with its height pulled halfway to the raised level.
GVDA_FUNC(func_80291C3C) {
    const uint32_t pair = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 40);
    const uint32_t t = frame.slot(0x1C);
    const uint32_t f = followed(rdram);
    const float y = lwc1(rdram, raised_height) + (lwc1(rdram, f + 0x08) - lwc1(rdram, base_height)) * 0.5f;
    set_vector(rdram, ctx, t, lwc1(rdram, f + 0x04), y, lwc1(rdram, f + 0x0C));
    approach_vector(rdram, ctx, frame, pair + point_a, t, f32_to_bits(0.5f), f32_to_bits(0.8f), f32_to_bits(0.5f));
}

// Both points follow the followed record around the state's two points.
GVDA_FUNC(func_80295BF0) {
    const uint32_t pair = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x58);
    const uint32_t l1 = frame.slot(0x20);
    const uint32_t l2 = frame.slot(0x2C);
    const uint32_t d = frame.slot(0x38);
    const uint32_t pitch = frame.slot(0x3C);
    const uint32_t yaw = frame.slot(0x3E);

    CALL_ARGS(func_8028A834, l1, state_point_2, followed(rdram) + 0x04, f32_to_bits(0.7f));
    distance_and_angles(rdram, ctx, frame, pair + point_b, l1, d, pitch, yaw);
    sh(rdram, pitch, static_cast<uint16_t>(CALL_ARGS(func_8028AA28, pair + point_b, state_point_2)));
    point_from_angles(rdram, ctx, frame, pair + point_b, l2, d, pitch, yaw);

    const float l1y = lwc1(rdram, l1 + 4);
    swc1(rdram, l1 + 4, l1y + lwc1(rdram, height_follow) * (lwc1(rdram, state_point_2 + 4) - l1y));
    approach_vector(rdram, ctx, frame, pair + point_a, l1, f32_to_bits(0.2f), f32_to_bits(0.2f),
                    lw(rdram, height_factor));

    CALL_ARGS(func_80378800, l2, pair + point_b);
    swc1(rdram, l2 + 4, lwc1(rdram, state_point_1 + 4));
    distance_and_angles(rdram, ctx, frame, state_point_1, l2, d, pitch, yaw);
    CALL_ARGS(func_802894B4, yaw, word_s16(lh(rdram, state_yaw)), 16);
    CALL_ARGS(func_802893F4, d, f32_to_bits(180.0f), f32_to_bits(0.05f));
    point_from_angles(rdram, ctx, frame, state_point_1, l2, d, pitch, yaw);

    const uint32_t a = CALL_ARGS(func_8028AA28, state_point_2, state_point_1);
    swc1(rdram, l2 + 4, lwc1(rdram, state_point_1 + 4) + 100.0f * sine(rdram, a));
    CALL_ARGS(func_802893F4, pair + point_b + 4, lw(rdram, l2 + 4), f32_to_bits(0.05f));
    sw(rdram, pair + point_b, lw(rdram, l2));
    sw(rdram, pair + point_b + 8, lw(rdram, l2 + 8));
}

// Places both points at fixed offsets around the followed position, point B kept 60 above the floor.
GVDA_FUNC(func_802987B0) {
    const uint32_t pair = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 40);
    const uint32_t surface = frame.slot(0x1C);
    set_vector(rdram, ctx, state_offset_far, 258.0f, -352.0f, 1189.0f);
    set_vector(rdram, ctx, state_offset_near, 65.0f, -155.0f, 444.0f);
    if (lw(rdram, global::previous_place_code) == place_with_level_offsets) {
        swc1(rdram, state_offset_near + 4, 0.0f);
        swc1(rdram, state_offset_near + 8, 0.0f);
    }
    CALL_ARGS(func_80378800, state_origin, followed(rdram) + 0x04);
    sh(rdram, state_angles, 0);
    sh(rdram, state_angles + 2, lhu(rdram, followed(rdram) + 0x12));
    sh(rdram, state_angles + 4, 0);
    CALL_ARGS(func_8028CBF0, pair + point_a, state_origin, state_offset_near, state_angles);
    CALL_ARGS(func_8028CBF0, pair + point_b, state_origin, state_offset_far, state_angles);

    set_f32(ctx, 12, lwc1(rdram, pair + point_b));
    set_f32(ctx, 14, lwc1(rdram, pair + point_b + 4) + 10.0f);
    set_gpr(ctx, reg::a2, lw(rdram, pair + point_b + 8));
    set_gpr(ctx, reg::a3, surface);
    GVDA_CALL(func_80381900);
    float h = get_f32(ctx, 0);
    if (!(h == lwc1(rdram, no_floor_height))) {
        h += 60.0f;
        if (lwc1(rdram, pair + point_b + 4) < h) {
            swc1(rdram, pair + point_b + 4, h);
        }
    }
}
