// Step routines of action group 0 and the shared leave-idle check.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_105.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_steps;

namespace {

// Runs one step of several standing actions on the player record whose address arrives in register
// a0. A step tests its exits in a fixed order; the first match changes the action and ends the
// routine, otherwise animation, sound or ground handling follows and v0 becomes 0. The standing
// and dozing steps share func_802608B0, which tests floor steepness and input bits and answers
// through v0. Timers, sub-states and input live in game memory behind rdram, so nothing is kept
// here between calls.
constexpr uint32_t steep_floor_limit = 0x80336970; // f32, game data
constexpr uint32_t idle_action = 0x0C400201;
using floor_normal_y = Field<float, 0x20>;
using calm_counter = Field<int16_t, 0xAE>;
using pressure = Field<float, 0xC0>;





// Loads a0 afresh because earlier calls in the same step may have overwritten the argument
// registers.
void ground_step(uint8_t* rdram, velkor_context* ctx, uint32_t record) {
    set_gpr(ctx, reg::a0, record);
    GVDA_CALL(func_80255A34);
}


uint16_t input_of(uint8_t* rdram, uint32_t record) { return player::input::load(rdram, record); }

// Belongs after the last call of a step, since a called routine may leave its own value in v0.
void result(velkor_context* ctx, uint32_t v0) { set_gpr(ctx, reg::v0, v0); }

} // namespace

// Ends a standing action when an input or a steep floor asks for another one; v0 = 1
// after a change, else 0.
GVDA_FUNC(func_802608B0) {
    // Zero is written to v0 only on the last branch. The other branches leave v0 as the called
    // routine set it, and the standing and dozing steps end early when it is nonzero.
    const uint32_t record = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_8024C6C0, record);
    // The y part of a floor normal shrinks as the floor gets steeper, so a limit above it means
    // too steep. This comes before the input tests, so no input bit can override it. player::floor
    // must already hold a surface record.
    if (lwc1(rdram, steep_floor_limit) > floor_normal_y::load(rdram, player::floor::load(rdram, record))) {
        call_fn(rdram, ctx, fn::func_80255654, record, 0x0100088C, 0);
        return;
    }
    const uint16_t input = input_of(rdram, record);
    // The order of the tests is the priority of the bits. Input 0x0405 matches 0x0400 here, so its
    // 0x0004 and 0x0001 bits have no effect in this step.
    if ((input & 0x0400) != 0) {
        change_action(rdram, ctx, record, 0x00020226);
    } else if ((input & 0x0002) != 0) {
        call_fn(rdram, ctx, fn::func_802530A0, record, 0x03000880, 0);
    } else if ((input & 0x0004) != 0) {
        change_action(rdram, ctx, record, 0x0100088C);
    } else if ((input & 0x0008) != 0) {
        change_action(rdram, ctx, record, 0x00000050);
    } else if ((input & 0x0010) != 0) {
        change_action(rdram, ctx, record, 0x0C000227);
    } else if ((input & 0x0001) != 0) {
        // The yaw is stored before the action change so that the new action starts out facing the
        // intended direction.
        player::facing_yaw::store(rdram, record, player::intended_yaw::load(rdram, record));
        change_action(rdram, ctx, record, 0x04000440);
    } else if ((input & 0x2000) != 0) {
        change_action(rdram, ctx, record, 0x00800380);
    } else if ((input & 0x4000) != 0) {
        change_action(rdram, ctx, record, 0x0C008221);
    } else {
        result(ctx, 0);
    }
}

