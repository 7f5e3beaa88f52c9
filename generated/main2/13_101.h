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

/// Runs the step or handler a dispatcher chose with a0 = m; v0 its result, 0 when none
/// was chosen (an action code outside the dispatcher's table).
inline uint32_t run_handler(uint8_t* rdram, velkor_context* ctx, velkor_func_t* handler, uint32_t m) {
    if (handler == nullptr) {
        return 0;
    }
    set_gpr(ctx, reg::a0, m);
    handler(rdram, ctx);
    return gpr(ctx, reg::v0);
}

/// The current object (re-read at each use: a callee may change it).
inline uint32_t current(uint8_t* rdram) { return lw(rdram, records::global::current_object); }

// Fields of the player-state record m that the action steps read and write often.
inline uint16_t input(uint8_t* rdram, uint32_t m) { return records::player::input::load(rdram, m); }
inline uint16_t state(uint8_t* rdram, uint32_t m) { return records::player::action_state::load(rdram, m); }
inline void set_state(uint8_t* rdram, uint32_t m, uint32_t value) {
    records::player::action_state::store(rdram, m, static_cast<uint16_t>(value));
}
inline uint16_t timer(uint8_t* rdram, uint32_t m) { return records::player::action_timer::load(rdram, m); }
inline void set_timer(uint8_t* rdram, uint32_t m, uint32_t value) {
    records::player::action_timer::store(rdram, m, static_cast<uint16_t>(value));
}
/// Adds 1 to the action timer; the new value.
inline uint16_t next_timer(uint8_t* rdram, uint32_t m) {
    set_timer(rdram, m, timer(rdram, m) + 1u);
    return timer(rdram, m);
}
/// The animation id that Pelbo's object plays (its s16 +0x40).
inline int16_t animation_playing(uint8_t* rdram, uint32_t m) {
    return records::object::animation_frame::load(rdram, records::player::object::load(rdram, m));
}
/// The view record of m's area (the word at +0x24 of the area record).
inline uint32_t view_record(uint8_t* rdram, uint32_t m) { return lw(rdram, records::player::area::load(rdram, m) + 0x24); }
inline void result(velkor_context* ctx, uint32_t v) { set_gpr(ctx, reg::v0, v); }

inline uint32_t s16_arg(int32_t value) { return static_cast<uint32_t>(value); }

} // namespace gvda::main2
