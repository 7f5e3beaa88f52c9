// What the follow code of this stretch shares: its globals, record P, and calls with
// float arguments and with the distance-pitch-yaw locals that the measure and place
// routines read and write on the game stack.
#pragma once
#include "13_101.h"

namespace gvda::main2::follow {

namespace g = records::global;

constexpr uint32_t follow_record_pointer = g::active_camera; // the follow record X
constexpr uint32_t mode_flags = g::camera_flags_a;           // s16
constexpr uint32_t flags = g::camera_flags_b;                // s16
constexpr uint32_t sequence_count = g::sequence_frame;       // s16
constexpr uint32_t follow_value = g::view_scalar;            // f32
constexpr uint32_t base_height = g::camera_status_height;    // f32
constexpr uint32_t view_angle = g::camera_yaw_offset;        // s16
constexpr uint32_t smoothed_offset = g::distance_offset_0;   // f32

// Record P, the point that the follow record is placed against.
inline uint32_t subject(uint8_t* rdram) { return lw(rdram, g::camera_subject_pointer); }
inline uint32_t record(uint8_t* rdram) { return lw(rdram, follow_record_pointer); }
using subject_state = records::Field<uint32_t, 0x00>;
constexpr uint32_t subject_position = 0x04; // f32[3]
using subject_x = records::Field<float, 0x04>;
using subject_y = records::Field<float, 0x08>;
using subject_z = records::Field<float, 0x0C>;
constexpr uint32_t subject_angles = 0x10; // s16 pitch, yaw
using subject_yaw = records::Field<int16_t, 0x12>;

// The follow record X.
using mode = records::Field<uint8_t, 0x00>;
constexpr uint32_t first_point = 0x04;  // f32[3]
constexpr uint32_t second_point = 0x10; // f32[3]
using first_x = records::Field<float, 0x04>;
using first_y = records::Field<float, 0x08>;
using first_z = records::Field<float, 0x0C>;
using second_x = records::Field<float, 0x10>;
using second_y = records::Field<float, 0x14>;
using second_z = records::Field<float, 0x18>;
using angle = records::Field<int16_t, 0x3A>;

inline int16_t s16(uint8_t* rdram, uint32_t at) { return lh(rdram, at); }
inline void set_s16(uint8_t* rdram, uint32_t at, int32_t value) { sh(rdram, at, static_cast<uint16_t>(value)); }
inline void or_s16(uint8_t* rdram, uint32_t at, uint16_t bits) { sh(rdram, at, static_cast<uint16_t>(lhu(rdram, at) | bits)); }
inline void clear_s16(uint8_t* rdram, uint32_t at, uint16_t bits) {
    sh(rdram, at, static_cast<uint16_t>(lhu(rdram, at) & ~bits));
}
inline uint32_t s32_arg(int32_t value) { return static_cast<uint32_t>(value); }
inline uint32_t f(float value) { return f32_to_bits(value); }

/// A call with f12 and f14 and then a2, a3 (an f0 result).
inline float call_f(uint8_t* rdram, velkor_context* ctx, velkor_func_t* slot, float f12, float f14,
                    std::initializer_list<uint32_t> rest = {}) {
    set_f32(ctx, 12, f12);
    set_f32(ctx, 14, f14);
    int r = reg::a2;
    for (uint32_t a : rest) {
        set_gpr(ctx, r++, a);
    }
    slot(rdram, ctx);
    return get_f32(ctx, 0);
}

/// `call` with stack words at sp+0x10 on, in a frame of its own.
inline uint32_t call_stack(uint8_t* rdram, velkor_context* ctx, velkor_func_t* slot, std::initializer_list<uint32_t> args,
                           std::initializer_list<uint32_t> stack) {
    StackFrame frame(ctx, 0x10 + 8 * ((stack.size() * 4 + 7) / 8) + 8);
    uint32_t i = 0;
    for (uint32_t w : stack) {
        sw(rdram, frame.outgoing_arg(i++), w);
    }
    return call(rdram, ctx, slot, args);
}

/// The distance, pitch and yaw of `to` from `from` (func_8037A69C) in a frame of the
/// caller's: d at +0, pitch at +4, yaw at +6.
struct Measure {
    float d;
    int16_t pitch, yaw;
};

/// A frame with the outputs of func_8037A69C (d, pitch, yaw), the stack argument of
/// func_8037A788 and room for two 3-float vectors.
class Orbit {
public:
    explicit Orbit(velkor_context* ctx) : frame_(ctx, 0x48) {}
    uint32_t d_at() const { return frame_.slot(0x20); }
    uint32_t pitch_at() const { return frame_.slot(0x24); }
    uint32_t yaw_at() const { return frame_.slot(0x26); }
    uint32_t vector(uint32_t i) const { return frame_.slot(0x28 + 12 * i); }

