// Camera building blocks: approach steps, vector turns, mode switch and requests.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_115.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::camera_steps;

namespace {

constexpr uint32_t lookup_rows = global::data_8032f804; // 26 rows of 4 bytes
constexpr uint32_t lookup_values = global::data_8032e018;
constexpr uint32_t lookup_column_byte = global::result_item;
constexpr uint32_t lookup_row_word = global::selector_word;

} // namespace

// Mode step that keeps the follow step's yaw.
GVDA_FUNC(func_802839E4) {
    const uint32_t camera = gpr(ctx, reg::a0);
    GVDA_CALL(func_80283340);
    cam::step_yaw::store(rdram, camera, static_cast<int16_t>(gpr(ctx, reg::v0)));
}

// Mode step at the fixed distance 800.
GVDA_FUNC(func_80284CFC) {
    const uint32_t camera = gpr(ctx, reg::a0);
    swc1(rdram, global::data_8032df4c, 800.0f);
    set_gpr(ctx, reg::a0, camera);
    GVDA_CALL(func_80284CB8);
}

// Switches camera a0 to mode a1 (-1: back to the mode before the last switch) over a2 frames.
GVDA_FUNC(func_80286088) {
    const uint32_t camera = gpr(ctx, reg::a0);
    const uint32_t frames = gpr(ctx, reg::a2);
    int32_t mode = static_cast<int16_t>(gpr(ctx, reg::a1));
    const uint8_t old = cam::mode::load(rdram, camera);
    if (mode == old) {
        return;
    }
    if (mode == -1) {
        mode = lh(rdram, previous_mode);
    }
    sh(rdram, requested_mode, static_cast<uint16_t>(mode));
    sh(rdram, previous_mode, old);
    cam::mode::store(rdram, camera, static_cast<uint8_t>(mode));
    sh(rdram, status_bits, lhu(rdram, status_bits) & 0xFF02);
    if ((lhu(rdram, control_bits) & 0x4) == 0) {
        call_fn(rdram, ctx, fn::func_8028603C, camera, frames);
        sw(rdram, look_offsets, 0);
        sw(rdram, cleared_pair, 0);
        sh(rdram, extra_pitch, 0);
        swc1(rdram, distance_offset_0, 0.0f);
        swc1(rdram, distance_offset_1, 0.0f);
    }
}

// Level-start camera options.
GVDA_FUNC(func_80287BC4) { sh(rdram, option_bits, 4); }

// Moves the s16 at a0 toward a1 by 1/a2 of the difference; v0 = 1 while they differ.
GVDA_FUNC(func_802894B4) {
    const uint32_t value = gpr(ctx, reg::a0);
    const int16_t target = static_cast<int16_t>(gpr(ctx, reg::a1));
    const int32_t divisor = gpr_s(ctx, reg::a2);
    int16_t result = target;
    if (divisor != 0) {
        int16_t diff = static_cast<int16_t>(lh(rdram, value) - target);
        diff = static_cast<int16_t>(diff - static_cast<int32_t>(div32(diff, divisor).lo));
        result = static_cast<int16_t>(diff + target);
    }
    sh(rdram, value, static_cast<uint16_t>(result));
    set_gpr(ctx, reg::v0, target != result ? 1 : 0);
}

// Moves vec3f a0 toward a1 per axis by the fractions a2, a3 and [sp+0x10].
GVDA_FUNC(func_80289684) {
    const uint32_t value = gpr(ctx, reg::a0), target = gpr(ctx, reg::a1);
    const uint32_t rates[] = {gpr(ctx, reg::a2), gpr(ctx, reg::a3), stack_arg(rdram, ctx, 0)};
    for (uint32_t k = 0; k < 3; ++k) {
        call_fn(rdram, ctx, fn::func_8028935C, value + 4 * k, lw(rdram, target + 4 * k), rates[k]);
    }
}

// v0 = 1 when point a1 lies strictly inside the box at a0 with half extents a2, turned by yaw a3.
GVDA_FUNC(func_8028A8E8) {
    const uint32_t centre = gpr(ctx, reg::a0), point = gpr(ctx, reg::a1), half = gpr(ctx, reg::a2);
    const uint32_t yaw = gpr(ctx, reg::a3);
    StackFrame frame(ctx, 0x30);
    const uint32_t d = frame.slot(0x1C);
    for (uint32_t k = 0; k < 12; k += 4) {
        swc1(rdram, d + k, lwc1(rdram, point + k) - lwc1(rdram, centre + k));
    }
    call_fn(rdram, ctx, fn::func_8028AD4C, d, d, yaw);
    bool inside = true;
    for (uint32_t k = 0; k < 12; k += 4) {
        const float v = lwc1(rdram, d + k), h = lwc1(rdram, half + k);
        inside = inside && -h < v && v < h;
    }
    set_gpr(ctx, reg::v0, inside ? 1 : 0);
}

// Turns vec3f a1 by yaw a2 about the vertical axis into a0 (a0 may be a1).
GVDA_FUNC(func_8028AD4C) {
    const uint32_t out = gpr(ctx, reg::a0), in = gpr(ctx, reg::a1);
    const uint32_t yaw = gpr(ctx, reg::a2);
    const float x = lwc1(rdram, in + 0), y = lwc1(rdram, in + 4), z = lwc1(rdram, in + 8);
    const float s = sine(rdram, yaw), c = cosine(rdram, yaw);
    swc1(rdram, out + 0, z * s + x * c);
    swc1(rdram, out + 4, y);
    swc1(rdram, out + 8, z * c - x * s);
}

