#pragma once
// What the functions of the mode record and its sequences share: the subject record, flag bits,
// vector copies, and the calls that measure and place points and ease values.
#include "gvda/game.h"
#include "gvda/records.h"

namespace gvda::main4::mode {

constexpr uint32_t step_flags = records::global::camera_flags_a; // s16
constexpr uint32_t mode_flags = records::global::camera_flags_b; // s16
constexpr uint32_t sequence_frame = 0x8033CA5C;                  // s16, 0x8000 = none yet

/// The subject record P (state code +0x00, position +0x04, angles +0x10, kind +0x1E).
inline uint32_t subject(uint8_t* rdram) { return lw(rdram, records::global::camera_subject_pointer); }
inline uint32_t subject_position(uint8_t* rdram) { return subject(rdram) + 0x04; }
inline uint32_t subject_state(uint8_t* rdram) { return lw(rdram, subject(rdram)); }
inline int16_t subject_yaw(uint8_t* rdram) { return lh(rdram, subject(rdram) + 0x12); }

inline uint32_t s16_word(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }
inline uint32_t fbits(float v) { return f32_to_bits(v); }

inline void args(velkor_context* ctx, uint32_t a0, uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0) {
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    set_gpr(ctx, reg::a2, a2);
    set_gpr(ctx, reg::a3, a3);
}

inline bool has(uint8_t* rdram, uint32_t at, uint16_t bits) { return (lhu(rdram, at) & bits) != 0; }
inline void set_bits(uint8_t* rdram, uint32_t at, uint16_t bits) {
    sh(rdram, at, static_cast<uint16_t>(lhu(rdram, at) | bits));
}
inline void clear_bits(uint8_t* rdram, uint32_t at, uint16_t bits) {
    sh(rdram, at, static_cast<uint16_t>(lhu(rdram, at) & ~bits));
}

/// Copies the f32 triple at `from` to `to` word by word.
inline void copy_vec(uint8_t* rdram, uint32_t to, uint32_t from) {
    for (uint32_t k = 0; k < 12; k += 4) {
        sw(rdram, to + k, lw(rdram, from + k));
    }
}
inline void set_vec(uint8_t* rdram, uint32_t to, float x, float y, float z) {
    swc1(rdram, to, x);
    swc1(rdram, to + 4, y);
    swc1(rdram, to + 8, z);
}

/// Distance, pitch and yaw from one point to another, kept in a frame of the caller.
struct Polar {
    float distance;
    int16_t pitch;
    int16_t yaw;
};

/// func_8037A69C(from, to, frame + 0x18, frame + 0x1C, frame + 0x1E) in a frame of its own.
inline Polar measure(uint8_t* rdram, velkor_context* ctx, uint32_t from, uint32_t to) {
    StackFrame frame(ctx, 0x28);
    const uint32_t d = frame.slot(0x18), p = frame.slot(0x1C), y = frame.slot(0x1E);
    args(ctx, from, to, d, p);
    sw(rdram, frame.outgoing_arg(0), y);
    GVDA_CALL(func_8037A69C);
    return {lwc1(rdram, d), lh(rdram, p), lh(rdram, y)};
}

/// func_8037A788(from, out, distance, pitch, yaw): out = from + that offset.
inline void place(uint8_t* rdram, velkor_context* ctx, uint32_t from, uint32_t out, float distance, int32_t pitch,
                  int32_t yaw) {
    StackFrame frame(ctx, 0x18);
    args(ctx, from, out, fbits(distance), s16_word(pitch));
    sw(rdram, frame.outgoing_arg(0), s16_word(yaw));
    GVDA_CALL(func_8037A788);
}

/// func_802893F4(at, target, fraction): the f32 at `at` moves that fraction of the way.
inline void ease(uint8_t* rdram, velkor_context* ctx, uint32_t at, float target, float fraction) {
    args(ctx, at, fbits(target), fbits(fraction));
    GVDA_CALL(func_802893F4);
}

/// func_80289610(point, target, fx, fy, fz as the stack argument).
inline void ease_point(uint8_t* rdram, velkor_context* ctx, uint32_t point, uint32_t target, float fx, float fy,
                       float fz) {
    StackFrame frame(ctx, 0x18);
    args(ctx, point, target, fbits(fx), fbits(fy));
    swc1(rdram, frame.outgoing_arg(0), fz);
    GVDA_CALL(func_80289610);
}

/// func_802899CC(at, target, step): the f32 moves toward the target by at most |step|.
inline void approach(uint8_t* rdram, velkor_context* ctx, uint32_t at, float target, float step) {
    args(ctx, at, fbits(target), fbits(step));
    GVDA_CALL(func_802899CC);
}

/// func_80286088(M, mode, frames): switches M's mode.
inline void switch_mode(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t new_mode, uint32_t frames) {
    args(ctx, m, new_mode, frames);
    GVDA_CALL(func_80286088);
}

/// func_8028603C(M, frames): starts a transition.
inline void transition(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t frames) {
    args(ctx, m, frames);
    GVDA_CALL(func_8028603C);
}

/// func_8029A2F8(piece, argument, first, last): runs the piece inside its frame window.
inline void schedule(uint8_t* rdram, velkor_context* ctx, uint32_t piece, uint32_t argument, int32_t first,
                     int32_t last) {
    args(ctx, piece, argument, s16_word(first), s16_word(last));
    GVDA_CALL(func_8029A2F8);
}

/// Distance, pitch and yaw locals in a caller's frame that callees ease in place.
struct PolarSlots {
    uint32_t d, pitch, yaw;
};

/// func_8037A69C(from, to, s.d, s.pitch, s.yaw).
inline void measure_into(uint8_t* rdram, velkor_context* ctx, uint32_t from, uint32_t to, PolarSlots s) {
    StackFrame frame(ctx, 0x18);
    args(ctx, from, to, s.d, s.pitch);
    sw(rdram, frame.outgoing_arg(0), s.yaw);
    GVDA_CALL(func_8037A69C);
}

/// func_8037A788 with the values held in the slots.
inline void place_from(uint8_t* rdram, velkor_context* ctx, uint32_t from, uint32_t out, PolarSlots s) {
    place(rdram, ctx, from, out, lwc1(rdram, s.d), lh(rdram, s.pitch), lh(rdram, s.yaw));
}

/// func_802894B4(at, target, divisor): the s16 moves that part of the way.
inline void ease_angle(uint8_t* rdram, velkor_context* ctx, uint32_t at, int32_t target, int32_t divisor) {
    args(ctx, at, s16_word(target), s16_word(divisor));
    GVDA_CALL(func_802894B4);
}

/// func_80378840(at, x, y, z).
inline void set_call(uint8_t* rdram, velkor_context* ctx, uint32_t at, float x, float y, float z) {
    args(ctx, at, fbits(x), fbits(y), fbits(z));
    GVDA_CALL(func_80378840);
}

/// func_8028AAD8(a, b): the s16 heading from a to b.
inline int16_t heading(uint8_t* rdram, velkor_context* ctx, uint32_t a, uint32_t b) {
    args(ctx, a, b);
    GVDA_CALL(func_8028AAD8);
    return static_cast<int16_t>(gpr(ctx, reg::v0));
}

/// func_802882E4(out, path, 0x8033CA50, 0x8033CA54): one step along a path; v0.
inline uint32_t follow_path(uint8_t* rdram, velkor_context* ctx, uint32_t out, uint32_t path) {
    args(ctx, out, path, records::global::camera_path_segment, records::global::camera_path_fraction);
    GVDA_CALL(func_802882E4);
    return gpr(ctx, reg::v0);
}

/// func_80288888(preset).
inline void view_preset(uint8_t* rdram, velkor_context* ctx, uint32_t number) {
    args(ctx, number);
    GVDA_CALL(func_80288888);
}

} // namespace gvda::main4::mode
