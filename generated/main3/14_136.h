#pragma once
// Camera globals and the vector services that the camera modes, the camera update and the
// sequence shots share.
#include "gvda/game.h"
#include "gvda/records.h"

namespace gvda::camera {

using namespace records;

constexpr uint32_t flags_a = global::camera_flags_a;          // u16
constexpr uint32_t flags_b = global::camera_flags_b;          // u16
constexpr uint32_t path = global::camera_path;                // u32: array of 24-byte points
constexpr uint32_t path_index = global::camera_path_index;    // u32
constexpr uint32_t path_offset = global::camera_path_offset;  // f32 x 3
constexpr uint32_t offset_a = global::camera_offset_a;        // s16
constexpr uint32_t offset_b = global::camera_offset_b;        // s16
constexpr uint32_t yaw_offset = global::camera_yaw_offset;    // s16
constexpr uint32_t extra_height = global::camera_extra_height; // f32
constexpr uint32_t status_height = global::camera_status_height; // f32
constexpr uint32_t target_status_kind = global::data_8033c5f0; // s16 +0x08 of the target status
constexpr uint32_t reference_offset = global::vectors;         // f32 x 3
constexpr uint32_t reference_point = global::vector_8032df6c;  // f32 x 3

/// The state the camera follows (+0x00 flags, +0x04 position, +0x12 yaw).
inline uint32_t target(uint8_t* rdram) { return lw(rdram, global::camera_subject_pointer); }
inline uint32_t target_position(uint8_t* rdram) { return target(rdram) + 4; }

inline uint32_t as_word(int32_t v) { return static_cast<uint32_t>(v); }
inline uint32_t s16_word(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

/// func_80378800: copies the vector at `src` to `dst`.
inline void copy_vector(uint8_t* rdram, velkor_context* ctx, uint32_t dst, uint32_t src) {
    set_gpr(ctx, reg::a0, dst);
    set_gpr(ctx, reg::a1, src);
    GVDA_CALL(func_80378800);
}

/// func_8037A69C: distance, pitch and yaw from `from` to `to` into the three addresses; the
/// yaw address goes in the caller frame's first outgoing stack word.
inline void measure(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t from, uint32_t to,
                    uint32_t distance, uint32_t pitch, uint32_t yaw) {
    set_gpr(ctx, reg::a0, from);
    set_gpr(ctx, reg::a1, to);
    set_gpr(ctx, reg::a2, distance);
    set_gpr(ctx, reg::a3, pitch);
    sw(rdram, frame.outgoing_arg(0), yaw);
    GVDA_CALL(func_8037A69C);
}

/// func_8037A788: places `to` at the distance, pitch and yaw from `from`.
inline void place(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t from, uint32_t to,
                  float distance, int16_t pitch, int16_t yaw) {
    set_gpr(ctx, reg::a0, from);
    set_gpr(ctx, reg::a1, to);
    set_gpr(ctx, reg::a2, f32_to_bits(distance));
    set_gpr(ctx, reg::a3, s16_word(pitch));
    sw(rdram, frame.outgoing_arg(0), s16_word(yaw));
    GVDA_CALL(func_8037A788);
}

} // namespace gvda::camera
