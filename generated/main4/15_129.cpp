// Keep-distance, floor-following and placement pieces of the mode record.
#include "15_124.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4::mode;

namespace {

constexpr uint32_t reference_point = global::orbit_point; // 0x8033CA64
constexpr uint32_t angle_triple = global::sequence_angles; // 0x8033CA7C, three s16

// func_8028C9CC(M, 0, 125.0, 0, 0): M's first point 125.0 above the subject.
void first_above_subject(uint8_t* rdram, velkor_context* ctx, uint32_t m) {
    StackFrame frame(ctx, 0x18);
    args(ctx, m, fbits(0.0f), fbits(125.0f), fbits(0.0f));
    sw(rdram, frame.outgoing_arg(0), 0);
    GVDA_CALL(func_8028C9CC);
}

void face_second(uint8_t* rdram, velkor_context* ctx, uint32_t m) {
    args(ctx, m);
    GVDA_CALL(func_80290098);
}

} // namespace

// a0 = M: M's second point kept at least 500.0 from the subject (then behind it, slightly raised).
GVDA_FUNC(func_802980DC) {
    const uint32_t m = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x30);
    const PolarSlots s{frame.slot(0x2C), frame.slot(0x2A), frame.slot(0x28)};
    measure_into(rdram, ctx, subject_position(rdram), m + 0x10, s);
    if (lwc1(rdram, s.d) < 500.0f) {
        swc1(rdram, s.d, 500.0f);
        sh(rdram, s.yaw, static_cast<uint16_t>(subject_yaw(rdram) + 0x8800));
        sh(rdram, s.pitch, 0x0800);
    }
    place(rdram, ctx, subject_position(rdram), m + 0x10, lwc1(rdram, s.d), lh(rdram, s.pitch), lh(rdram, s.yaw));
}

GVDA_FUNC(func_80298458) {
    const uint32_t m = gpr(ctx, reg::a0);
    args(ctx, m);
    GVDA_CALL(func_80290B54);
    sb(rdram, m + 0x30, 0);
    set_bits(rdram, mode_flags, 0x0001);
}

// a0 = M: M's first point eased toward a point over the floor under the subject; the second point's height
// eased down to it.
GVDA_FUNC(func_802989E8) {
    const uint32_t m = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x38);
    const uint32_t target = frame.slot(0x28), found = frame.slot(0x24);
    const uint32_t p = subject_position(rdram);
    copy_vec(rdram, target, p);
    set_fpr_bits(ctx, 12, lw(rdram, p));
    set_fpr_bits(ctx, 14, fbits(lwc1(rdram, p + 4) + 10.0f));
    set_gpr(ctx, reg::a2, lw(rdram, p + 8));
    set_gpr(ctx, reg::a3, found);
    GVDA_CALL(func_80381900);
    const float h = get_f32(ctx, 0);
    swc1(rdram, target + 4, h);
    if (lw(rdram, found) != 0) {
        const float k = lwc1(rdram, 0x8033765C);
        swc1(rdram, target + 4, k * (lwc1(rdram, p + 4) - h) + h + 125.0f);
        ease_point(rdram, ctx, m + 0x04, target, 0.2f, 0.2f, lwc1(rdram, 0x80337660));
        const float y = lwc1(rdram, target + 4);
        if (y < lwc1(rdram, m + 0x14)) {
            ease(rdram, ctx, m + 0x14, y, 0.05f);
        }
    }
}

GVDA_FUNC(func_80298AF8) {
    const uint32_t m = gpr(ctx, reg::a0);
    schedule(rdram, ctx, 0x802987B0, m, 0, 0);
    schedule(rdram, ctx, 0x8029894C, m, 5, -1);
    schedule(rdram, ctx, 0x802989E8, m, 5, -1);
    if (lw(rdram, global::previous_place_code) == 36) {
        set_vec(rdram, m + 0x10, -296.0f, 1261.0f, 3521.0f);
    }
    face_second(rdram, ctx, m);
}

// a0 = M: M's first point eased toward 125.0 above the subject.
GVDA_FUNC(func_80298C2C) {
    const uint32_t m = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x30);
    const uint32_t target = frame.slot(0x24);
    const uint32_t p = subject_position(rdram);
    set_vec(rdram, target, lwc1(rdram, p), lwc1(rdram, p + 4) + 125.0f, lwc1(rdram, p + 8));
    first_above_subject(rdram, ctx, m);
    ease_point(rdram, ctx, m + 0x04, target, 0.02f, 0.001f, lwc1(rdram, 0x80337664));
    face_second(rdram, ctx, m);
}

// a0 = M: the reference point and angles from the subject's linked record, and M's second point measured
// from it.
GVDA_FUNC(func_80298FE8) {
    const uint32_t m = gpr(ctx, reg::a0);
    set_bits(rdram, mode_flags, 0x0001);
    sh(rdram, subject(rdram) + 0x1E, 0);
    const uint32_t r = lw(rdram, subject(rdram) + 0x20);
    if (r != 0) {
        copy_vec(rdram, reference_point, r + 0xA0);
        sh(rdram, angle_triple, lhu(rdram, r + 0xC6));
        sh(rdram, angle_triple + 2, lhu(rdram, r + 0xCA));
        sh(rdram, angle_triple + 4, lhu(rdram, r + 0xCE));
    }
    measure_into(rdram, ctx, reference_point, m + 0x10, {0x8033CA90, 0x8033CAA0, 0x8033CAA2});
    sw(rdram, 0x8033CAD4, 0);
    sw(rdram, 0x8033CAF8, 0);
}

// a0 = M: ends the sequence unless the subject is in state 0x1320 or 0x1321.
GVDA_FUNC(func_802991A8) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t state = subject_state(rdram);
    if (state != 0x1320 && state != 0x1321) {
        sh(rdram, sequence_frame, 0x8000);
        sb(rdram, m + 0x30, 0);
    }
}

// a0 = M: the first point over the subject, the second 250.0 from it at its yaw (half a turn more unless in
// state 0x1320).
GVDA_FUNC(func_802991F0) {
    const uint32_t m = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x38);
    const uint32_t half_turn = frame.slot(0x2E), offset = frame.slot(0x20);
    GVDA_CALL(func_8029051C);
    args(ctx, half_turn);
    GVDA_CALL(func_8028CDEC);
    const int16_t s = lh(rdram, half_turn);
    first_above_subject(rdram, ctx, m);
    args(ctx, angle_triple, 0, s16_word(s + subject_yaw(rdram)), 0);
    GVDA_CALL(func_8037897C);
    set_vec(rdram, offset, 0.0f, 125.0f, 250.0f);
    args(ctx, m + 0x10, subject_position(rdram), offset, angle_triple);
    GVDA_CALL(func_8028CBF0);
}

// a0 = M: the first point over the subject; the second point's distance from it moves toward 150.0 by 7.0.
GVDA_FUNC(func_802992CC) {
    const uint32_t m = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x30);
    const PolarSlots s{frame.slot(0x2C), frame.slot(0x2A), frame.slot(0x28)};
    first_above_subject(rdram, ctx, m);
    measure_into(rdram, ctx, m + 0x04, m + 0x10, s);
    approach(rdram, ctx, s.d, 150.0f, 7.0f);
    place(rdram, ctx, m + 0x04, m + 0x10, lwc1(rdram, s.d), lh(rdram, s.pitch), lh(rdram, s.yaw));
    face_second(rdram, ctx, m);
}
