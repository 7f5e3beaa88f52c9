#pragma once
// Calls that the player-state routines of this stretch share.
#include "gvda/game.h"

namespace gvda::player_calls {

/// Calls `routine` with a0..a2; gives its v0.
inline uint32_t call3(uint8_t* rdram, velkor_context* ctx, velkor_func_t* routine, uint32_t a0, uint32_t a1 = 0,
                      uint32_t a2 = 0) {
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    set_gpr(ctx, reg::a2, a2);
    routine(rdram, ctx);
    return gpr(ctx, reg::v0);
}

/// Enters state `code` with `argument` through the state setter; gives its v0.
inline uint32_t enter_state(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t code, uint32_t argument = 0) {
    return call3(rdram, ctx, callee_slots[fn::func_80252CF4], state, code, argument);
}

} // namespace gvda::player_calls
