// The player's step sequence driven by the state argument, and the handler of state 0x0386.
#include "gvda/game.h"
#include "gvda/records.h"
#include "16_105.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_calls;

namespace {

// Advances a chain of moves by one frame per call, with the player's action argument as the step
// number. Steps 0 and 1 lead to 2, a press there leads to 3, steps 3 and 4 lead to 5, and another
// press leads to 6; step 9 is a separate move that no path here selects. Along the way the steps
// raise flags in the player's state word and write a byte in the body record. The handler of state
// 0x0386 is independent of this chain.
constexpr uint32_t first_active = 0x00100000;
constexpr uint32_t second_active = 0x00200000;
constexpr uint32_t third_active = 0x00400000;
constexpr uint16_t input_chain = 0x2000;

// The frame is read after the animation call, so callers test the frame that call left. It can be
// negative, which is why some of them check the lower bound.
int32_t play(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t animation) {
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, animation);
    GVDA_CALL(func_802509B8);
    return object::animation_frame::load(rdram, player::object::load(rdram, state));
}

bool ask(uint8_t* rdram, velkor_context* ctx, velkor_func_t* routine, uint32_t state) {
    set_gpr(ctx, reg::a0, state);
    routine(rdram, ctx);
    return gpr(ctx, reg::v0) != 0;
}


void sound(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t bits) {
    set_gpr(ctx, reg::a0, bits);
    set_gpr(ctx, reg::a1, player::object::load(rdram, state) + object::sound_position);
    GVDA_CALL(func_8031EB00);
}

// Called on every frame of steps 6 and 9, unlike sound(), which its callers limit to the first
// frame of a move by testing the step number.
void sound_once(uint8_t* rdram, velkor_context* ctx, uint32_t state) {
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, 0x241F8081);
    set_gpr(ctx, reg::a2, 1);
    GVDA_CALL(func_80251444);
}

// Flags are only added; nothing in this sequence clears them.
void set_flag(uint8_t* rdram, uint32_t state, uint32_t flag) {
    player::state_flags::store(rdram, state, player::state_flags::load(rdram, state) | flag);
}

void set_body_byte(uint8_t* rdram, uint32_t state, uint8_t value) {
    player_body::field_0b::store(rdram, player::body_state::load(rdram, state), value);
}

void set_step(uint8_t* rdram, uint32_t state, uint32_t step) { player::action_argument::store(rdram, state, step); }

// Until the routine answers nonzero, the state and its step stay as they are.
void end_with(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t code) {
    if (ask(rdram, ctx, callee_slots[fn::func_80250940], state)) {
        enter_state(rdram, ctx, state, code);
    }
}

} // namespace

// One frame of the step sequence; v0 = 1 when the first move hit and changed the state.
GVDA_FUNC(func_80274F10) {
    const uint32_t state = gpr(ctx, reg::a0);
    // Taken from the action before any call can change it. An action ending in 0x0457 has the bit,
    // one ending in 0x0386 does not.
    const bool flag_400 = (player::action::load(rdram, state) & 0x400) != 0;
    const uint32_t next = flag_400 ? 0x04000440 : 0x0C400201;
    const uint32_t after_kick = flag_400 ? 0x04808459 : 0x0C008220;
    const uint32_t step = player::action_argument::load(rdram, state);
    set_gpr(ctx, reg::v0, 0);
    // Steps 7, 8 and any above 9 do nothing and return 0.
    switch (step) {
    case 0:
    case 1: {
        if (step == 0) {
            sound(rdram, ctx, state, 0x241E8081);
        }
        const int32_t frame = play(rdram, ctx, state, 103);
        const uint32_t s = ask(rdram, ctx, callee_slots[fn::func_8025097C], state) ? 2 : 1;
        // Stored before the hit check below, because that check may change the state and a later
        // write would then overwrite the new state's argument.
        set_step(rdram, state, s);
        if (frame > 1) {
            if (ask(rdram, ctx, callee_slots[fn::func_8024CC7C], state)) {
                // Returns at once so that neither the flag nor the body byte is written after the
                // state has changed.
                set_gpr(ctx, reg::v0, 1);
                return;
            }
            set_flag(rdram, state, first_active);
        }
        if (s == 2) {
            set_body_byte(rdram, state, 4);
        }
        break;
    }
    case 2:
    case 5: {
        const int32_t frame = play(rdram, ctx, state, step == 2 ? 105 : 106);
        if (frame <= 0) {
            set_flag(rdram, state, first_active);
        }
        // Moves 2 to 3 or 5 to 6, and the new move starts on the next call. A press does not hold
        // the state: end_with still runs and can leave it on the same frame.
        if ((player::input::load(rdram, state) & input_chain) != 0) {
            set_step(rdram, state, step + 1);
        }
        end_with(rdram, ctx, state, next);
        break;
    }
    case 3:
    case 4: {
        if (step == 3) {
            sound(rdram, ctx, state, 0x24248081);
        }
        const int32_t frame = play(rdram, ctx, state, 104);
        const uint32_t s = ask(rdram, ctx, callee_slots[fn::func_8025097C], state) ? 5 : 4;
        set_step(rdram, state, s);
        // Active from frame 1, one frame earlier than the first move, and without a hit check.
        if (frame > 0) {
            set_flag(rdram, state, first_active);
        }
        if (s == 5) {
            set_body_byte(rdram, state, 68);
        }
        break;
    }
    case 6: {
        sound_once(rdram, ctx, state);
        const int32_t frame = play(rdram, ctx, state, 102);
        if (frame == 0) {
            set_body_byte(rdram, state, 134);
        }
        // Frames 0 to 7 are active; the body byte is written on frame 0 alone.
        if (frame >= 0 && frame < 8) {
            set_flag(rdram, state, second_active);
        }
        end_with(rdram, ctx, state, next);
        break;
    }
    case 9: {
        sound_once(rdram, ctx, state);
        const int32_t frame = play(rdram, ctx, state, 113);
        if (frame >= 2 && frame < 8) {
            set_flag(rdram, state, third_active);
        }
        end_with(rdram, ctx, state, after_kick);
        break;
    }
    default: break;
    }
    // The calls above overwrite v0, so it is cleared again here; only the early return gives 1.
    set_gpr(ctx, reg::v0, 0);
}

// State 0x0386: input exits, else the stationary step with animation 90.
GVDA_FUNC(func_802759B4) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint16_t input = player::input::load(rdram, state);
    // The order sets the priority: input 0x000C has both lower bits, and 0x0004 wins, giving
    // 0x0100088C.
    if ((input & 0x0400) != 0) {
        enter_state(rdram, ctx, state, 0x00020226);
        return;
    }
    if ((input & 0x0004) != 0) {
        enter_state(rdram, ctx, state, 0x0100088C);
        return;
    }
    if ((input & 0x0008) != 0) {
        enter_state(rdram, ctx, state, 0x00000050);
        return;
    }
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, 90);
    // The same follow-up state that the sequence above uses when action bit 0x400 is clear.
    set_gpr(ctx, reg::a2, 0x0C400201);
    GVDA_CALL(func_80274EB0);
    set_gpr(ctx, reg::v0, 0);
}
