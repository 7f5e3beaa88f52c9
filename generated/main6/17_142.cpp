// Main-segment routines 0x80282C28-0x80297560: the approach routine, an offset position, vector conversions and wrappers.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// The record the word at 0x8032DF60 names: position at +0x04, angles (s16) at +0x10.
constexpr uint32_t subject_position = 0x04;
constexpr uint32_t subject_angles = 0x10;
constexpr uint32_t subject_yaw = 0x12;
constexpr uint32_t view_offset = 0x8032F1FC; // f32[3]
constexpr uint32_t camera_mode_result = 0x8033CA5E; // u16

uint32_t subject(uint8_t* rdram) { return lw(rdram, global::camera_subject_pointer); }

void home_a0(uint8_t* rdram, velkor_context* ctx) { sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0)); }

void call_camera_mode(uint8_t* rdram, velkor_context* ctx, uint32_t mode) {
    set_gpr(ctx, reg::a0, mode);
    GVDA_CALL(func_802903B8);
    sh(rdram, camera_mode_result, static_cast<uint16_t>(gpr(ctx, reg::v0)));
}

// func_8028603C(record, frames) after func_802908E8(record).
void ease_in(uint8_t* rdram, velkor_context* ctx, uint32_t frames) {
    const uint32_t record = gpr(ctx, reg::a0);
    GVDA_CALL(func_802908E8);
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, frames);
    GVDA_CALL(func_8028603C);
}

} // namespace

// Stores a0 in its home slot; nothing else.
GVDA_FUNC(func_80282C28) { home_a0(rdram, ctx); }

// Flags the camera when the controller asks for it, then stores the record's new angle at +0x3A.
GVDA_FUNC(func_8028517C) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t pad = lw(rdram, global::main_controller);
    if ((lhu(rdram, pad + 0x12) & 0x0008) != 0) {
        sh(rdram, global::camera_flags_b, lhu(rdram, global::camera_flags_b) | 0x2000);
    }
    GVDA_CALL(func_80283578);
    sh(rdram, record + 0x3A, static_cast<uint16_t>(gpr(ctx, reg::v0)));
}

// Keeps the pitch from point a0 to point a1 within [a3, a2] and re-places a1 at the same
// distance and heading; v0 = how many limits applied.
GVDA_FUNC(func_80289214) {
    const uint32_t from = gpr(ctx, reg::a0);
    const uint32_t to = gpr(ctx, reg::a1);
    const int16_t upper = static_cast<int16_t>(gpr(ctx, reg::a2));
    const int16_t lower = static_cast<int16_t>(gpr(ctx, reg::a3));
    StackFrame frame(ctx, 0x30);
    for (uint32_t i = 0; i < 4; ++i) {
        sw(rdram, frame.slot(0x30 + 4 * i), gpr(ctx, reg::a0 + static_cast<int>(i)));
    }
    const uint32_t count_slot = frame.slot(0x2C);
    const uint32_t distance = frame.slot(0x28);
    const uint32_t pitch = frame.slot(0x26);
    const uint32_t yaw = frame.slot(0x24);
    sw(rdram, count_slot, 0);
    set_gpr(ctx, reg::a0, from);
    set_gpr(ctx, reg::a1, to);
    set_gpr(ctx, reg::a2, distance);
    set_gpr(ctx, reg::a3, pitch);
    sw(rdram, frame.outgoing_arg(0), yaw);
    GVDA_CALL(func_8037A69C);
    if (lh(rdram, pitch) > upper) {
        sh(rdram, pitch, static_cast<uint16_t>(upper));
        sw(rdram, count_slot, lw(rdram, count_slot) + 1);
    }
    if (lh(rdram, pitch) < lower) {
        sh(rdram, pitch, static_cast<uint16_t>(lower));
        sw(rdram, count_slot, lw(rdram, count_slot) + 1);
    }
    set_gpr(ctx, reg::a0, from);
    set_gpr(ctx, reg::a1, to);
    set_gpr(ctx, reg::a2, lw(rdram, distance));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, pitch))));
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, yaw))));
    GVDA_CALL(func_8037A788);
    set_gpr(ctx, reg::v0, lw(rdram, count_slot));
}

