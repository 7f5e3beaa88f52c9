// Sequence pieces: vector blocks, orbit moves and frame schedules of the mode record.
#include "15_124.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4::mode;

namespace {

constexpr uint32_t block_a = 0x8033CAF4, block_b = 0x8033CB18, block_c = 0x8033CB3C, block_d = 0x8033CB60,
                   block_e = 0x8033CB84;
constexpr uint32_t offset_point = 0x8033CA64, placed_point = 0x8033CA88;

// func_80290ABC(point, centre, distance change, pitch change, yaw change).
void turn_about(uint8_t* rdram, velkor_context* ctx, uint32_t point, uint32_t centre, float distance, int32_t pitch,
                int32_t yaw) {
    StackFrame frame(ctx, 0x18);
    args(ctx, point, centre, fbits(distance), s16_word(pitch));
    sw(rdram, frame.outgoing_arg(0), s16_word(yaw));
    GVDA_CALL(func_80290ABC);
}

// func_802921FC(M, height, fraction).
void lean_first(uint8_t* rdram, velkor_context* ctx, uint32_t m, float height, float fraction) {
    args(ctx, m, fbits(height), fbits(fraction));
    GVDA_CALL(func_802921FC);
}

} // namespace

// The point 150.0 above and 600.0 behind the subject, turned by its angles, at the fixed height.
GVDA_FUNC(func_80291964) {
    set_call(rdram, ctx, offset_point, 0.0f, 150.0f, -600.0f);
    const uint32_t p = subject(rdram);
    args(ctx, placed_point, p + 0x04, offset_point, p + 0x10);
    GVDA_CALL(func_8028CBF0);
    sw(rdram, placed_point + 4, lw(rdram, 0x803373CC));
}

// a0 = record X: the vector blocks start (X's height above the subject in the second block).
GVDA_FUNC(func_80291DB0) {
    const uint32_t x = gpr(ctx, reg::a0);
    set_call(rdram, ctx, block_d, 0.5f, 0.5f, 0.5f);
    set_call(rdram, ctx, block_c, 0.01f, 0.01f, 0.01f);
    set_call(rdram, ctx, block_a, 0.0f, 0.0f, 0.0f);
    set_call(rdram, ctx, block_b, 0.0f, lwc1(rdram, x + 0x08) - lwc1(rdram, subject(rdram) + 0x08), 0.0f);
    swc1(rdram, 0x8033CB8C, 0.0f);
    swc1(rdram, block_e, 0.0f);
}

// Eases the speed, then the first two blocks by it.
GVDA_FUNC(func_80291F18) {
    approach(rdram, ctx, block_e, 15.0f, 0.1f);
    const float s = lwc1(rdram, block_e);
    approach(rdram, ctx, block_a, -2000.0f, s);
    approach(rdram, ctx, block_a + 4, 1200.0f, s / 10.0f);
    approach(rdram, ctx, block_a + 8, 1000.0f, s / 10.0f);
    approach(rdram, ctx, block_b, 0.0f, s);
    approach(rdram, ctx, block_b + 4, 1200.0f, s * 0.5f);
    approach(rdram, ctx, block_b + 8, 1000.0f, s / 1.5f);
}

GVDA_FUNC(func_802923B8) {
    turn_about(rdram, ctx, gpr(ctx, reg::a0) + 0x10, subject_position(rdram), 20.0f, 0, 0);
}

GVDA_FUNC(func_80292414) { lean_first(rdram, ctx, gpr(ctx, reg::a0), -100.0f, 0.2f); }

GVDA_FUNC(func_8029244C) { lean_first(rdram, ctx, gpr(ctx, reg::a0), -200.0f, 0.03f); }