// Step of action 0x0C400201 (standing idle).
GVDA_FUNC(func_80260CB4) {
    const uint32_t record = gpr(ctx, reg::a0);
    // Bit 0 of the argument selects a variant that skips the doze test below, plays animation 126
    // and does not advance the sub-state.
    const bool argument_bit = (player::action_argument::load(rdram, record) & 0x1) != 0;
    if (pressure::load(rdram, record) > 30.0f) {
        change_action(rdram, ctx, record, 0x0002020D);
        return;
    }
    if ((input_of(rdram, record) & 0x0100) != 0) {
        change_action(rdram, ctx, record, 0x0C40020A);
        return;
    }
    // Dozing starts below 768, while func_80261F70 returns to idle only from 1280 up. The gap
    // keeps a value such as 1000 from flipping between the two actions.
    if (!argument_bit && calm_counter::load(rdram, record) < 768) {
        change_action(rdram, ctx, record, 0x0C400205);
        return;
    }
    if (call_fn(rdram, ctx, fn::func_802608B0, record) != 0) {
        result(ctx, 1);
        return;
    }
    // Sub-state 3 is left behind by an earlier step, once enough animation rounds have passed. It
    // is tested after the shared exits, so input still comes first.
    if (player::action_state::load(rdram, record) == 3) {
        const uint16_t mode = lhu(rdram, player::area::load(rdram, record) + 0x02);
        change_action(rdram, ctx, record, (mode & 7) == 2 ? 0x0C40020B : 0x0C400202);
        return;
    }
    if (argument_bit) {
        animate(rdram, ctx, record, 126);
    } else {
        const uint16_t state = player::action_state::load(rdram, record);
        // Sub-states 0, 1 and 2 play animations 195, 196 and 197.
        if (state <= 2) {
            animate(rdram, ctx, record, 195 + state);
        }
        // A nonzero answer moves on to the next sub-state; reaching 3 completes one round of the
        // three animations.
        if (call_fn(rdram, ctx, fn::func_80250940, record) != 0) {
            const uint16_t next = static_cast<uint16_t>(player::action_state::load(rdram, record) + 1);
            player::action_state::store(rdram, record, next);
            if (next == 3) {
                call_fn(rdram, ctx, fn::func_80251F24, record, static_cast<uint32_t>(-32768), f32_to_bits(60.0f));
                // The call above returns its height in f0, so it must be read before another call
                // can replace it. A difference of exactly 24 either way still counts as even.
                const float d = player::pos_y::load(rdram, record) - get_f32(ctx, 0);
                const bool uneven = d < -24.0f || d > 24.0f ||
                                    (surface::flags::load(rdram, player::floor::load(rdram, record)) & 0x1) != 0;
                if (uneven) {
                    // An uneven round restarts the animations without adding to the timer, but
                    // earlier counted rounds are kept.
                    player::action_state::store(rdram, record, 0);
                } else {
                    const uint16_t timer = static_cast<uint16_t>(player::action_timer::load(rdram, record) + 1);
                    player::action_timer::store(rdram, record, timer);
                    // Starting from timer 0, the first nine even rounds go back to sub-state 0.
                    // The tenth makes the timer 10 and leaves sub-state 3 for the next step to act
                    // on.
                    if (timer < 10) {
                        player::action_state::store(rdram, record, 0);
                    }
                }
            }
        }
    }
    ground_step(rdram, ctx, record);
    result(ctx, 0);
}

// Step of action 0x0C400205 (dozing).
GVDA_FUNC(func_80261F70) {
    const uint32_t record = gpr(ctx, reg::a0);
    // func_802608B0 tests this bit too, but only after the steep floor. Testing it here lets it
    // win over both the floor and the counter.
    if ((input_of(rdram, record) & 0x0400) != 0) {
        change_action(rdram, ctx, record, 0x00020226);
        return;
    }
    if (calm_counter::load(rdram, record) >= 1280) {
        change_action(rdram, ctx, record, idle_action);
        return;
    }
    if (call_fn(rdram, ctx, fn::func_802608B0, record) != 0) {
        result(ctx, 1);
        return;
    }
    if (animate(rdram, ctx, record, 186) == 1) {
        // The remainder is 0, 1 or 2, and the shift puts it in bits 16 and up: the ids are
        // 0x24188081, 0x24198081 and 0x241A8081.
        const uint32_t variant = lw(rdram, global::variation_counter) % 3;
        set_gpr(ctx, reg::a0, 0x24188081 + (variant << 16));
        set_gpr(ctx, reg::a1, player::object::load(rdram, record) + object::sound_position);
        GVDA_CALL(func_8031EB00);
    }
    ground_step(rdram, ctx, record);
    sb(rdram, player::body_state::load(rdram, record) + 0x05, 2);
    result(ctx, 0);
}

