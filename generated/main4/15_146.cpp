// Behaviour of an object with free, held and released states.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

// Drives one object through its hold states: func_802BBC0C runs once a frame and chooses by
// secondary_state between free behaviour, held behaviour and release. When free, func_802BB798
// runs an action routine from a table, and such routines keep their inner stage in sub_state and
// leave by setting another action. When held, held_state and held_timer carry a small conversation
// sequence from frame to frame. The helpers look up the current object anew on each use.
constexpr uint32_t idle_repeats = 0xF4;     // s16
constexpr uint32_t idle_limit = 0xF6;       // s16
constexpr uint32_t shown_state = 0xF0;      // s32
constexpr uint32_t held_state = 0x1AC;      // s16
constexpr uint32_t held_timer = 0x1AE;      // s16
constexpr uint32_t held_flags = 0x1B2;      // s16
constexpr uint32_t free_actions = 0x803307A0;
constexpr uint32_t frame_sounds = 0x80330738;
constexpr uint32_t talk_result = global::choice_answer;
constexpr uint32_t height_limit = 0x80337C08; // f32 of the game image
constexpr uint32_t action_label = 0x80337878;
constexpr uint32_t hold_label = 0x80337884;

int32_t sub_action(uint8_t* rdram) { return object::sub_state::load(rdram, active(rdram)); }
void set_sub_action(uint8_t* rdram, int32_t value) { object::sub_state::store(rdram, active(rdram), value); }

int16_t half(uint8_t* rdram, uint32_t offset) { return lh(rdram, active(rdram) + offset); }
void set_half(uint8_t* rdram, uint32_t offset, int32_t value) {
    // Only the low 16 bits are stored, and half() reads them back with their sign, so -1 survives
    // the round trip.
    sh(rdram, active(rdram) + offset, static_cast<uint16_t>(value));
}

} // namespace

// v0 = 1 for parameter 1 while the player's state allows a talk.
GVDA_FUNC(func_802BA868) {
    uint32_t result = 0;
    if (object::parameter::load(rdram, active(rdram)) == 1 &&
        CALL_A0(func_8024C8FC, lw(rdram, global::player_state_pointer)) != 0) {
        result = 1;
    }
    set_gpr(ctx, reg::v0, result);
}

// The idle cycle: a random idle animation, repeated a random number of times.
GVDA_FUNC(func_802BA958) {
    object::forward_speed::store(rdram, active(rdram), 0.0f);
    // Sub-action 0 means that nothing is chosen yet. The choice is made and its animation started
    // in the same call.
    if (sub_action(rdram) == 0) {
        // Truncation turns a random value of 0.6 into 3.4 and so sub-action 3; values from 0 to
        // just under 1 give 1 to 4.
        set_sub_action(rdram, trunc_w(random_unit(rdram, ctx) * 4.0f + 1.0f));
        set_half(rdram, idle_repeats, 0);
        // The same draw range shifted by one: 0.6 gives 4.4 and a limit of 4, with 2 to 5 possible
        // for values under 1.
        set_half(rdram, idle_limit, trunc_w(random_unit(rdram, ctx) * 4.0f + 2.0f));
    }
    switch (sub_action(rdram)) {
    case 1:
        CALL_A0(func_8029F4B4, 9);
        if (CALL_V0(func_8029FF04) != 0) {
            set_sub_action(rdram, 0);
        }
        break;
    case 2:
    case 3: {
        const bool twice = sub_action(rdram) == 2;
        CALL_A0(func_8029F4B4, twice ? 4 : 5);
        if (CALL_V0(func_8029FF04) != 0) {
            set_half(rdram, idle_repeats, half(rdram, idle_repeats) + 1);
            // Animation 4 runs for twice the limit and animation 5 for the limit itself, so a
            // limit of 4 means 8 or 4 plays. Returning to sub-action 0 makes the next call draw
            // again.
            if (half(rdram, idle_repeats) >= (twice ? 2 : 1) * half(rdram, idle_limit)) {
                set_sub_action(rdram, 0);
            }
        }
        break;
    }
    case 4:
        CALL_A0(func_8029F4B4, 10);
        if (CALL_V0(func_8029FF04) != 0) {
            set_sub_action(rdram, 0);
        }
        break;
    default:
        break;
    }
}

// Action routine: walks home; action 0 once above the height limit.
GVDA_FUNC(func_802BAE40) {
    CALL_A0(func_8029F4B4, 0);
    // The angle is fetched on every call, so the heading is corrected as the object moves.
    const uint32_t angle = CALL_V0(func_802A2748);
    object::heading::store(rdram, active(rdram), static_cast<int32_t>(angle));
    object::forward_speed::store(rdram, active(rdram), 10.0f);
    if (lwc1(rdram, height_limit) < object::pos_y::load(rdram, active(rdram))) {
        set_action(rdram, 0);
    }
}

// Action routine: idles; back home and action 0 when far from everything.
GVDA_FUNC(func_802BAEC4) {
    GVDA_CALL(func_802BA958);
    if (CALL_V0(func_802A3F48) != 0) {
        GVDA_CALL(func_802A188C);
        set_action(rdram, 0);
    }
}

