// Calls that the player step routines share: a callee with its arguments, action
// changes, animations and sounds at the player's object.
#pragma once
#include "gvda/game.h"
#include "gvda/records.h"

namespace gvda::player_steps {

/// Calls `id` with a0-a3 (the others 0); returns its v0.
inline uint32_t call_fn(uint8_t* rdram, velkor_context* ctx, fn::Id id, uint32_t a0, uint32_t a1 = 0,
                        uint32_t a2 = 0, uint32_t a3 = 0) {
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    set_gpr(ctx, reg::a2, a2);
    set_gpr(ctx, reg::a3, a3);
    callee_slots[id](rdram, ctx);
    return gpr(ctx, reg::v0);
}

/// Changes the action of player `record`; returns the change's v0 (1).
inline uint32_t change_action(uint8_t* rdram, velkor_context* ctx, uint32_t record, uint32_t action,
                              uint32_t argument = 0) {
    return call_fn(rdram, ctx, fn::func_80252CF4, record, action, argument);
}

/// Changes the action after releasing the held object; returns v0 (1).
inline uint32_t change_with_release(uint8_t* rdram, velkor_context* ctx, uint32_t record, uint32_t action) {
    return call_fn(rdram, ctx, fn::func_80253178, record, action, 0);
}

/// Selects `animation` on the player's object; returns its current frame.
inline uint32_t animate(uint8_t* rdram, velkor_context* ctx, uint32_t record, uint32_t animation) {
    return call_fn(rdram, ctx, fn::func_802509B8, record, animation);
}

/// Queues `sound` with the position of the player's object.
inline void queue_at_player(uint8_t* rdram, velkor_context* ctx, uint32_t record, uint32_t sound) {
    call_fn(rdram, ctx, fn::func_8031EB00, sound,
            records::player::object::load(rdram, record) + records::object::sound_position);
}

} // namespace gvda::player_steps
