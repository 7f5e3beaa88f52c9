#pragma once
// Calls, view records and object accessors that the view, text and object routines of
// this stretch share.
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

namespace gvda::stretch16 {

/// Puts `values` in a0.. (at most four).
inline void set_args(velkor_context* ctx, std::initializer_list<uint32_t> values) {
    int r = reg::a0;
    for (uint32_t value : values) {
        set_gpr(ctx, r++, value);
    }
}

/// Calls `name` through its slot with a0.. = the arguments; the expression is its v0.
#define STRETCH16_CALL(name, ...)                                                                                 \
    (::gvda::stretch16::set_args(ctx, {__VA_ARGS__}), GVDA_CALL(name), ::gvda::gpr(ctx, ::gvda::reg::v0))

/// The current object, re-read at each use.
inline uint32_t current(uint8_t* rdram) { return lw(rdram, records::global::current_object); }
/// The reference (player) object.
inline uint32_t player_object(uint8_t* rdram) { return lw(rdram, records::global::reference_object); }

/// f32 and word fields of an object by offset.
inline float object_f32(uint8_t* rdram, uint32_t object, uint32_t offset) { return lwc1(rdram, object + offset); }
inline void set_object_f32(uint8_t* rdram, uint32_t object, uint32_t offset, float value) {
    swc1(rdram, object + offset, value);
}
inline int32_t object_s32(uint8_t* rdram, uint32_t object, uint32_t offset) { return lw_s(rdram, object + offset); }
inline void set_object_s32(uint8_t* rdram, uint32_t object, uint32_t offset, int32_t value) {
    sw(rdram, object + offset, static_cast<uint32_t>(value));
}

// ---------------------------------------------------------------------------
// The view

/// The record the view follows (`view_target`): s32 state +0x00, position +0x04, angles +0x10.
inline uint32_t view_target(uint8_t* rdram) { return lw(rdram, records::global::camera_subject_pointer); }
constexpr uint32_t target_position = 0x04;
constexpr uint32_t target_yaw = 0x12;

/// `view_flags` (s16 0x8033C84A) and `view_flags2` (s16 0x8033C848).
constexpr uint32_t view_flags = records::global::camera_flags_b;
constexpr uint32_t view_flags2 = records::global::camera_flags_a;
inline void clear_view_flag(uint8_t* rdram, uint16_t bits) {
    sh(rdram, view_flags, static_cast<uint16_t>(lhu(rdram, view_flags) & ~bits));
}
inline void set_view_flag(uint8_t* rdram, uint16_t bits) {
    sh(rdram, view_flags, static_cast<uint16_t>(lhu(rdram, view_flags) | bits));
}

/// `view_work` (0x8033C698): its focus (+0x18) and eye (+0x24).
constexpr uint32_t work_focus = records::global::camera_saved_focus;
constexpr uint32_t work_eye = records::global::camera_saved_position;

/// Fields of a `ViewState` (the a0 of the view routines).
namespace view {
constexpr uint32_t mode = 0x00;
constexpr uint32_t focus = 0x04;
constexpr uint32_t eye = 0x10;
constexpr uint32_t sequence = 0x30;
} // namespace view

inline void set_vec3(uint8_t* rdram, uint32_t at, float x, float y, float z) {
    swc1(rdram, at, x);
    swc1(rdram, at + 4, y);
    swc1(rdram, at + 8, z);
}
inline void copy_vec3(uint8_t* rdram, uint32_t to, uint32_t from) {
    for (uint32_t i = 0; i < 12; i += 4) {
        sw(rdram, to + i, lw(rdram, from + i));
    }
}

/// The height of the floor below (x, y, z); the surface word goes to `surface`.
inline float floor_below(uint8_t* rdram, velkor_context* ctx, float x, float y, float z, uint32_t surface) {
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_args(ctx, {0, 0, f32_to_bits(z), surface});
    GVDA_CALL(func_80381900);
    return get_f32(ctx, 0);
}

/// `value` moved toward `goal` by `step` up and down (func_8037A8B4).
inline float approach_value(uint8_t* rdram, velkor_context* ctx, float value, float goal, float step) {
    set_f32(ctx, 12, value);
    set_f32(ctx, 14, goal);
    set_args(ctx, {0, 0, f32_to_bits(step), f32_to_bits(step)});
    GVDA_CALL(func_8037A8B4);
    return get_f32(ctx, 0);
}

} // namespace gvda::stretch16
