#pragma once
// More helpers of the object routines: the action of the current object, animations, angle
// differences, positioned sounds and the movement step.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_143.h"

#include <initializer_list>

namespace gvda::objects {

inline int32_t action_of(uint8_t* rdram, uint32_t obj) { return records::object::state::load(rdram, obj); }
inline void set_action(uint8_t* rdram, int32_t value) { records::object::state::store(rdram, current(rdram), value); }
inline int32_t timer_of(uint8_t* rdram) { return records::object::state_timer::load(rdram, current(rdram)); }

inline uint32_t s16_word(int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v))); }

/// func_8029F4B4: starts animation `number` of the current object.
inline void start_animation(uint8_t* rdram, velkor_context* ctx, uint32_t number) {
    set_gpr(ctx, reg::a0, number);
    GVDA_CALL(func_8029F4B4);
}

/// func_8029FF04: v0 non-zero once the current animation has reached its last frame.
inline bool animation_ended(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_8029FF04);
    return gpr(ctx, reg::v0) != 0;
}

/// func_802A11A8: |b - a| as s16 angles.
inline int32_t angle_difference(uint8_t* rdram, velkor_context* ctx, int32_t a, int32_t b) {
    set_gpr(ctx, reg::a0, s16_word(a));
    set_gpr(ctx, reg::a1, s16_word(b));
    GVDA_CALL(func_802A11A8);
    return gpr_s(ctx, reg::v0);
}

/// func_8031EB00: queues `sound` at the position `position`.
inline void sound_at(uint8_t* rdram, velkor_context* ctx, uint32_t sound, uint32_t position) {
    set_gpr(ctx, reg::a0, sound);
    set_gpr(ctx, reg::a1, position);
    GVDA_CALL(func_8031EB00);
}

/// func_8029F95C: the first object running `script`, or 0.
inline uint32_t find_object(uint8_t* rdram, velkor_context* ctx, uint32_t script) {
    set_gpr(ctx, reg::a0, script);
    GVDA_CALL(func_8029F95C);
    return gpr(ctx, reg::v0);
}

/// func_80323A50: the single-precision square root.
inline float square_root(uint8_t* rdram, velkor_context* ctx, float x) {
    set_f32(ctx, 12, x);
    GVDA_CALL(func_80323A50);
    return get_f32(ctx, 0);
}

/// func_8037A9A8: the s16 angle of the direction (z part, x part).
inline int16_t angle_of(uint8_t* rdram, velkor_context* ctx, float z, float x) {
    set_f32(ctx, 12, z);
    set_f32(ctx, 14, x);
    GVDA_CALL(func_8037A9A8);
    return static_cast<int16_t>(gpr(ctx, reg::v0));
}

/// func_802E4E90: the movement step of the current object; its s16 result bits.
inline int16_t ground_step(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_802E4E90);
    return static_cast<int16_t>(gpr(ctx, reg::v0));
}

/// The callee of `id` with the arguments in a0 onward; its v0.
inline uint32_t call_slot(uint8_t* rdram, velkor_context* ctx, fn::Id id, std::initializer_list<uint32_t> args) {
    int n = reg::a0;
    for (uint32_t a : args) {
        set_gpr(ctx, n++, a);
    }
    callee_slots[id](rdram, ctx);
    return gpr(ctx, reg::v0);
}

/// func_802E5208 at the current object's position: v0 for the player within `distance`.
inline uint32_t player_within(uint8_t* rdram, velkor_context* ctx, int32_t distance) {
    const uint32_t o = current(rdram);
    set_f32(ctx, 12, records::object::pos_x::load(rdram, o));
    set_f32(ctx, 14, records::object::pos_y::load(rdram, o));
    set_gpr(ctx, reg::a2, f32_to_bits(records::object::pos_z::load(rdram, o)));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(distance));
    GVDA_CALL(func_802E5208);
    return gpr(ctx, reg::v0);
}

/// func_802A34A4: the current object's sizes from `record`.
inline void install_sizes(uint8_t* rdram, velkor_context* ctx, uint32_t record) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, record);
    GVDA_CALL(func_802A34A4);
}

} // namespace gvda::objects
