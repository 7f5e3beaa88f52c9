#pragma once
// Helpers that the object routines share: the current object, random
// values and the object services they call most.
#include "gvda/game.h"
#include "gvda/records.h"

namespace gvda::objects {

inline uint32_t current(uint8_t* rdram) { return lw(rdram, records::global::current_object); }

inline uint32_t player_object(uint8_t* rdram) { return lw(rdram, records::global::reference_object); }

/// A random f32 in [0, 1).
inline float random_unit(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

/// A random u16.
inline uint32_t random_u16(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383BB0);
    return gpr(ctx, reg::v0);
}

/// The random value func_802A2F14 gives for the range.
inline float random_spread(uint8_t* rdram, velkor_context* ctx, float range) {
    set_f32(ctx, 12, range);
    GVDA_CALL(func_802A2F14);
    return get_f32(ctx, 0);
}

/// The current object's sound, played while it is drawn.
inline void object_sound(uint8_t* rdram, velkor_context* ctx, uint32_t sound) {
    set_gpr(ctx, reg::a0, sound);
    GVDA_CALL(func_802CA1E0);
}

/// The sound played at the current object through the other sound routine.
inline void object_sound_2(uint8_t* rdram, velkor_context* ctx, uint32_t sound) {
    set_gpr(ctx, reg::a0, sound);
    GVDA_CALL(func_802CA190);
}

inline void remove_object(uint8_t* rdram, velkor_context* ctx, uint32_t obj) {
    set_gpr(ctx, reg::a0, obj);
    GVDA_CALL(func_802A0568);
}

/// Spawns a child of `parent` with a model and a behaviour script.
inline uint32_t spawn_child(uint8_t* rdram, velkor_context* ctx, uint32_t parent, uint32_t model, uint32_t script) {
    set_gpr(ctx, reg::a0, parent);
    set_gpr(ctx, reg::a1, model);
    set_gpr(ctx, reg::a2, script);
    GVDA_CALL(func_8029EDCC);
    return gpr(ctx, reg::v0);
}

inline void set_scale(uint8_t* rdram, velkor_context* ctx, float scale) {
    set_f32(ctx, 12, scale);
    GVDA_CALL(func_8029F430);
}

inline void run_action_table(uint8_t* rdram, velkor_context* ctx, uint32_t table) {
    set_gpr(ctx, reg::a0, table);
    GVDA_CALL(func_802A3E30);
}

/// Removes the current object once its parent's action is 3.
inline void remove_when_parent_done(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t obj = current(rdram);
    if (records::object::state::load(rdram, records::object::parent::load(rdram, obj)) == 3) {
        remove_object(rdram, ctx, obj);
    }
}

inline void add_f32(uint8_t* rdram, uint32_t address, float delta) { swc1(rdram, address, lwc1(rdram, address) + delta); }

} // namespace gvda::objects
