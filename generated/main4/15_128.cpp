// Sequence set-ups, paths with a half-turn offset, and anchor easing of the mode record.
#include "15_124.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4::mode;

namespace {

constexpr uint32_t anchor_source = global::sequence_object_link;
constexpr uint32_t lifted_subject = 0x8033CB84, raised_anchor = 0x8033CBA8; // f32 triples
constexpr uint32_t side_yaw = 0x8033CBC2;                                   // s16
constexpr uint32_t eased_height = global::eased_height;

void save_points(uint8_t* rdram, velkor_context* ctx, uint32_t m) {
    args(ctx, m);
    GVDA_CALL(func_80290864);
}

void fade_out(uint8_t* rdram, velkor_context* ctx, uint32_t m) {
    args(ctx, m);
    GVDA_CALL(func_80290BA4);
}

} // namespace

// a0 = M: the set-up of the sequence with the lifted subject and the raised anchor, and the side yaw.
GVDA_FUNC(func_80295A58) {
    const uint32_t m = gpr(ctx, reg::a0);
    fade_out(rdram, ctx, m);
    args(ctx, 6);
    GVDA_CALL(func_802A4750);
    if (lbu(rdram, m) == 11) {
        copy_vec(rdram, global::saved_first_point, m + 0x04);
        copy_vec(rdram, global::saved_second_point, m + 0x10);
    } else {
        save_points(rdram, ctx, m);
    }
    sh(rdram, 0x8033CB9C, 0);
    copy_vec(rdram, lifted_subject, subject_position(rdram));
    swc1(rdram, lifted_subject + 4, lwc1(rdram, lifted_subject + 4) + 125.0f);
    const uint32_t source = lw(rdram, anchor_source);
    args(ctx, raised_anchor, source);
    GVDA_CALL(func_80287E28);
    swc1(rdram, raised_anchor + 4,
         lwc1(rdram, raised_anchor + 4) + (200.0f + lwc1(rdram, lw(rdram, anchor_source) + 0x1FC)));
    sh(rdram, side_yaw, static_cast<uint16_t>(heading(rdram, ctx, lifted_subject, raised_anchor)));
    const int16_t t = heading(rdram, ctx, subject_position(rdram), global::camera_view_position);
    const int16_t side = static_cast<int16_t>(t - lh(rdram, side_yaw));
    sh(rdram, side_yaw, static_cast<uint16_t>(lh(rdram, side_yaw) + (side < 0 ? -0x6000 : 0x6000)));
}

// a0 = M: fades, starts a transition of 30 frames, saves the points and sets the look angles aside.
GVDA_FUNC(func_80296020) {
    const uint32_t m = gpr(ctx, reg::a0);
    fade_out(rdram, ctx, m);
    transition(rdram, ctx, m, 30);
    GVDA_CALL(func_8029051C);
    save_points(rdram, ctx, m);
    sh(rdram, 0x8033CAA0, lhu(rdram, 0x8033C770));
    sh(rdram, 0x8033CAA2, lhu(rdram, 0x8033C772));
    sh(rdram, 0x8033C770, 0xF7D0);
    sh(rdram, 0x8033C772, 0);
    sh(rdram, 0x8033CA7C, 0);
}

// The blocks from the subject's position and angles and two fixed points.
GVDA_FUNC(func_80296318) {
    const uint32_t p = subject(rdram);
    copy_vec(rdram, 0x8033CB60, p + 0x04);
    args(ctx, 0x8033CB78, p + 0x10);
    GVDA_CALL(func_8037893C);
    set_vec(rdram, 0x8033CB3C, 6.0f, 363.0f, 543.0f);
    set_vec(rdram, 0x8033CB18, 137.0f, 226.0f, 995.0f);
}

GVDA_FUNC(func_80296B30) {
    const uint32_t m = gpr(ctx, reg::a0);
    schedule(rdram, ctx, 0x8029695C, m, 0, 0);
    schedule(rdram, ctx, 0x80296A64, m, 0, 0);
    schedule(rdram, ctx, 0x802963B8, m, 0, -1);
    schedule(rdram, ctx, 0x8029652C, m, 0, -1);
    set_bits(rdram, mode_flags, 0x4000);
}