// a0 = M: the script of the pieces above; preset 175 stops it unless the subject is in one of its states.
GVDA_FUNC(func_802924B8) {
    const uint32_t m = gpr(ctx, reg::a0);
    set_bits(rdram, mode_flags, 0x0001);
    sh(rdram, 0x8032DF34, 0);
    args(ctx, 2);
    GVDA_CALL(func_8029AB94);
    schedule(rdram, ctx, 0x80292414, m, 0, 20);
    schedule(rdram, ctx, 0x8029228C, m, 0, 39);
    schedule(rdram, ctx, 0x80292484, m, 40, 40);
    if (lbu(rdram, m + 0x30) == 175) {
        const uint32_t state = subject_state(rdram);
        if (state != 0x1307 && state != 0x1303 && state != 0x1302) {
            sh(rdram, sequence_frame, 0x8000);
            sb(rdram, m + 0x30, 0);
            transition(rdram, ctx, m, 20);
            set_bits(rdram, mode_flags, 0x4000);
        }
    } else {
        schedule(rdram, ctx, 0x8029244C, m, 75, 102);
        schedule(rdram, ctx, 0x80292324, m, 50, -1);
        schedule(rdram, ctx, 0x80292370, m, 50, 80);
        schedule(rdram, ctx, 0x802923B8, m, 70, 90);
    }
}

// a0 = M, a1 = reference yaw, a2 = tolerance: M's yaws become the reference when the subject-to-second-point
// yaw is further from it than the tolerance.
GVDA_FUNC(func_80292628) {
    const uint32_t m = gpr(ctx, reg::a0);
    const int16_t reference = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int16_t tolerance = static_cast<int16_t>(gpr(ctx, reg::a2));
    const Polar polar = measure(rdram, ctx, subject_position(rdram), m + 0x10);
    int32_t d = static_cast<int16_t>(polar.yaw - reference);
    if (d < 0) {
        d = -d;
    }
    if (tolerance < d) {
        sh(rdram, m + 0x3A, static_cast<uint16_t>(reference));
        sh(rdram, m + 0x02, static_cast<uint16_t>(reference));
    }
}

// a0 = M: the second script; its late pieces start 30 frames later when the subject's state is 0x1303.
GVDA_FUNC(func_80292A80) {
    const uint32_t m = gpr(ctx, reg::a0);
    set_bits(rdram, mode_flags, 0x0001);
    const bool late = subject_state(rdram) == 0x1303;
    schedule(rdram, ctx, 0x802926DC, m, 0, 0);
    schedule(rdram, ctx, 0x802927D0, m, 0, -1);
    schedule(rdram, ctx, 0x80292868, m, 0, late ? 62 : 32);
    schedule(rdram, ctx, 0x80292974, m, late ? 63 : 33, -1);
    schedule(rdram, ctx, 0x80292A20, m, late ? 63 : 33, late ? 63 : 33);
    schedule(rdram, ctx, 0x80292A4C, m, late ? 70 : 40, late ? 70 : 40);
    view_preset(rdram, ctx, 1);
}

// a0 = M: M's second point eased around the subject toward 600.0 away, pitch 0x1000 and M's yaw.
GVDA_FUNC(func_80292D80) {
    const uint32_t m = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x30);
    const PolarSlots s{frame.slot(0x2C), frame.slot(0x2A), frame.slot(0x28)};
    measure_into(rdram, ctx, subject_position(rdram), m + 0x10, s);
    ease(rdram, ctx, s.d, 600.0f, 0.3f);
    ease_angle(rdram, ctx, s.pitch, 0x1000, 16);
    ease_angle(rdram, ctx, s.yaw, lh(rdram, m + 0x02), 8);
    place_from(rdram, ctx, subject_position(rdram), m + 0x10, s);
}

GVDA_FUNC(func_80292F98) {
    turn_about(rdram, ctx, gpr(ctx, reg::a0) + 0x10, subject_position(rdram), 0.0f, 0, 128);
}

GVDA_FUNC(func_80292FE4) {
    args(ctx, 0x400, 0x30, s16_word(-0x8000));
    GVDA_CALL(func_8029A3B4);
}

GVDA_FUNC(func_802931C0) {
    set_call(rdram, ctx, block_e, -178.0f, 62.0f, -132.0f);
    set_call(rdram, ctx, block_d, 299.0f, 91.0f, 58.0f);
}
