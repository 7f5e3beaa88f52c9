#pragma once
// What the view sequence scripts and steps share: sub-steps on chosen frames, events,
// approaches and vector copies.
#include "16_141.h"

namespace gvda::stretch16 {

constexpr int16_t every_frame = -1;

/// Runs the step routine at game address `routine` with a0 = `v` while the sequence
/// frame lies in [first, last] (`last` = -1: no end).
inline void sequence_step(uint8_t* rdram, velkor_context* ctx, uint32_t routine, uint32_t v, int16_t first, int16_t last) {
    STRETCH16_CALL(func_8029A2F8, routine, v, static_cast<uint32_t>(first), static_cast<uint32_t>(last));
}

/// Sets the sequence event to `value` on `frame`.
inline void sequence_event(uint8_t* rdram, velkor_context* ctx, uint32_t value, int16_t frame) {
    STRETCH16_CALL(func_8029A37C, value, static_cast<uint32_t>(frame));
}

/// Moves the f32 at `at` toward `goal` by `fraction` of the way.
inline void ease_toward(uint8_t* rdram, velkor_context* ctx, uint32_t at, float goal, float fraction) {
    STRETCH16_CALL(func_802893F4, at, f32_to_bits(goal), f32_to_bits(fraction));
}

/// Moves the f32 at `at` toward `goal` by at most `step`.
inline void step_toward(uint8_t* rdram, velkor_context* ctx, uint32_t at, float goal, float step) {
    STRETCH16_CALL(func_802899CC, at, f32_to_bits(goal), f32_to_bits(step));
}

/// Moves the point at `at` toward `goal` by three fractions, axis by axis.
inline void approach_point(uint8_t* rdram, velkor_context* ctx, uint32_t at, uint32_t goal, float fx, float fy, uint32_t fz_bits) {
    StackFrame frame(ctx, 0x18);
    set_args(ctx, {at, goal, f32_to_bits(fx), f32_to_bits(fy)});
    sw(rdram, frame.outgoing_arg(0), fz_bits);
    GVDA_CALL(func_80289610);
}

/// Moves the point at `at` toward (x, y, z) by three fractions.
inline void approach_values(uint8_t* rdram, velkor_context* ctx, uint32_t at, float x, float y, float z, float fx, float fy,
                            uint32_t fz_bits) {
    StackFrame frame(ctx, 0x20);
    const uint32_t goal = frame.slot(0x10);
    set_vec3(rdram, goal, x, y, z);
    approach_point(rdram, ctx, at, goal, fx, fy, fz_bits);
}

/// Copies the vec3f at `from` to `to` (the game's vector copy).
inline void copy_point(uint8_t* rdram, velkor_context* ctx, uint32_t to, uint32_t from) {
    STRETCH16_CALL(func_80378800, to, from);
}

/// Sequence record fields of the view.
constexpr uint32_t sequence_frame = records::global::sequence_frame;  // s16
constexpr uint32_t target_angles = 0x10;                              // three s16 of the ViewTarget

} // namespace gvda::stretch16
