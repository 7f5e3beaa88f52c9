// Player stationary-state handlers and their common pre-check.
#include "gvda/game.h"
#include "gvda/records.h"
#include "16_105.h"

#include <initializer_list>
#include <utility>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_calls;

namespace {

using object_word_110 = Field<uint32_t, 0x110>;



uint32_t stand(uint8_t* rdram, velkor_context* ctx, uint32_t state) {
    return call3(rdram, ctx, callee_slots[fn::func_80255A34], state);
}

// The callee's result is cut to its low sixteen bits and sign-extended, so 0x0000FFFF comes back
// as -1. func_8026168C compares it with frame numbers; the other callers ignore it.
int32_t play(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t animation) {
    return static_cast<int16_t>(call3(rdram, ctx, callee_slots[fn::func_802509B8], state, animation));
}

bool near_end(uint8_t* rdram, velkor_context* ctx, uint32_t state) {
    return call3(rdram, ctx, callee_slots[fn::func_8025097C], state) != 0;
}

bool common_exits(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t code) {
    return call3(rdram, ctx, callee_slots[fn::func_80262C34], state, code) != 0;
}

// Reaches func_80262BC4, defined further down, through its callee slot. That handler tests the end
// with func_80250940, whereas stand_and_play uses near_end, so the two helpers can change state on
// different frames.
void animate_then(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t animation, uint32_t next) {
    call3(rdram, ctx, callee_slots[fn::func_80262BC4], state, animation, next);
}

void sound(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t bits) {
    call3(rdram, ctx, callee_slots[fn::func_8031EB00], bits, player::object::load(rdram, state) + object::sound_position);
}

// `mask` names the bits to keep, not the ones to drop: 0xDFEF removes 0x2000 and 0x0010 and leaves
// the rest. The result is written back, so later readers of the input miss those bits too.
void clear_input(uint8_t* rdram, uint32_t state, uint16_t mask) {
    player::input::store(rdram, state, player::input::load(rdram, state) & mask);
}

// Stands, plays `animation` and enters `next` near its end; v0 = 0.
void stand_and_play(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t animation, uint32_t next) {
    stand(rdram, ctx, state);
    play(rdram, ctx, state, animation);
    if (near_end(rdram, ctx, state)) {
        enter_state(rdram, ctx, state, next);
    }
    // Written last, so v0 is 0 even when `next` was entered, whatever the calls before it left
    // there.
    set_gpr(ctx, reg::v0, 0);
}

// The common exits with `code`, else animation `animation` then `next`; true when an
// exit was taken. v0 = 1 after an exit, else 0.
bool exits_or_animate(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t code, uint32_t animation,
                      uint32_t next) {
    // A taken exit skips the animation, so `next` can't replace the state that the exit has just
    // chosen.
    if (common_exits(rdram, ctx, state, code)) {
        set_gpr(ctx, reg::v0, 1);
        return true;
    }
    animate_then(rdram, ctx, state, animation, next);
    set_gpr(ctx, reg::v0, 0);
    return false;
}

// The first input exit that applies, in the order given; 0 when none.
uint32_t input_exit(uint8_t* rdram, uint32_t state, std::initializer_list<std::pair<uint16_t, uint32_t>> exits) {
    // With several bits set, the list order decides. Input 0x0404 gives 0x00020226 in
    // func_8026168C, which lists 0x0400 first, but 0x0100088C in func_80262770, which lists 0x0004
    // first.
    const uint16_t input = player::input::load(rdram, state);
    for (const auto& [bit, code] : exits) {
        if ((input & bit) != 0) {
            return code;
        }
    }
    // Zero stands for "no exit", so a state code of 0 can't be used in a list.
    return 0;
}

} // namespace

// State 0x0C40020B: the three-part idle sequence with its sounds.
GVDA_FUNC(func_8026168C) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t exit = input_exit(rdram, state, {{0x0400, 0x00020226}, {0x0004, 0x0100088C}, {0x0008, 0x00000050}});
    if (exit != 0) {
        enter_state(rdram, ctx, state, exit);
        return;
    }
    // Bits 0x0400, 0x0008 and 0x0004 of this mask have already returned above, so 0x8000, 0x2000,
    // 0x0010, 0x0002 and 0x0001 are what can get here. The store comes before the switch, so the
    // closing part starts in the same call.
    if ((player::input::load(rdram, state) & 0xA41F) != 0) {
        player::action_state_s16::store(rdram, state, 2);
    }
    stand(rdram, ctx, state);
    switch (player::action_state_s16::load(rdram, state)) {
    case 0: {
        const int32_t frame = play(rdram, ctx, state, 25);
        if (frame == 49) {
            player::frame_flags::store(rdram, state, player::frame_flags::load(rdram, state) | 0x00020000);
            sound(rdram, ctx, state, 0x24168081);
        }
        if (frame == 7 || frame == 81) {
            sound(rdram, ctx, state, 0x062C0081);
        }
        // The switch has already chosen its case, so part 1 begins with the next call.
        if (near_end(rdram, ctx, state)) {
            player::action_state_s16::store(rdram, state, 1);
        }
        break;
    }
    // This part has no end test. It goes on until the input test above the switch sets part 2 or
    // an input exit leaves the state.
    case 1: {
        const int32_t frame = play(rdram, ctx, state, 27);
        if (frame == 9 || frame == 25 || frame == 44) {
            sound(rdram, ctx, state, 0x062C0081);
        }
        break;
    }
    case 2:
        play(rdram, ctx, state, 26);
        if (near_end(rdram, ctx, state)) {
            enter_state(rdram, ctx, state, 0x0C400201);
        }
        break;
    default: break;
    }
    set_gpr(ctx, reg::v0, 0);
}