// Starts the camera's music cue.
GVDA_FUNC(func_8028B754) { call_fn(rdram, ctx, fn::func_803219AC, 0, 3870, 0); }

// Refusal sound when one of the camera buttons was just pressed.
GVDA_FUNC(func_8028B7C4) {
    const uint32_t pad = lw(rdram, global::main_controller);
    if ((controller::buttons_pressed::load(rdram, pad) & 0xF) != 0) {
        GVDA_CALL(func_8028B8EC);
    }
}

GVDA_FUNC(func_8028B884) { request(rdram, ctx, 0x70070081); }

// The view-turn sound.
GVDA_FUNC(func_8028B8B8) { request(rdram, ctx, 0x700F0081); }

// Keeps sub-mode a1 of camera a0, clearing the shot slots when it changes.
GVDA_FUNC(func_8028C13C) {
    const uint32_t camera = gpr(ctx, reg::a0);
    const uint8_t sub_mode = static_cast<uint8_t>(gpr(ctx, reg::a1));
    if (cam::sub_mode::load(rdram, camera) != sub_mode) {
        cam::sub_mode::store(rdram, camera, sub_mode);
        set_gpr(ctx, reg::a0, camera);
        GVDA_CALL(func_8028C038);
    }
}

// v0 = the value the two lookup tables give for the current item and selector.
GVDA_FUNC(func_8028C18C) {
    const uint8_t b = lbu(rdram, lookup_column_byte);
    uint32_t column = b != 0 ? static_cast<uint32_t>(b - 1) >> 1 : 0;
    if (column > 3) {
        column = 0;
    }
    uint32_t row = lhu(rdram, lookup_row_word) & 0xFF;
    if (row > 25) {
        row = 0;
    }
    const uint8_t t = lbu(rdram, lookup_rows + 4 * row + column);
    const uint32_t n = (b & 1) != 0 ? t & 0xF : t >> 4;
    set_gpr(ctx, reg::v0, lbu(rdram, lookup_values + n));
}

// Sets the pending camera mode byte a0; v0 = 0.
GVDA_FUNC(func_8028FE58) {
    sb(rdram, global::pending_camera_mode, static_cast<uint8_t>(gpr(ctx, reg::a0)));
    sb(rdram, global::data_8032df5c, 0);
    set_gpr(ctx, reg::v0, 0);
}

// v0 = the s16 answer of the camera question a0 about a1.
GVDA_FUNC(func_8028FFC8) {
    const uint32_t number = gpr(ctx, reg::a0) & 0xFF, word = gpr(ctx, reg::a1);
    set_gpr(ctx, reg::v0, s16_arg(static_cast<int32_t>(call_fn(rdram, ctx, fn::func_8028FF04, number, word, 0xFFFFFFFF))));
}

// Restores camera a0's stored view and distance offsets.
GVDA_FUNC(func_802907F4) {
    const uint32_t camera = gpr(ctx, reg::a0);
    copy_vec(rdram, ctx, camera + cam::position, stored_position);
    copy_vec(rdram, ctx, camera + cam::focus, stored_focus);
    sw(rdram, distance_offset_0, lw(rdram, stored_offset_0));
    sw(rdram, distance_offset_1, lw(rdram, stored_offset_1));
}

// Restores camera a0's stored view.
GVDA_FUNC(func_802908E8) {
    const uint32_t camera = gpr(ctx, reg::a0);
    copy_vec(rdram, ctx, camera + cam::position, stored_position);
    copy_vec(rdram, ctx, camera + cam::focus, stored_focus);
}

// Turns camera a0's focus about its position by pitch a1 and yaw a2.
GVDA_FUNC(func_802909D0) {
    const uint32_t camera = gpr(ctx, reg::a0);
    const int32_t pitch_change = gpr_s(ctx, reg::a1), yaw_change = gpr_s(ctx, reg::a2);
    StackFrame frame(ctx, 0x30);
    const Spherical s = measure(rdram, ctx, frame, camera + cam::position, camera + cam::focus, 0x2C, 0x2A, 0x28);
    place(rdram, ctx, frame, camera + cam::position, camera + cam::focus, s.distance, s.pitch + pitch_change,
          s.yaw + yaw_change);
}

// Moves point a0 about centre a1: distance + a2 (f32), pitch + a3, yaw + [sp+0x10].
GVDA_FUNC(func_80290ABC) {
    const uint32_t point = gpr(ctx, reg::a0), centre = gpr(ctx, reg::a1);
    const float distance_change = bits_to_f32(gpr(ctx, reg::a2));
    const int32_t pitch_change = gpr_s(ctx, reg::a3), yaw_change = static_cast<int32_t>(stack_arg(rdram, ctx, 0));
    StackFrame frame(ctx, 0x30);
    const Spherical s = measure(rdram, ctx, frame, centre, point, 0x2C, 0x2A, 0x28);
    place(rdram, ctx, frame, centre, point, s.distance + distance_change, s.pitch + pitch_change, s.yaw + yaw_change);
}

// Fades the background music for the camera.
GVDA_FUNC(func_80290BA4) { call_fn(rdram, ctx, fn::func_80320E3C, 0, 60, 40); }
