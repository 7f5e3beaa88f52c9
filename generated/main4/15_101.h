#pragma once
// What the object behaviours of this stretch share: the active object, its action fields, and
// calls whose result is v0 or f0.
#include "gvda/game.h"
#include "gvda/records.h"

namespace gvda::main4 {

/// The object whose behaviour runs now, re-read at each use since a callee may change it.
inline uint32_t active(uint8_t* rdram) { return lw(rdram, records::global::current_object); }
inline int32_t action(uint8_t* rdram) { return records::object::state::load(rdram, active(rdram)); }
inline void set_action(uint8_t* rdram, int32_t value) { records::object::state::store(rdram, active(rdram), value); }
inline int32_t timer(uint8_t* rdram) { return records::object::state_timer::load(rdram, active(rdram)); }

/// Calls the callee in `slot` and gives its v0.
inline uint32_t call_v0(uint8_t* rdram, velkor_context* ctx, velkor_func_t* const& slot) {
    slot(rdram, ctx);
    return gpr(ctx, reg::v0);
}
/// The same with a0 set first.
inline uint32_t call_a0(uint8_t* rdram, velkor_context* ctx, velkor_func_t* const& slot, uint32_t a0) {
    set_gpr(ctx, reg::a0, a0);
    return call_v0(rdram, ctx, slot);
}

/// A random number in [0, 1).
inline float random_unit(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

/// Ends the active object.
inline void deactivate_active(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, active(rdram));
    GVDA_CALL(func_802A0568);
}

} // namespace gvda::main4

#define CALL_V0(name) ::gvda::main4::call_v0(rdram, ctx, ::gvda::callee_slots[::gvda::fn::name])
#define CALL_A0(name, a0) ::gvda::main4::call_a0(rdram, ctx, ::gvda::callee_slots[::gvda::fn::name], a0)