// Action routine: a jump, then the landing animation and action 1.
GVDA_FUNC(func_802BB288) {
    // Applies to the flight; the landing branch sets the speed back to 0 in the same call.
    object::forward_speed::store(rdram, active(rdram), 10.0f);
    GVDA_CALL(func_802A05B4);
    if (sub_action(rdram) != 0) {
        object::forward_speed::store(rdram, active(rdram), 0.0f);
        CALL_A0(func_8029F4B4, 7);
        GVDA_CALL(func_802A05D4);
        if (CALL_V0(func_8029FF04) != 0) {
            set_action(rdram, 1);
        }
    } else if (object::state_timer::load(rdram, active(rdram)) == 0) {
        const float r = random_unit(rdram, ctx);
        // The launch value lies between 45.0 and 55.0; a random 0.5 gives 50.0.
        set_f32(ctx, 12, r * 10.0f + 45.0f);
        set_gpr(ctx, reg::a1, 8);
        GVDA_CALL(func_802A0198);
    } else if (object::move_status::load(rdram, active(rdram)) & 0x53u) {
        set_sub_action(rdram, sub_action(rdram) + 1);
        // Stops the vertical motion at contact, before the landing animation starts in the next
        // call.
        object::vel_y::store(rdram, active(rdram), 0.0f);
    }
}

// The free state: the action routine of the table, the move, and the frame sounds on the ground.
GVDA_FUNC(func_802BB798) {
    GVDA_CALL(func_802A2320);
    CALL_A0(func_802A3E30, free_actions);
    // Read after the action routine has run, so an action set there already decides the value
    // passed to the move.
    const int32_t current = action(rdram);
    CALL_A0(func_802A2348, static_cast<uint32_t>(current == 4 || current == 7 ? -88 : -20));
    GVDA_CALL(func_802BA7E0);
    if ((object::move_status::load(rdram, active(rdram)) & 0x78u) == 0) {
        CALL_A0(func_802CA040, frame_sounds);
    }
}

// Held logic for the parameters other than 1: a talk started from the held object.
GVDA_FUNC(func_802BB888) {
    uint32_t o = active(rdram);
    // A drop of 100.0 or more below the home height ends the sequence from whatever state it is
    // in, clearing the timer and setting action 5.
    if (!(object::pos_y::load(rdram, o) - object::home_y::load(rdram, o) > -100.0f)) {
        set_half(rdram, held_state, 0);
        object::state_timer::store(rdram, active(rdram), 0);
        set_action(rdram, 5);
        return;
    }
    switch (half(rdram, held_state)) {
    case 0:
        // The conversation opens only when the call returns 2; until then the request is made
        // again each frame.
        if (CALL_A0(func_80257640, 2) == 2) {
            CALL_A0(func_802D8D48, 79);
            set_half(rdram, held_state, 1);
        }
        break;
    case 1:
        // Zero means no answer yet. Answer 1 leads to state 2, which has no case here and so stays
        // put until the height test resets it; other answers start the pause of state 6.
        if (lw(rdram, talk_result) != 0) {
            CALL_A0(func_80257640, 0);
            if (lw(rdram, talk_result) == 1) {
                o = active(rdram);
                object::interaction_sub_flags::store(rdram, o, object::interaction_sub_flags::load(rdram, o) | 0x40);
                set_half(rdram, held_state, 2);
            } else {
                set_half(rdram, held_state, 6);
                set_half(rdram, held_timer, 60);
            }
        }
        break;
    case 6: {
        const int16_t before = half(rdram, held_timer);
        set_half(rdram, held_timer, before - 1);
        // The value before the decrement is tested, so a timer of 60 is counted through 0 and
        // found negative on the 62nd call. Only then can the conversation be offered again.
        if (before < 0) {
            set_half(rdram, held_state, 0);
        }
        break;
    }
    default:
        break;
    }
}

// Per-frame routine by the hold state: free, held at the primary object, or released.
GVDA_FUNC(func_802BBC0C) {
    switch (object::secondary_state::load(rdram, active(rdram))) {
    case 0:
        // Clears what a pause in the held state may have left in the timer.
        set_half(rdram, held_timer, 0);
        GVDA_CALL(func_802BB798);
        break;
    case 1:
        set_gpr(ctx, reg::a0, 12);
        set_gpr(ctx, reg::a1, 0);
        GVDA_CALL(func_802A01D8);
        set_gpr(ctx, reg::a0, active(rdram));
        set_gpr(ctx, reg::a1, lw(rdram, global::reference_object));
        GVDA_CALL(func_8029F120);
        if (object::parameter::load(rdram, active(rdram)) == 1) {
            GVDA_CALL(func_802BBA3C);
        } else {
            GVDA_CALL(func_802BB888);
        }
        break;
    case 2:
    case 3:
        GVDA_CALL(func_802A0474);
        break;
    default:
        break;
    }
    // Bit 0 of the flags selects 2 or 0, and it is taken after the state routine so that changes
    // made there show in the same frame.
    sw(rdram, active(rdram) + shown_state, (half(rdram, held_flags) & 1) ? 2 : 0);
    // Cleared last, so the routines above can still read the interaction bits of this frame.
    object::interaction::store(rdram, active(rdram), 0);
    set_gpr(ctx, reg::a0, action_label);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(action(rdram)));
    GVDA_CALL(func_802CA568);
    set_gpr(ctx, reg::a0, hold_label);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(object::secondary_state::load(rdram, active(rdram))));
    GVDA_CALL(func_802CA568);
}