// a0 = M: saves the points; the yaw offset from the subject's heading, in steps of 0x100.
GVDA_FUNC(func_80296BC8) {
    const uint32_t m = gpr(ctx, reg::a0);
    save_points(rdram, ctx, m);
    const int16_t y = heading(rdram, ctx, subject_position(rdram), m + 0x10);
    sh(rdram, 0x8033CAEA, 0x1200);
    sh(rdram, 0x8033CAA2, static_cast<uint16_t>((y - (subject_yaw(rdram) + 0x1200)) & 0xFF00));
}

GVDA_FUNC(func_8029720C) {
    const uint32_t m = gpr(ctx, reg::a0);
    ease_point(rdram, ctx, m + 0x10, 0x8033CAAC, 0.1f, 0.1f, lwc1(rdram, 0x80337428));
    ease_point(rdram, ctx, m + 0x04, global::anchor_point, 0.1f, 0.1f, lwc1(rdram, 0x8033742C));
}

// The anchor's height eased 7 % toward 140.0 above the subject.
GVDA_FUNC(func_80297290) {
    ease(rdram, ctx, global::anchor_point + 4, lwc1(rdram, subject(rdram) + 0x08) + 140.0f, 0.07f);
}

// a0 = M, a1 = path of the second point, a2 = path of the first: both points along their paths, turned half a
// turn and offset; v0 = the first point's path result.
GVDA_FUNC(func_80297464) {
    const uint32_t m = gpr(ctx, reg::a0), second_path = gpr(ctx, reg::a1), first_path = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 0x30);
    const uint32_t offset = frame.slot(0x24);
    follow_path(rdram, ctx, m + 0x10, second_path);
    const uint32_t result = follow_path(rdram, ctx, m + 0x04, first_path);
    for (const uint32_t point : {m + 0x10, m + 0x04}) {
        args(ctx, point, point, s16_word(-0x8000));
        GVDA_CALL(func_8028AD4C);
    }
    set_vec(rdram, offset, -1328.0f, 260.0f, 4664.0f);
    for (const uint32_t point : {m + 0x10, m + 0x04}) {
        args(ctx, point, offset);
        GVDA_CALL(func_8037888C);
    }
    set_gpr(ctx, reg::v0, result);
}

GVDA_FUNC(func_8029758C) {
    args(ctx, 0x2428FF81, global::sound_fixed_position);
    GVDA_CALL(func_8031EB00);
}

// a0 = M: the script of the rising view; the eased height never lowers M's first point.
GVDA_FUNC(func_80297908) {
    const uint32_t m = gpr(ctx, reg::a0);
    sh(rdram, subject(rdram) + 0x1E, 0);
    schedule(rdram, ctx, 0x80297784, m, 0, 0);
    schedule(rdram, ctx, 0x802976BC, m, 0, -1);
    schedule(rdram, ctx, 0x802977C8, m, 70, 70);
    schedule(rdram, ctx, 0x802977F4, m, 250, 250);
    const float e = lwc1(rdram, global::camera_status_height);
    const float k = lwc1(rdram, 0x8033743C);
    ease(rdram, ctx, eased_height, e + 80.0f + k * (lwc1(rdram, subject(rdram) + 0x08) - e), 0.4f);
    const float h = lwc1(rdram, eased_height);
    if (h > lwc1(rdram, m + 0x08)) {
        swc1(rdram, m + 0x08, h);
    }
    set_bits(rdram, mode_flags, 0x4000);
}

// a0 = M: both points along their paths, and the sequence word 6 on frame 120.
GVDA_FUNC(func_80297B84) {
    const uint32_t m = gpr(ctx, reg::a0);
    schedule(rdram, ctx, 0x80297B58, m, 0, 0);
    follow_path(rdram, ctx, m + 0x10, 0x8032F444);
    follow_path(rdram, ctx, m + 0x04, 0x8032F48C);
    args(ctx, 6, 120);
    GVDA_CALL(func_8029A37C);
}
