// View sequence steps (0x802942F0-0x80295E8C): an anchor point, a far eye, a posted request and four scripts.
#include "16_145.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t anchor = global::anchor_point;                   // vec3f 0x8033CAD0
constexpr uint32_t kept_focus = global::orbit_point;                // vec3f 0x8033CA64
constexpr uint32_t anchor_offset = 0x8032F1F0;                      // vec3f of the game image
constexpr uint32_t view_setting = global::view_scalar;              // f32 0x8033C5A4
constexpr uint32_t kept_eye = global::sequence_vector_blocks;       // vec3f 0x8033CAF4
constexpr uint32_t kept_focus2 = global::sequence_vector_blocks_8033cb18; // vec3f
constexpr uint32_t request_parameter = global::data_8033c690;       // s16
constexpr uint32_t request_posted = global::data_8033cb9c;          // s16
constexpr uint32_t hold_word = global::data_8033cbc8;               // word
constexpr uint32_t answer = global::choice_answer;                  // word 0x803314A0
constexpr uint32_t sequence_result = global::data_8032df5c;         // u8
constexpr uint8_t message_sequence = 163;

} // namespace

// The script that holds while its hold word is set.
GVDA_FUNC(func_802942F0) {
    const uint32_t v = gpr(ctx, reg::a0);
    set_view_flag(rdram, 0x0001);
    sequence_step(rdram, ctx, 0x80293FCC, v, 0, 0);
    sequence_step(rdram, ctx, 0x8029410C, v, 30, 30);
    sequence_step(rdram, ctx, 0x80294024, v, 0, every_frame);
    sequence_step(rdram, ctx, 0x80294088, v, 0, 29);
    sequence_step(rdram, ctx, 0x802940CC, v, 30, every_frame);
    sequence_step(rdram, ctx, 0x802942CC, v, 30, every_frame);
    if (lw(rdram, hold_word) != 0) {
        sh(rdram, sequence_frame, 0x7FFF);
    }
}

GVDA_FUNC(func_80294A14) {
    const uint32_t v = gpr(ctx, reg::a0);
    set_view_flag(rdram, 0x0001);
    sequence_step(rdram, ctx, 0x80294718, v, 0, 0);
    sequence_step(rdram, ctx, 0x802947A4, v, 0, 140);
    sequence_step(rdram, ctx, 0x802948A0, v, 141, every_frame);
}

// The anchor point by the target's angles; the focus is kept.
GVDA_FUNC(func_80294CC4) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint32_t t = view_target(rdram);
    STRETCH16_CALL(func_8028CBF0, anchor, t + target_position, anchor_offset, t + target_angles);
    copy_point(rdram, ctx, kept_focus, v + view::focus);
}

GVDA_FUNC(func_80294DB4) {
    const uint32_t v = gpr(ctx, reg::a0);
    sequence_step(rdram, ctx, 0x80294CC4, v, 0, 0);
    sequence_step(rdram, ctx, 0x80294D48, v, 0, every_frame);
    set_view_flag(rdram, 0x0001);
    STRETCH16_CALL(func_80288888, 1);
}

// Looks at the anchor from 2000 away on the far side of the target, 500 up.
GVDA_FUNC(func_80295580) {
    const uint32_t v = gpr(ctx, reg::a0);
    STRETCH16_CALL(func_8029AB94, 2);
    swc1(rdram, view_setting, 45.0f);
    copy_point(rdram, ctx, kept_eye, v + view::eye);
    copy_point(rdram, ctx, kept_focus2, v + view::focus);
    copy_point(rdram, ctx, v + view::focus, anchor);

    StackFrame frame(ctx, 0x30);
    const uint32_t dist = frame.slot(0x20);
    const uint32_t pitch = frame.slot(0x24);
    const uint32_t yaw = frame.slot(0x26);
    set_args(ctx, {anchor, view_target(rdram) + target_position, dist, pitch});
    sw(rdram, frame.outgoing_arg(0), yaw);
    GVDA_CALL(func_8037A69C);
    set_args(ctx, {anchor, v + view::eye, f32_to_bits(2000.0f), 0});
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(lh(rdram, yaw)));
    GVDA_CALL(func_8037A788);
    swc1(rdram, v + view::eye + 4, lwc1(rdram, v + view::eye + 4) + 500.0f);
}

// Posts the sequence's request (with the mark for sequence 163).
GVDA_FUNC(func_80295E24) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint32_t parameter = static_cast<uint32_t>(lh(rdram, request_parameter));
    if (lbu(rdram, v + view::sequence) == message_sequence) {
        STRETCH16_CALL(func_802D8D48, parameter);
    } else {
        STRETCH16_CALL(func_802D8C88, parameter);
    }
    sh(rdram, request_posted, 3);
}

// The script that waits for its posted request and reports how it ended.
GVDA_FUNC(func_80295E8C) {
    const uint32_t v = gpr(ctx, reg::a0);
    sequence_step(rdram, ctx, 0x80295A58, v, 0, 0);
    sequence_step(rdram, ctx, 0x80295BF0, v, 0, every_frame);
    sequence_step(rdram, ctx, 0x80295E24, v, 10, 10);
    set_view_flag(rdram, 0x0001);
    if (lw(rdram, answer) != 0) {
        sb(rdram, sequence_result, static_cast<uint8_t>(lw(rdram, answer)));
    }
    GVDA_CALL(func_802D8C6C);
    if (static_cast<int16_t>(gpr(ctx, reg::v0)) == -1 && lh(rdram, request_posted) != 0) {
        if (lbu(rdram, v + view::sequence) != message_sequence) {
            sb(rdram, sequence_result, 3);
        }
        sh(rdram, sequence_frame, 0x7FFF);
        STRETCH16_CALL(func_802908E8, v);
        STRETCH16_CALL(func_8028603C, v, 15);
        set_view_flag(rdram, 0x4000);
        STRETCH16_CALL(func_80290BD8, v);
    }
}