// Moves the single at a0 toward the target a1 by at most |a2|, landing on it exactly;
// v0 = 1 while it differs from the target.
GVDA_FUNC(func_802899CC) {
    const uint32_t value = gpr(ctx, reg::a0);
    const float target = bits_to_f32(gpr(ctx, reg::a1));
    float step = bits_to_f32(gpr(ctx, reg::a2));
    float d = target - lwc1(rdram, value);
    if (step < 0.0f) {
        step = -step;
    }
    float result;
    if (d > 0.0f) {
        d -= step;
        result = d > 0.0f ? target - d : target;
    } else {
        d += step;
        result = d < 0.0f ? target - d : target;
    }
    swc1(rdram, value, result);
    set_gpr(ctx, reg::v0, lwc1(rdram, value) != target ? 1 : 0);
}

// Places the point at +0x10 of a0 beside the camera subject: a1 to the side, a2 up, a3
// forward, turned by the subject's heading plus the stack word's angle.
GVDA_FUNC(func_8028CB08) {
    const uint32_t out = gpr(ctx, reg::a0);
    const float side = bits_to_f32(gpr(ctx, reg::a1));
    const float height = bits_to_f32(gpr(ctx, reg::a2));
    const float forward = bits_to_f32(gpr(ctx, reg::a3));
    const uint32_t r = subject(rdram);
    const uint16_t theta = static_cast<uint16_t>(static_cast<int16_t>(stack_arg(rdram, ctx, 0)) + lh(rdram, r + subject_yaw));
    const float s = sine(rdram, theta);
    const float c = cosine(rdram, theta);
    swc1(rdram, out + 0x10, lwc1(rdram, r + 0x04) + s * forward + c * side);
    swc1(rdram, out + 0x14, height + lwc1(rdram, r + 0x08));
    swc1(rdram, out + 0x18, lwc1(rdram, r + 0x0C) + c * forward - s * side);
}

// Clears two camera flags and the view transition word.
GVDA_FUNC(func_8028D41C) {
    sh(rdram, global::camera_flags_a, lhu(rdram, global::camera_flags_a) & 0xF3FF);
    sw(rdram, global::view_transition_frames, 0);
}

GVDA_FUNC(func_8028E334) {
    const uint32_t record = gpr(ctx, reg::a0);
    if (lbu(rdram, record) == 17) {
        set_gpr(ctx, reg::a1, 4);
        set_gpr(ctx, reg::a2, 30);
        GVDA_CALL(func_80286088);
    } else {
        GVDA_CALL(func_8028D658);
    }
}

// A region routine: the view record the region walk hands it in a0 goes on to the fixed eye point's
// set-up, with the point in a1-a3.
GVDA_FUNC(func_8028EB88) {
    set_gpr(ctx, reg::a1, 210);
    set_gpr(ctx, reg::a2, 420);
    set_gpr(ctx, reg::a3, 3109);
    GVDA_CALL(func_8028D44C);
}

GVDA_FUNC(func_8029040C) { call_camera_mode(rdram, ctx, 3); }
GVDA_FUNC(func_80290440) { call_camera_mode(rdram, ctx, 1); }
GVDA_FUNC(func_80290474) { call_camera_mode(rdram, ctx, 2); }

// Three halfwords at a1 to three singles at a0.
GVDA_FUNC(func_80290938) {
    const uint32_t out = gpr(ctx, reg::a0);
    const uint32_t in = gpr(ctx, reg::a1);
    for (uint32_t i = 0; i < 3; ++i) {
        swc1(rdram, out + 4 * i, static_cast<float>(lh(rdram, in + 2 * i)));
    }
}

// Three singles at a1 to three halfwords at a0, truncated.
GVDA_FUNC(func_80290984) {
    const uint32_t out = gpr(ctx, reg::a0);
    const uint32_t in = gpr(ctx, reg::a1);
    for (uint32_t i = 0; i < 3; ++i) {
        sh(rdram, out + 2 * i, static_cast<uint16_t>(trunc_w(lwc1(rdram, in + 4 * i))));
    }
}

GVDA_FUNC(func_80290A90) {
    set_gpr(ctx, reg::a0, 2);
    GVDA_CALL(func_8027F8B8);
}

GVDA_FUNC(func_80290C08) { home_a0(rdram, ctx); }

