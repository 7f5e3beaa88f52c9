#pragma once
// Calls that the object routines of 15.172 and the groups after it share: the spawn through
// func_8029EF64 and the distance and heading kept by func_802FBAB4.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

namespace gvda::main4 {

/// func_8029EF64(parameter, dx, dy, dz; parent = the active object, model, script); v0 = the child.
inline uint32_t spawn_offset(uint8_t* rdram, velkor_context* ctx, uint32_t parameter, int32_t dx, int32_t dy,
                             int32_t dz, uint32_t model, uint32_t script) {
    StackFrame frame(ctx, 0x28);
    set_gpr(ctx, reg::a0, parameter);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(dx));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(dy));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(dz));
    sw(rdram, frame.outgoing_arg(0), active(rdram));
    sw(rdram, frame.outgoing_arg(1), model);
    sw(rdram, frame.outgoing_arg(2), script);
    GVDA_CALL(func_8029EF64);
    return gpr(ctx, reg::v0);
}

/// func_802FBAB4(limit): +0x15C and +0x160 toward the primary object (or home beyond the limit).
inline void keep_toward(uint8_t* rdram, velkor_context* ctx, float limit) {
    set_f32(ctx, 12, limit);
    GVDA_CALL(func_802FBAB4);
}

} // namespace gvda::main4
