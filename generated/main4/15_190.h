#pragma once
// Calls on the character state that its action and interaction routines share: the action
// changes, the animation, the forward speed and a request at the character's object.
#include "gvda/game.h"
#include "gvda/records.h"

namespace gvda::main4 {

/// Calls the callee in `slot` with a0 = the state record and gives its v0.
inline uint32_t state_call(uint8_t* rdram, velkor_context* ctx, velkor_func_t* const& slot, uint32_t r) {
    set_gpr(ctx, reg::a0, r);
    slot(rdram, ctx);
    return gpr(ctx, reg::v0);
}

/// func_80252CF4: sets the action; v0 of the change.
inline uint32_t enter(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t action, uint32_t argument = 0) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, action);
    set_gpr(ctx, reg::a2, argument);
    GVDA_CALL(func_80252CF4);
    return gpr(ctx, reg::v0);
}

/// func_80253178: the same after releasing the held and used objects.
inline uint32_t enter_releasing(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t action,
                                uint32_t argument = 0) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, action);
    set_gpr(ctx, reg::a2, argument);
    GVDA_CALL(func_80253178);
    return gpr(ctx, reg::v0);
}

/// func_802509B8: starts the animation; v0 = the object's animation frame.
inline uint32_t animate(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t id) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, id);
    GVDA_CALL(func_802509B8);
    return gpr(ctx, reg::v0);
}

/// func_80251708: the forward speed and the velocity from the facing.
inline void set_forward_speed(uint8_t* rdram, velkor_context* ctx, uint32_t r, float speed) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, f32_to_bits(speed));
    GVDA_CALL(func_80251708);
}

/// func_8031EB00: queues `sound` at the sound position of the character's object.
inline void sound_at_object(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t sound) {
    set_gpr(ctx, reg::a0, sound);
    set_gpr(ctx, reg::a1, records::player::object::load(rdram, r) + records::object::sound_position);
    GVDA_CALL(func_8031EB00);
}

} // namespace gvda::main4

#define STATE_CALL(name, r) ::gvda::main4::state_call(rdram, ctx, ::gvda::callee_slots[::gvda::fn::name], r)