// State 0x0C008221: input exits, else animation 151, then 0x0C008220.
GVDA_FUNC(func_80262530) {
    const uint32_t state = gpr(ctx, reg::a0);
    // The tests are written out instead of using input_exit because bit 0x0002 goes through
    // func_802530A0 with an extra argument of 0, not through enter_state. Order matters here too:
    // 0x0400 wins over 0x0004, then 0x0002, then 0x0008.
    const uint16_t input = player::input::load(rdram, state);
    if ((input & 0x0400) != 0) {
        enter_state(rdram, ctx, state, 0x00020226);
    } else if ((input & 0x0004) != 0) {
        enter_state(rdram, ctx, state, 0x0100088C);
    } else if ((input & 0x0002) != 0) {
        call3(rdram, ctx, callee_slots[fn::func_802530A0], state, 0x01000883, 0);
    } else if ((input & 0x0008) != 0) {
        enter_state(rdram, ctx, state, 0x00000050);
    } else {
        stand_and_play(rdram, ctx, state, 151, 0x0C008220);
    }
}

// State 0x0C008223: input exits, else animation 155, then 0x04008448.
GVDA_FUNC(func_80262770) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t exit = input_exit(rdram, state,
                                     {{0x0010, 0x0C008222}, {0x0004, 0x0100088C}, {0x0400, 0x00020226}, {0x0008, 0x00000050}});
    if (exit != 0) {
        enter_state(rdram, ctx, state, exit);
        return;
    }
    stand_and_play(rdram, ctx, state, 155, 0x04008448);
}

// Stands, plays animation a1 and enters a2 on its last frame; v0 = the last call's.
GVDA_FUNC(func_80262BC4) {
    const uint32_t state = gpr(ctx, reg::a0);
    // Both values are copied before the first call, since the calls below reuse the argument
    // registers.
    const uint32_t animation = gpr(ctx, reg::a1);
    const uint32_t next = gpr(ctx, reg::a2);
    stand(rdram, ctx, state);
    call3(rdram, ctx, callee_slots[fn::func_802509B8], state, animation);
    if (call3(rdram, ctx, callee_slots[fn::func_80250940], state) != 0) {
        enter_state(rdram, ctx, state, next);
    }
}

// State 0x0C000230.
GVDA_FUNC(func_80262D68) {
    const uint32_t state = gpr(ctx, reg::a0);
    exits_or_animate(rdram, ctx, state, 0, 78, 0x0C400201);
}

// State 0x0C000233: the drawn character turned half a turn.
GVDA_FUNC(func_80262E20) {
    const uint32_t state = gpr(ctx, reg::a0);
    if (exits_or_animate(rdram, ctx, state, 0, 190, 0x0C400201)) {
        return;
    }
    // Not reached after an exit, so the turn applies only while this state goes on. It changes the
    // node's angle and leaves the player's facing yaw alone. A full turn is 0x10000, so adding
    // 0x8000 to 0x4000 gives 0xC000, stored as -0x4000.
    const uint32_t body = player::object::load(rdram, state);
    object::node_angle_y::store(rdram, body, static_cast<int16_t>(object::node_angle_y::load(rdram, body) + 0x8000));
}

// State 0x08000239.
GVDA_FUNC(func_80262FEC) {
    const uint32_t state = gpr(ctx, reg::a0);
    // Bits 0x2000 and 0x0010 must go before the exits run, so that the stored input no longer
    // holds them by then.
    clear_input(rdram, state, 0xDFEF);
    exits_or_animate(rdram, ctx, state, 0, 40, 0x0C400201);
}

// State 0x0800023B.
GVDA_FUNC(func_8026305C) {
    const uint32_t state = gpr(ctx, reg::a0);
    clear_input(rdram, state, 0xDFFF);
    // The word at +0x110 of the player's object picks the animation: 18 when nonzero, 17 when
    // zero.
    const uint32_t animation = object_word_110::load(rdram, player::object::load(rdram, state)) != 0 ? 18 : 17;
    exits_or_animate(rdram, ctx, state, 0x03000880, animation, 0x0C008220);
}

// Common pre-check of the stationary states: deep water, a fall-off input and the
// state value test.
GVDA_FUNC(func_80263784) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t code = player::action::load(rdram, state);
    const int32_t water = static_cast<int16_t>(player::field_76::load(rdram, state));
    // The limit lies 100 units under the water value and is strict: with water at 500, a height of
    // 399 passes the test and 400 doesn't. This test comes first, so it wins over input 0x0040.
    if (player::pos_y::load(rdram, state) < static_cast<float>(water - 100)) {
        if (code == 0x00001325) {
            call3(rdram, ctx, callee_slots[fn::func_8024983C], 0);
        }
        // func_802521A0 runs before the state change on each of the three leaving paths; a new
        // path needs the same order. These paths don't write v0 themselves, while the path that
        // stays sets it to 0.
        call3(rdram, ctx, callee_slots[fn::func_802521A0], state);
        call3(rdram, ctx, callee_slots[fn::func_80253488], state);
        return;
    }
    if ((player::input::load(rdram, state) & 0x0040) != 0) {
        call3(rdram, ctx, callee_slots[fn::func_802521A0], state);
        call3(rdram, ctx, callee_slots[fn::func_80253178], state, 0x00020339, 0);
        return;
    }
    // State 0x0002020E stays whatever the display value is. In other states a value of 256 or more
    // stays, and 255 or less goes on to 0x00021311.
    if (code == 0x0002020E || player::display_value::load(rdram, state) >= 256) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    call3(rdram, ctx, callee_slots[fn::func_802521A0], state);
    call3(rdram, ctx, callee_slots[fn::func_80253178], state, 0x00021311, 0);
}
