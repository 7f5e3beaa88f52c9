// Call helpers shared by the game code of this stretch: argument registers, the action
// change and sounds at Pelbo's object.
#pragma once
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

namespace gvda::main2 {

/// Calls through `slot` with the given argument registers (a0 on); v0 after the call.
inline uint32_t call(uint8_t* rdram, velkor_context* ctx, velkor_func_t* slot, std::initializer_list<uint32_t> args) {
    int r = reg::a0;
    for (uint32_t a : args) {
        set_gpr(ctx, r++, a);
    }
    slot(rdram, ctx);
    return gpr(ctx, reg::v0);
}

/// `call` with a fifth argument in the stack word at sp+0x10 of a frame of its own.
inline uint32_t call5(uint8_t* rdram, velkor_context* ctx, velkor_func_t* slot, std::initializer_list<uint32_t> args,
                      uint32_t fifth) {
    StackFrame frame(ctx, 0x18);
    sw(rdram, frame.outgoing_arg(0), fifth);
    return call(rdram, ctx, slot, args);
}

/// The slot of a direct callee, for `call`.
#define GVDA_SLOT(name) ::gvda::callee_slots[::gvda::fn::name]

/// func_80252CF4(m, action, argument); v0 its result (1).
inline uint32_t set_action(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t action, uint32_t argument = 0) {
    return call(rdram, ctx, GVDA_SLOT(func_80252CF4), {m, action, argument});
}

/// func_8031EB00(sound, Pelbo's object + 0x54).
inline void play_at_pelbo(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t sound) {
    call(rdram, ctx, GVDA_SLOT(func_8031EB00),
         {sound, records::player::object::load(rdram, m) + records::object::sound_position});
}

inline uint32_t s16_arg(int32_t value) { return static_cast<uint32_t>(value); }

} // namespace gvda::main2