    Measure measure(uint8_t* rdram, velkor_context* ctx, uint32_t from, uint32_t to) {
        sw(rdram, frame_.outgoing_arg(0), yaw_at());
        call(rdram, ctx, GVDA_SLOT(func_8037A69C), {from, to, d_at(), pitch_at()});
        return read(rdram);
    }
    Measure read(uint8_t* rdram) const { return {lwc1(rdram, d_at()), lh(rdram, pitch_at()), lh(rdram, yaw_at())}; }
    void write(uint8_t* rdram, const Measure& m) const {
        swc1(rdram, d_at(), m.d);
        sh(rdram, pitch_at(), static_cast<uint16_t>(m.pitch));
        sh(rdram, yaw_at(), static_cast<uint16_t>(m.yaw));
    }
    void place(uint8_t* rdram, velkor_context* ctx, uint32_t origin, uint32_t out, const Measure& m) {
        sw(rdram, frame_.outgoing_arg(0), s32_arg(m.yaw));
        call(rdram, ctx, GVDA_SLOT(func_8037A788), {origin, out, f32_to_bits(m.d), s32_arg(m.pitch)});
    }

private:
    StackFrame frame_;
};

/// Places `out` at distance, pitch and yaw from `origin` (func_8037A788).
inline void place(uint8_t* rdram, velkor_context* ctx, uint32_t origin, uint32_t out, const Measure& m) {
    call_stack(rdram, ctx, GVDA_SLOT(func_8037A788), {origin, out, f32_to_bits(m.d), s32_arg(m.pitch)}, {s32_arg(m.yaw)});
}

/// func_80378800: copies three words.
inline void copy3(uint8_t* rdram, velkor_context* ctx, uint32_t to, uint32_t from) {
    call(rdram, ctx, GVDA_SLOT(func_80378800), {to, from});
}
/// func_80378840: sets a vector.
inline void set3(uint8_t* rdram, velkor_context* ctx, uint32_t to, float x, float y, float z) {
    call(rdram, ctx, GVDA_SLOT(func_80378840), {to, f(x), f(y), f(z)});
}
/// func_802893F4: exponential approach of an f32 in memory.
inline uint32_t approach(uint8_t* rdram, velkor_context* ctx, uint32_t at, float target, float factor) {
    return call(rdram, ctx, GVDA_SLOT(func_802893F4), {at, f(target), f(factor)});
}
/// func_802899CC: bounded approach of an f32 in memory.
inline uint32_t approach_by(uint8_t* rdram, velkor_context* ctx, uint32_t at, float target, float step) {
    return call(rdram, ctx, GVDA_SLOT(func_802899CC), {at, f(target), f(step)});
}
/// func_8028CBF0: out = base + offset turned by the pitch and yaw at `angles`.
inline void offset_by_angles(uint8_t* rdram, velkor_context* ctx, uint32_t out, uint32_t base, uint32_t offset,
                             uint32_t angles) {
    call(rdram, ctx, GVDA_SLOT(func_8028CBF0), {out, base, offset, angles});
}
/// The sequence scheduler func_8029A2F8(action, X, first, last).
inline void schedule(uint8_t* rdram, velkor_context* ctx, uint32_t action, uint32_t x, int32_t first, int32_t last) {
    call(rdram, ctx, GVDA_SLOT(func_8029A2F8), {action, x, s32_arg(first), s32_arg(last)});
}

/// Stores a0 in the caller's home slot sp+0x0.
inline void home_a0(uint8_t* rdram, velkor_context* ctx) { sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0)); }

} // namespace gvda::main2::follow
