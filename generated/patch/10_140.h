// What the rumble patches of the player's state handlers, objects and menus share: the
// state record's further fields, the recurring calls and the rumble requests.
#pragma once
#include "10_101.h"
#include "../main1/12_105.h"

#include <cstdint>

namespace gvda::patch::rumble {

using player_steps::call_fn;
using records::Field;

/// Fields of the state record (records::player) that only these patches read.
namespace state {
using input_word = Field<uint32_t, 0x00>; // its low half is the input half
using input_high_byte = Field<uint8_t, 0x02>;
using flags_low_byte = Field<uint8_t, 0x07>;   // low byte of the status word +0x04
using action_byte_0e = Field<uint8_t, 0x0E>;   // bits 8-15 of the state code
using previous_byte_11 = Field<uint8_t, 0x11>; // bits 16-23 of the previous state
using field_26 = Field<int16_t, 0x26>;
using spin_angle = Field<int16_t, 0x3A>;
using height_76 = Field<int16_t, 0x76>;
using counter_ad = Field<uint8_t, 0xAD>;
using pending_damage = Field<uint8_t, 0xB2>;
using pending_damage_half = Field<uint16_t, 0xB2>;
using pending_healing = Field<uint8_t, 0xB3>;
using level_b5 = Field<uint8_t, 0xB5>;
} // namespace state

/// Object-record readings of these patches beyond records::object.
namespace object_field {
using scratch_10c = Field<uint32_t, 0x10C>;
using scratch_110 = Field<uint32_t, 0x110>;
using scratch_110_f32 = Field<float, 0x110>;
using status_byte_135 = Field<uint8_t, 0x135>;
using status_byte_137 = Field<uint8_t, 0x137>;
using half_146 = Field<int16_t, 0x146>;
using half_182 = Field<int16_t, 0x182>;
using byte_183 = Field<uint8_t, 0x183>;
using byte_188 = Field<uint8_t, 0x188>;
using byte_193 = Field<uint8_t, 0x193>;
using byte_ca = Field<uint8_t, 0xCA>;
using half_d6 = Field<int16_t, 0xD6>;
using word_f8 = Field<int32_t, 0xF8>;
using word_fc = Field<uint32_t, 0xFC>;
using word_110 = Field<int32_t, 0x110>;
} // namespace object_field

/// Surface records: the type half and the byte +0x03.
using surface_byte_03 = Field<uint8_t, 0x03>;

// ---------------------------------------------------------------------------
// Rumble requests (func_80801A50 and its siblings).

inline void rumble(uint8_t* rdram, velkor_context* ctx, uint32_t frames, uint32_t strength) {
    call_fn(rdram, ctx, fn::func_80801A50, frames, strength);
}
inline void decay(uint8_t* rdram, velkor_context* ctx, uint32_t n) { call_fn(rdram, ctx, fn::func_80801A8C, n); }
/// The tail pulse of period 7.
inline void pulse(uint8_t* rdram, velkor_context* ctx) { GVDA_CALL(func_80801AE0); }
/// The tail pulse of period 5 - n.
inline void pulse_period(uint8_t* rdram, velkor_context* ctx, uint32_t n) {
    call_fn(rdram, ctx, fn::func_80801B34, n);
}
/// The tail of length and period 4.
inline void pulse_short(uint8_t* rdram, velkor_context* ctx) { GVDA_CALL(func_80801BA0); }

// ---------------------------------------------------------------------------
// Calls of the state handlers.

inline uint32_t model_of(uint8_t* rdram, uint32_t state) { return records::player::object::load(rdram, state); }

/// Sound `code` at the state record's model.
inline void sound(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t code) {
    player_steps::queue_at_player(rdram, ctx, state, code);
}
/// Sound `code` at the fixed listener point.
inline void sound_at_listener(uint8_t* rdram, velkor_context* ctx, uint32_t code) {
    call_fn(rdram, ctx, fn::func_8031EB00, code, records::global::sound_fixed_position);
}
/// The state change; its v0 (1).
inline uint32_t change_state(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t code, uint32_t argument) {
    return player_steps::change_action(rdram, ctx, state, code, argument);
}
/// The movement step with collision; its outcome 0 to 6.
inline uint32_t move(uint8_t* rdram, velkor_context* ctx, uint32_t state) {
    return call_fn(rdram, ctx, fn::func_80256B24, state, 0);
}
/// Selects `animation`; the current frame, sign-extended.
inline int32_t animate(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t animation) {
    return static_cast<int32_t>(player_steps::animate(rdram, ctx, state, animation));
}
/// func_80251708: the forward speed and the horizontal velocity from it.
inline void set_speed(uint8_t* rdram, velkor_context* ctx, uint32_t state, float speed) {
    call_fn(rdram, ctx, fn::func_80251708, state, f32_to_bits(speed));
}
/// A callee whose first two arguments are floats (f12, f14), then a2, a3.
inline void call_ff(uint8_t* rdram, velkor_context* ctx, fn::Id id, float f12, float f14, uint32_t a2 = 0,
                    uint32_t a3 = 0) {
    set_f32(ctx, 12, f12);
    set_f32(ctx, 14, f14);
    set_gpr(ctx, reg::a2, a2);
    set_gpr(ctx, reg::a3, a3);
    callee_slots[id](rdram, ctx);
}
/// The 16-bit angle of (x, z) by func_8037A9A8.
inline int16_t angle_of(uint8_t* rdram, velkor_context* ctx, float x, float z) {
    call_ff(rdram, ctx, fn::func_8037A9A8, x, z);
    return static_cast<int16_t>(gpr(ctx, reg::v0));
}
/// func_8037A860: an integer moved toward `target` by the steps.
inline int32_t approach(uint8_t* rdram, velkor_context* ctx, int32_t current, int32_t target, int32_t up,
                        int32_t down) {
    return static_cast<int32_t>(call_fn(rdram, ctx, fn::func_8037A860, static_cast<uint32_t>(current),
                                        static_cast<uint32_t>(target), static_cast<uint32_t>(up),
                                        static_cast<uint32_t>(down)));
}
/// func_8037A8B4: a float moved toward `target` by the steps.
inline float approach_f(uint8_t* rdram, velkor_context* ctx, float current, float target, float up, float down) {
    call_ff(rdram, ctx, fn::func_8037A8B4, current, target, f32_to_bits(up), f32_to_bits(down));
    return get_f32(ctx, 0);
}
/// func_80378840(to, x, y, z).
inline void store_vector(uint8_t* rdram, velkor_context* ctx, uint32_t to, float x, float y, float z) {
    call_fn(rdram, ctx, fn::func_80378840, to, f32_to_bits(x), f32_to_bits(y), f32_to_bits(z));
}
/// func_80378800(to, from): three words.
inline void copy_vector(uint8_t* rdram, velkor_context* ctx, uint32_t to, uint32_t from) {
    call_fn(rdram, ctx, fn::func_80378800, to, from);
}
/// func_8037897C(to, a, b, c): three halves.
inline void store_angles(uint8_t* rdram, velkor_context* ctx, uint32_t to, int32_t a, int32_t b, int32_t c) {
    call_fn(rdram, ctx, fn::func_8037897C, to, static_cast<uint32_t>(a), static_cast<uint32_t>(b),
            static_cast<uint32_t>(c));
}
/// func_80286188(pair, mode, 1).
inline void set_mode(uint8_t* rdram, velkor_context* ctx, uint32_t pair, uint32_t mode) {
    call_fn(rdram, ctx, fn::func_80286188, pair, mode, 1);
}
/// The byte pair (mode, previous mode) that the area record of R points to.
inline uint32_t mode_pair(uint8_t* rdram, uint32_t state) {
    return lw(rdram, records::player::area::load(rdram, state) + 0x24);
}

/// Sine and cosine at a byte offset into their tables.
inline float sine_at(uint8_t* rdram, uint32_t offset) { return lwc1(rdram, records::sine_table + offset); }
inline float cosine_at(uint8_t* rdram, uint32_t offset) {
    return lwc1(rdram, records::cosine_table + offset);
}
/// The byte offset (angle >> 2) & 0x3FFC of a 16-bit angle.
constexpr uint32_t angle_offset(int32_t angle) { return static_cast<uint32_t>(angle >> 2) & 0x3FFC; }

/// The type half of the floor surface of R.
inline int16_t floor_type(uint8_t* rdram, uint32_t state) {
    return records::surface::kind::load(rdram, records::player::floor::load(rdram, state));
}

inline void set_bits(uint8_t* rdram, uint32_t address, uint32_t bits) { sw(rdram, address, lw(rdram, address) | bits); }
inline void clear_bits(uint8_t* rdram, uint32_t address, uint32_t bits) {
    sw(rdram, address, lw(rdram, address) & ~bits);
}
inline void set_half_bits(uint8_t* rdram, uint32_t address, uint16_t bits) {
    sh(rdram, address, static_cast<uint16_t>(lhu(rdram, address) | bits));
}
inline void clear_half_bits(uint8_t* rdram, uint32_t address, uint16_t bits) {
    sh(rdram, address, static_cast<uint16_t>(lhu(rdram, address) & ~bits));
}

/// A landing that the landing test (func_8026A494) takes: the bounce state with its
/// sound and rumble.
inline void bounce_landing(uint8_t* rdram, velkor_context* ctx, uint32_t state) {
    sound(rdram, ctx, state, 0x240BD081);
    set_bits(rdram, records::player::frame_flags::at(state), 0x10000);
    call_fn(rdram, ctx, fn::func_80253178, state, 0x0002033C, 0);
    rumble(rdram, ctx, 5, 80);
}

/// A positive vertical speed becomes 0.
inline void stop_rising(uint8_t* rdram, uint32_t state) {
    if (records::player::vel_y::load(rdram, state) > 0.0f) {
        records::player::vel_y::store(rdram, state, 0.0f);
    }
}

} // namespace gvda::patch::rumble
