// View sequence steps (0x80292E2C-0x80293F70): offsets turned with the target, a swinging height and three scripts.
#include "16_145.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t swing = global::data_8033ca68;                      // f32
constexpr uint32_t focus_offset = global::sequence_vector_blocks_8033cb60; // vec3f
constexpr uint32_t eye_offset = global::sequence_vector_blocks_8033cb84;   // vec3f
constexpr uint32_t focus_point = global::data_8033cba8;                // vec3f
constexpr uint32_t swing_angle = 0x8033CB0E;                           // u16
constexpr uint32_t distance_step = global::data_8033cb8c;              // f32
constexpr uint32_t target_state = global::camera_target_state;         // s16 0x8033C74C
constexpr uint32_t subject_object = global::anchored_object;           // word 0x8032DF30
constexpr uint32_t focus_fraction_z = 0x803373E4;                      // f32 of the game image

void turned_offset(uint8_t* rdram, velkor_context* ctx, uint32_t out, uint32_t offset) {
    const uint32_t t = view_target(rdram);
    STRETCH16_CALL(func_8028CBF0, out, t + target_position, offset, t + target_angles);
}

} // namespace

// The focus point approaches the place 125 above the target; the focus follows it.
GVDA_FUNC(func_80292E2C) {
    const uint32_t v = gpr(ctx, reg::a0);
    const uint32_t t = view_target(rdram) + target_position;
    approach_values(rdram, ctx, focus_point, lwc1(rdram, t), lwc1(rdram, t + 4) + 125.0f, lwc1(rdram, t + 8), 0.2f, 0.2f,
                    lw(rdram, focus_fraction_z));
    copy_point(rdram, ctx, v + view::focus, focus_point);
}

// The focus turns about the eye; the eye moves away from the target by the distance step.
GVDA_FUNC(func_80292F40) {
    const uint32_t v = gpr(ctx, reg::a0);
    STRETCH16_CALL(func_80292EC4, v);
    StackFrame frame(ctx, 0x18);
    set_args(ctx, {v + view::eye, view_target(rdram) + target_position, lw(rdram, distance_step), 0});
    sw(rdram, frame.outgoing_arg(0), 0);
    GVDA_CALL(func_80290ABC);
}

// The script: its steps by frame, then the view setting 2 and curve preset 5 every frame.
GVDA_FUNC(func_80293018) {
    const uint32_t v = gpr(ctx, reg::a0);
    set_view_flag(rdram, 0x0001);
    sequence_step(rdram, ctx, 0x80292C00, v, 0, 0);
    sequence_step(rdram, ctx, 0x80292E2C, v, 0, 30);
    sequence_step(rdram, ctx, 0x80292D80, v, 0, 30);
    sequence_step(rdram, ctx, 0x80292F40, v, 55, 124);
    sequence_step(rdram, ctx, 0x80292F98, v, 55, 124);
    sequence_step(rdram, ctx, 0x80292FE4, v, 40, 40);
    STRETCH16_CALL(func_8029AB94, 2);
    STRETCH16_CALL(func_80288888, 5);
}

// Eye and focus keep their offsets turned with the target.
GVDA_FUNC(func_802930F0) {
    const uint32_t v = gpr(ctx, reg::a0);
    turned_offset(rdram, ctx, v + view::eye, eye_offset);
    turned_offset(rdram, ctx, v + view::focus, focus_offset);
}

// The offsets of the turned view.
GVDA_FUNC(func_8029328C) {
    sh(rdram, target_state, 0);
    set_vec3(rdram, eye_offset, 135.0f, 158.0f, -673.0f);
    set_vec3(rdram, focus_offset, -20.0f, 135.0f, -198.0f);
}

// The swing height follows a sine of period 128 frames between 0 and 240.
GVDA_FUNC(func_80293548) {
    const uint16_t angle = lhu(rdram, swing_angle);
    const float h = sine(rdram, angle) * 120.0f + 120.0f;
    sh(rdram, swing_angle, static_cast<uint16_t>(angle - 512));
    ease_toward(rdram, ctx, swing, h, 0.5f);
}

// The script of the subject object: event 2 on frame 0; its steps while the object is set.
GVDA_FUNC(func_80293944) {
    const uint32_t v = gpr(ctx, reg::a0);
    sequence_event(rdram, ctx, 2, 0);
    if (lw(rdram, subject_object) == 0) {
        return;
    }
    sequence_step(rdram, ctx, 0x802936DC, v, 0, every_frame);
    sequence_step(rdram, ctx, 0x80293734, v, 0, 5);
    sequence_step(rdram, ctx, 0x802934B4, v, 40, 40);
    sequence_step(rdram, ctx, 0x80293488, v, 145, 145);
    sequence_step(rdram, ctx, 0x802934D8, v, 40, every_frame);
    sequence_step(rdram, ctx, 0x8029369C, v, 40, 99);
    sequence_step(rdram, ctx, 0x80293624, v, 100, every_frame);
    sequence_step(rdram, ctx, 0x80293548, v, 40, 140);
    sequence_step(rdram, ctx, 0x802935E0, v, 40, every_frame);
    for (int16_t frame : {60, 82, 109, 127}) {
        sequence_step(rdram, ctx, 0x80290A5C, v, frame, frame);
    }
}

// Saves the view.
GVDA_FUNC(func_80293ABC) { STRETCH16_CALL(func_80290864, gpr(ctx, reg::a0)); }

GVDA_FUNC(func_80293D90) { set_vec3(rdram, gpr(ctx, reg::a0) + view::eye, -3899.0f, 39.0f, -5671.0f); }

GVDA_FUNC(func_80293F2C) { set_vec3(rdram, gpr(ctx, reg::a0) + view::eye, 5830.0f, 32.0f, 3985.0f); }

// The script: the fixed eye on frame 0, its follow step, the yaw fields every frame.
GVDA_FUNC(func_80293F70) {
    const uint32_t v = gpr(ctx, reg::a0);
    sequence_step(rdram, ctx, 0x80293F2C, v, 0, 0);
    sequence_step(rdram, ctx, 0x80293DD4, v, 0, every_frame);
    STRETCH16_CALL(func_80290098, v);
}