// Step of action 0x0C000204 (waking).
GVDA_FUNC(func_802614FC) {
    const uint32_t record = gpr(ctx, reg::a0);
    // Runs while the timer is still 0. The increment further down keeps it from repeating on later
    // steps of the same action.
    if (player::action_timer::load(rdram, record) == 0) {
        constexpr uint32_t ended_sounds[] = {0x240E8081, 0x240F8081, 0x2435FF81};
        for (uint32_t sound : ended_sounds) {
            // Both argument registers are set again on each pass because the call may overwrite
            // them.
            set_gpr(ctx, reg::a0, sound);
            set_gpr(ctx, reg::a1, player::object::load(rdram, record) + object::sound_position);
            GVDA_CALL(func_80321474);
        }
        set_gpr(ctx, reg::a0, 2);
        GVDA_CALL(func_80248CE8);
    }
    const uint16_t input = input_of(rdram, record);
    if ((input & 0x0400) != 0) {
        change_action(rdram, ctx, record, 0x00020226);
    } else if ((input & 0x0004) != 0) {
        change_action(rdram, ctx, record, 0x0100088C);
    } else if ((input & 0x0008) != 0) {
        change_action(rdram, ctx, record, 0x00000050);
    } else {
        const uint16_t timer = static_cast<uint16_t>(player::action_timer::load(rdram, record) + 1);
        player::action_timer::store(rdram, record, timer);
        // Counting from 0, twenty steps stay in this action; the step that raises the timer to 21
        // changes to idle.
        if (timer <= 20) {
            ground_step(rdram, ctx, record);
            animate(rdram, ctx, record, player::action_argument::load(rdram, record) != 0 ? 201 : 200);
            result(ctx, 0);
        } else {
            change_action(rdram, ctx, record, idle_action);
        }
    }
}

// Step of action 0x0C00023D.
GVDA_FUNC(func_802621DC) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint16_t input = input_of(rdram, record);
    if ((input & 0x0400) != 0) {
        change_action(rdram, ctx, record, 0x00020226);
    } else if ((input & 0x0004) != 0) {
        change_action(rdram, ctx, record, 0x0100088C);
    } else if ((input & 0x2000) != 0) {
        // Past this point 0x0010 outranks the direction of the low four bits: input 0x0011 stays
        // on the waiting path, while 0x0001 alone reaches func_80253218.
        change_action(rdram, ctx, record, 0x00800380);
    } else if ((input & 0x0010) != 0 || (input & 0x000F) == 0) {
        call_fn(rdram, ctx, fn::func_8026217C, record, 16, idle_action);
        result(ctx, 0);
    } else {
        call_fn(rdram, ctx, fn::func_80253218, record);
    }
}

// Step of action 0x0800043F.
GVDA_FUNC(func_80262398) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint16_t input = input_of(rdram, record);
    // The object's interaction bit is tested before any input. This exit and the 0x0400 one go
    // through change_with_release, the later ones do not.
    if ((object::interaction::load(rdram, player::object::load(rdram, record)) & 0x8) != 0) {
        change_with_release(rdram, ctx, record, idle_action);
    } else if ((input & 0x0400) != 0) {
        change_with_release(rdram, ctx, record, 0x00020226);
    } else if ((input & 0x000F) != 0) {
        call_fn(rdram, ctx, fn::func_80253300, record);
    } else if ((input & 0x2000) != 0) {
        change_action(rdram, ctx, record, 0x80000588);
    } else {
        call_fn(rdram, ctx, fn::func_8026217C, record, 70, 0x08000207);
        result(ctx, 0);
    }
}

// Step of action 0x0C000231.
GVDA_FUNC(func_80262DC4) {
    const uint32_t record = gpr(ctx, reg::a0);
    // A nonzero answer means the step is over, so func_80262BC4 must not run after it.
    if (call_fn(rdram, ctx, fn::func_80262C34, record, 0, 0) != 0) {
        result(ctx, 1);
        return;
    }
    call_fn(rdram, ctx, fn::func_80262BC4, record, 75, idle_action);
    result(ctx, 0);
}
