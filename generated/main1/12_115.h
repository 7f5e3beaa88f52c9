// What the camera routines share: the camera state block, the subject record and calls
// with their arguments.
#pragma once
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_105.h"

namespace gvda::camera_steps {

using player_steps::call_fn;

namespace g = records::global;

constexpr uint32_t scene_code = g::place_code; // s32: 16 x stage number + scene index

// Camera state block (0x8033C588-0x8033CBD0) and the globals next to it.
constexpr uint32_t transition_count = g::view_transition_frames;  // s32
constexpr uint32_t option_bits = g::camera_alt_modes;             // u16
constexpr uint32_t cleared_pair = g::camera_roll_direction;       // two s16
constexpr uint32_t extra_distance = g::camera_offset_a;           // s16
constexpr uint32_t extra_pitch = g::camera_offset_b;              // s16
constexpr uint32_t look_offsets = g::look_pitch;                  // s16 pitch, s16 yaw
constexpr uint32_t look_yaw = g::camera_yaw_offset;               // s16
constexpr uint32_t distance_offset_0 = g::distance_offset_0;      // f32
constexpr uint32_t distance_offset_1 = g::distance_offset_1;      // f32
constexpr uint32_t requested_mode = g::camera_mode;               // s16
constexpr uint32_t previous_mode = g::camera_prev_mode;           // s16
constexpr uint32_t stored_position = g::saved_second_point;       // vec3f
constexpr uint32_t stored_focus = g::saved_first_point;           // vec3f
constexpr uint32_t stored_offset_0 = g::stored_distance_offsets;  // f32
constexpr uint32_t stored_offset_1 = g::stored_distance_offsets_8033c844;
constexpr uint32_t status_bits = g::camera_flags_a;               // u16
constexpr uint32_t control_bits = g::camera_flags_b;              // u16
constexpr uint32_t shot_slots = g::sequence_work;                 // ten 36-byte entries

// Camera record (a0 of most camera routines).
namespace cam {
using mode = records::camera::mode;
using default_mode = records::camera::default_mode;
using yaw = records::camera::yaw;
constexpr uint32_t focus = 0x04;    // vec3f
constexpr uint32_t position = 0x10; // vec3f
using sub_mode = records::camera::sequence;
using step_yaw = records::camera::next_yaw;
} // namespace cam

// Camera subject record, through the camera subject pointer.
namespace subject {
using flags = records::Field<uint32_t, 0x00>;
constexpr uint32_t position = 0x04; // vec3f
using pitch_angle = records::Field<int16_t, 0x10>;
using facing_yaw = records::Field<int16_t, 0x12>;
using angle_14 = records::Field<int16_t, 0x14>;
using turn_pitch = records::Field<int16_t, 0x16>;
using turn_yaw = records::Field<int16_t, 0x18>;
using event = records::Field<int16_t, 0x1E>;
} // namespace subject

inline uint32_t subject_record(uint8_t* rdram) { return lw(rdram, g::camera_subject_pointer); }

inline uint32_t s16_arg(int32_t value) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value))); }

/// Queues a request at the fixed sound position.
inline void request(uint8_t* rdram, velkor_context* ctx, uint32_t code) {
    call_fn(rdram, ctx, fn::func_8031EB00, code, g::sound_fixed_position);
}

/// Copies vec3f `from` to `to` (`func_80378800`).
inline void copy_vec(uint8_t* rdram, velkor_context* ctx, uint32_t to, uint32_t from) {
    call_fn(rdram, ctx, fn::func_80378800, to, from);
}

/// Distance, pitch and yaw from `from` to `to` (`func_8037A69C`) into three frame slots.
struct Spherical {
    float distance;
    int16_t pitch;
    int16_t yaw;
};
inline Spherical measure(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t from, uint32_t to,
                         uint32_t distance_slot, uint32_t pitch_slot, uint32_t yaw_slot) {
    sw(rdram, frame.outgoing_arg(0), frame.slot(yaw_slot));
    call_fn(rdram, ctx, fn::func_8037A69C, from, to, frame.slot(distance_slot), frame.slot(pitch_slot));
    return {lwc1(rdram, frame.slot(distance_slot)), lh(rdram, frame.slot(pitch_slot)), lh(rdram, frame.slot(yaw_slot))};
}

/// out = from + the spherical offset (`func_8037A788`).
inline void place(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t from, uint32_t out,
                  float distance, int32_t pitch, int32_t yaw) {
    sw(rdram, frame.outgoing_arg(0), s16_arg(yaw));
    call_fn(rdram, ctx, fn::func_8037A788, from, out, f32_to_bits(distance), s16_arg(pitch));
}

/// A surface search (`func_80381900` floor, `func_80381264` ceiling) at (x, y, z) that stores
/// the surface in the frame word at `surface_slot`; returns f0, the height.
inline float surface_height(uint8_t* rdram, velkor_context* ctx, fn::Id search, const StackFrame& frame,
                            uint32_t surface_slot, float x, float y, float z) {
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    set_gpr(ctx, reg::a3, frame.slot(surface_slot));
    callee_slots[search](rdram, ctx);
    return get_f32(ctx, 0);
}

/// Clamps vec3f `point` into the x and z bounds (`func_80289F88`); v0, the yaw from `origin`.
inline uint32_t clamp_to_bounds(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t point,
                                uint32_t origin, float x_max, float x_min, float z_max, float z_min) {
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(z_max));
    sw(rdram, frame.outgoing_arg(1), f32_to_bits(z_min));
    return call_fn(rdram, ctx, fn::func_80289F88, point, origin, f32_to_bits(x_max), f32_to_bits(x_min));
}

} // namespace gvda::camera_steps