// Schedules the two sequence pieces for the record a0, then the stick's free look of the record
// within 0x2000 either way of both angles.
GVDA_FUNC(func_80290D90) {
    const uint32_t record = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x18);
    set_gpr(ctx, reg::a0, 0x80290C44);
    set_gpr(ctx, reg::a1, record);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8029A2F8);
    set_gpr(ctx, reg::a0, 0x80290C9C);
    set_gpr(ctx, reg::a1, record);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0xFFFFFFFF);
    GVDA_CALL(func_8029A2F8);
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(-0x2000));
    set_gpr(ctx, reg::a2, 0x2000);
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(-0x2000));
    sw(rdram, frame.outgoing_arg(0), 0x2000);
    GVDA_CALL(func_8029053C);
}

GVDA_FUNC(func_80292400) { home_a0(rdram, ctx); }

GVDA_FUNC(func_80293BF4) { ease_in(rdram, ctx, 15); }

GVDA_FUNC(func_80294D88) { GVDA_CALL(func_80294AE8); }

// Places the record's second point from the anchor by the fixed view offset turned by the
// subject's angles, and copies its first point to the orbit point.
GVDA_FUNC(func_80294E24) {
    const uint32_t record = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x28);
    const uint32_t offset = frame.slot(0x18);
    sw(rdram, offset + 0, lw(rdram, view_offset + 0));
    sw(rdram, offset + 4, lw(rdram, view_offset + 4));
    sw(rdram, offset + 8, lw(rdram, view_offset + 8));
    const uint32_t r = subject(rdram);
    set_gpr(ctx, reg::a0, global::anchor_point);
    set_gpr(ctx, reg::a1, r + subject_position);
    set_gpr(ctx, reg::a2, offset);
    set_gpr(ctx, reg::a3, r + subject_angles);
    GVDA_CALL(func_8028CBF0);
    set_gpr(ctx, reg::a0, global::orbit_point);
    set_gpr(ctx, reg::a1, record + 4);
    GVDA_CALL(func_80378800);
}

// Orbits the record round the anchor at 200 beyond the second measured distance.
GVDA_FUNC(func_802959CC) {
    const uint32_t record = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x28);
    set_gpr(ctx, reg::a0, global::anchor_point);
    set_gpr(ctx, reg::a1, subject(rdram) + subject_position);
    GVDA_CALL(func_8028AC28);
    set_gpr(ctx, reg::a0, global::data_8033cba8);
    set_gpr(ctx, reg::a1, subject(rdram) + subject_position);
    GVDA_CALL(func_8028AC28);
    const float distance = get_f32(ctx, 0) + 200.0f;
    set_gpr(ctx, reg::a0, record);
    set_gpr(ctx, reg::a1, f32_to_bits(distance));
    set_gpr(ctx, reg::a2, 4096);
    set_gpr(ctx, reg::a3, 768);
    sw(rdram, frame.outgoing_arg(0), 0);
    GVDA_CALL(func_80294428);
}

// The record's eye (+0x10) and focus (+0x04) at two offsets from the subject's position, turned
// by the angles (0, subject's heading, 0): the eye 100 up and 190 along, the focus 70 up and -20.
GVDA_FUNC(func_802960B0) {
    const uint32_t record = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x28);
    const uint32_t angles = frame.slot(0x20);
    set_gpr(ctx, reg::a0, angles);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, subject(rdram) + subject_yaw))));
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8037897C);
    const struct {
        uint32_t out;
        float y, z;
    } offsets[] = {{record + 0x10, 100.0f, 190.0f}, {record + 0x04, 70.0f, -20.0f}};
    for (const auto& o : offsets) {
        set_gpr(ctx, reg::a0, o.out);
        set_gpr(ctx, reg::a1, subject(rdram) + subject_position);
        set_gpr(ctx, reg::a2, angles);
        set_gpr(ctx, reg::a3, f32_to_bits(0.0f));
        sw(rdram, frame.outgoing_arg(0), f32_to_bits(o.y));
        sw(rdram, frame.outgoing_arg(1), f32_to_bits(o.z));
        GVDA_CALL(func_8028CD94);
    }
}

GVDA_FUNC(func_80296F70) { ease_in(rdram, ctx, 30); }

GVDA_FUNC(func_80297560) {
    set_gpr(ctx, reg::a0, 20);
    GVDA_CALL(func_802D8C88);
}
