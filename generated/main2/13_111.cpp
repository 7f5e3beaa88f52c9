// Pelbo's stationary action group.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

// Held as an address because the value is read from game memory at the moment of the test in
// func_80260AAC.
constexpr uint32_t slope_limit = 0x80336974; // f32 of the game image

constexpr uint32_t action_idle = 0x0C400201;
constexpr uint32_t action_0x20226 = 0x00020226;
constexpr uint32_t action_0x80000588 = 0x80000588;

using ground_type = Field<int16_t, 0x00>;
using ground_slope = Field<float, 0x20>;
using pose_byte = Field<uint8_t, 0x05>; // of the record at the player's +0x98
using interaction_bits = Field<uint32_t, 0x134>;


// Keeps the low 16 bits with their sign, so a return of 0xFFFF reads as -1. Callers compare
// against -1 for the start of an animation, and without the cast that test could miss.
int32_t set_animation(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t id) {
    return static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_802509B8), {m, id}));
}
bool animation_ended(uint8_t* rdram, velkor_context* ctx, uint32_t m) {
    return call(rdram, ctx, GVDA_SLOT(func_80250940), {m}) != 0;
}
void ground_step(uint8_t* rdram, velkor_context* ctx, uint32_t m) { call(rdram, ctx, GVDA_SLOT(func_80255A34), {m}); }


// Landing stop: the landing checks with action `check`, else the stop animation.
void landing_stop(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t check, uint32_t animation) {
    // A non-zero answer means the checks have already chosen what comes next, so the stop
    // animation must not be requested on top of it. Otherwise the animation is requested together
    // with the idle action.
    if (call(rdram, ctx, GVDA_SLOT(func_80262C34), {m, check}) != 0) {
        result(ctx, 1);
        return;
    }
    call(rdram, ctx, GVDA_SLOT(func_80262BC4), {m, animation, action_idle});
    result(ctx, 0);
}

} // namespace

// The checks that end holding an object; v0 1 when one set a new action.
GVDA_FUNC(func_80260AAC) {
    const uint32_t m = gpr(ctx, reg::a0);
    // Read once, so the whole chain below judges the same input.
    const uint16_t in = input(rdram, m);
    const uint32_t held = player::held_object::load(rdram, m);
    uint32_t v = 0;
    // The chain runs by priority and the first match wins: input 0x9 takes the 0x8 branch and
    // ignores the stick. Steep ground comes first, a smaller upright part of the normal meaning a
    // steeper slope. There must be a ground record here, because its slope is read straight away.
    if (lwc1(rdram, slope_limit) > ground_slope::load(rdram, player::floor::load(rdram, m))) {
        v = call(rdram, ctx, GVDA_SLOT(func_80255654), {m, 0x010008A1, 0});
    } else if ((object::interaction_sub_flags::load(rdram, held) & 0x40) != 0) {
        // Clears the bit before acting on it, so one request on the held object leads to one
        // action change.
        object::interaction_sub_flags::store(rdram, held, object::interaction_sub_flags::load(rdram, held) & ~0x40u);
        v = set_action(rdram, ctx, m, 0x387);
    } else if ((in & 0x400) != 0) {
        v = call(rdram, ctx, GVDA_SLOT(func_80253178), {m, action_0x20226, 0});
    } else if ((in & 0x2) != 0) {
        v = call(rdram, ctx, GVDA_SLOT(func_802530A0), {m, 0x030008A0, 0});
    } else if ((in & 0x4) != 0) {
        v = set_action(rdram, ctx, m, 0x010008A1);
    } else if ((in & 0x8) != 0) {
        v = set_action(rdram, ctx, m, 0x51);
    } else if ((in & 0x1) != 0) {
        // Turns him at once to the stick's direction, so the action that follows starts out that
        // way.
        player::facing_yaw::store(rdram, m, player::intended_yaw::load(rdram, m));
        v = set_action(rdram, ctx, m, 0x442);
    } else if ((in & 0x2000) != 0) {
        v = set_action(rdram, ctx, m, action_0x80000588);
    } else if ((in & 0x4000) != 0) {
        v = call(rdram, ctx, GVDA_SLOT(func_80253178), {m, 0x0C008221, 0});
    }
    result(ctx, v);
}

// Action 0x0C400202: the four-part idle animation with its sounds.
GVDA_FUNC(func_80261000) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (call(rdram, ctx, GVDA_SLOT(func_802608B0), {m}) != 0) {
        result(ctx, 1);
        return;
    }
    // Strictly above 30 leaves this action, and the sleep step wakes on the same limit.
    if (player::floor_gauge::load(rdram, m) > 30.0f) {
        result(ctx, set_action(rdram, ctx, m, 0x2020D));
        return;
    }
    // State 4 is reached when the fourth animation ends, so the change to the sleep action comes
    // on the following step.
    if (state(rdram, m) == 4) {
        result(ctx, set_action(rdram, ctx, m, 0x0C000203));
        return;
    }
    // Starts at 0 so that the tests against -1 further down cannot match when no case has set an
    // animation.
    int32_t f = 0;
    switch (state(rdram, m)) {
    case 0:
        f = set_animation(rdram, ctx, m, 129);
        break;
    case 1:
        f = set_animation(rdram, ctx, m, 130);
        break;
    case 2:
        f = set_animation(rdram, ctx, m, 131);
        // Written on each pass through states 2 and 3 instead of once on entry.
        pose_byte::store(rdram, player::body_state::load(rdram, m), 2);
        break;
    case 3:
        f = set_animation(rdram, ctx, m, 132);
        pose_byte::store(rdram, player::body_state::load(rdram, m), 2);
        break;
    default:
        break;
    }
    call(rdram, ctx, GVDA_SLOT(func_80260F94), {m, 1, 41, 0x043F8081});
    call(rdram, ctx, GVDA_SLOT(func_80260F94), {m, 1, 49, 0x043F8081});
    // The base sound is shifted by the offset that func_80253A60 stored for the ground, so this
    // sound can differ from one ground to another.
    call(rdram, ctx, GVDA_SLOT(func_80260F94), {m, 3, 15, player::surface_sound_offset::load(rdram, m) + 0x04188081});
    if (animation_ended(rdram, ctx, m)) {
        set_state(rdram, m, state(rdram, m) + 1u);
    }
    // The state is read again after the possible increase, while f still belongs to the animation
    // requested at the top of this step. On the step where the state changes, the two therefore
    // refer to different parts.
    if (state(rdram, m) == 2 && f == -1) {
        play_at_pelbo(rdram, ctx, m, 0x240D8081);
    }
    if (state(rdram, m) == 1 && f == -1) {
        play_at_pelbo(rdram, ctx, m, 0x24378081);
    }
    ground_step(rdram, ctx, m);
    result(ctx, 0);
}

// Action 0x0C000203: the sleep sequence, left for 0x0C000204 on input or ground change.
GVDA_FUNC(func_80261268) {
    const uint32_t m = gpr(ctx, reg::a0);
    // The mask joins 0x8000, 0x2000, 0x400, 0x10 and the four low flags, and any one of them wakes
    // him.
    bool wake = (input(rdram, m) & 0xA41F) != 0 || player::floor_gauge::load(rdram, m) > 30.0f;
    if (!wake) {
        // Probes at half a turn from his facing and a distance of 60, and compares the height in
        // f0 with his own. A drop of 24 lets him sleep on; 25 wakes him. The probe is skipped when
        // input has already woken him.
        call(rdram, ctx, GVDA_SLOT(func_80251F24), {m, 0xFFFF8000, f32_to_bits(60.0f)});
        wake = player::pos_y::load(rdram, m) - get_f32(ctx, 0) > 24.0f;
    }
    if (wake) {
        // Passes the sleep state as the action argument, so the waking action can tell how far the
        // sleep had got.
        result(ctx, set_action(rdram, ctx, m, 0x0C000204, state(rdram, m)));
        return;
    }
    pose_byte::store(rdram, player::body_state::load(rdram, m), 3);
    ground_step(rdram, ctx, m);
    switch (state(rdram, m)) {
    case 0: {
        const int32_t f = set_animation(rdram, ctx, m, 133);
        // The timer is still 0 until the animation first ends, so later repeats of the start do
        // not make this call again.
        if (f == -1 && player::action_timer::load(rdram, m) == 0) {
            call(rdram, ctx, GVDA_SLOT(func_80248C58), {2});
        }
        if (f == 2) {
            play_at_pelbo(rdram, ctx, m, 0x240E8081);
        }
        if (f == 20) {
            play_at_pelbo(rdram, ctx, m, 0x240F8081);
        }
        if (animation_ended(rdram, ctx, m)) {
            const uint16_t timer = static_cast<uint16_t>(player::action_timer::load(rdram, m) + 1);
            player::action_timer::store(rdram, m, timer);
            // The timer counts the steps on which the animation had ended, and the 46th of them
            // moves on to state 1.
            if (timer > 45) {
                set_state(rdram, m, state(rdram, m) + 1u);
            }
        }
        break;
    }
    case 1:
        if (set_animation(rdram, ctx, m, 134) == 18) {
            call(rdram, ctx, GVDA_SLOT(func_80251574), {m, 0x04188081});
        }
        if (animation_ended(rdram, ctx, m)) {
            set_state(rdram, m, state(rdram, m) + 1u);
        }
        break;
    // No further state follows: he stays here until one of the wake tests at the top succeeds.
    case 2:
        set_animation(rdram, ctx, m, 135);
        call(rdram, ctx, GVDA_SLOT(func_80251120), {m, 0x2435FF81, 0x10000});
        break;
    default:
        break;
    }
    result(ctx, 0);
}

// Action 0x0C40020A: an idle animation with sounds at six frames.
GVDA_FUNC(func_802618D8) {
    const uint32_t m = gpr(ctx, reg::a0);
    // Non-zero means these checks have already dealt with the step, so neither the ground step nor
    // the animation runs.
    if (call(rdram, ctx, GVDA_SLOT(func_802608B0), {m}) != 0) {
        result(ctx, 1);
        return;
    }
    ground_step(rdram, ctx, m);
    const int32_t f = set_animation(rdram, ctx, m, 48);
    // Each sound belongs to two frames of the same animation. One value of f can match at most one
    // of the three tests.
    if (f == 25 || f == 35) {
        play_at_pelbo(rdram, ctx, m, 0x241D8081);
    }
    if (f == 50 || f == 58) {
        play_at_pelbo(rdram, ctx, m, 0x241C8081);
    }
    if (f == 71 || f == 80) {
        play_at_pelbo(rdram, ctx, m, 0x241B8081);
    }
    result(ctx, 0);
}

// Action 0x0C00023E.
GVDA_FUNC(func_802622DC) {
    const uint32_t m = gpr(ctx, reg::a0);
    // 0x400 is looked at before the four low flags, so it wins when both are present.
    if ((input(rdram, m) & 0x400) != 0) {
        result(ctx, set_action(rdram, ctx, m, action_0x20226));
        return;
    }
    if ((input(rdram, m) & 0xF) != 0) {
        result(ctx, call(rdram, ctx, GVDA_SLOT(func_80253218), {m}));
        return;
    }
    call(rdram, ctx, GVDA_SLOT(func_8026217C), {m, 143, action_idle});
    // Read after func_8026217C, so it reflects the animation that call has just handled.
    if (animation_playing(rdram, m) == 6) {
        call(rdram, ctx, GVDA_SLOT(func_802514AC), {m, 0x04088081});
    }
    result(ctx, 0);
}

// Landing stops of actions 0x0C000232, 0x0800023A and 0x0800022F.
GVDA_FUNC(func_80262E94) { landing_stop(rdram, ctx, gpr(ctx, reg::a0), 0, 87); }

// Gives the landing checks an action to work with, where the function above passes 0, and uses
// animation 192.
GVDA_FUNC(func_80262EF0) { landing_stop(rdram, ctx, gpr(ctx, reg::a0), 0x03000880, 192); }

GVDA_FUNC(func_80262F50) {
    const uint32_t m = gpr(ctx, reg::a0);
    // Input 0x2 survives only together with 0x4000 while the animation value is at most 5. At 3,
    // input 0x4002 is kept; at 6 it becomes 0x4000. It has to happen before landing_stop, so that
    // the checks there read the reduced input.
    if (!((input(rdram, m) & 0x4000) != 0 && animation_playing(rdram, m) <= 5)) {
        player::input::store(rdram, m, static_cast<uint16_t>(input(rdram, m) & ~2u));
    }
    landing_stop(rdram, ctx, m, 0x01000883, 192);
}

// Action 0x08000235.
GVDA_FUNC(func_802631F0) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint16_t in = input(rdram, m);
    // The object's own bit is tested ahead of the player's input, so it wins whatever is pressed.
    if ((interaction_bits::load(rdram, player::object::load(rdram, m)) & 8) != 0) {
        result(ctx, call(rdram, ctx, GVDA_SLOT(func_80253178), {m, action_idle, 0}));
    } else if ((in & 0x400) != 0) {
        result(ctx, call(rdram, ctx, GVDA_SLOT(func_80253178), {m, action_0x20226, 0}));
    } else if ((in & 0xF) != 0) {
        result(ctx, call(rdram, ctx, GVDA_SLOT(func_80253300), {m}));
    } else if ((in & 0x2000) != 0) {
        result(ctx, set_action(rdram, ctx, m, action_0x80000588));
    } else {
        // With no reason to leave, the animation goes on and 0x08000207 is handed over as the
        // action to follow it.
        call(rdram, ctx, GVDA_SLOT(func_80262BC4), {m, 66, 0x08000207});
        result(ctx, 0);
    }
}

// Action 0x80000A36.
GVDA_FUNC(func_802632E8) {
    const uint32_t m = gpr(ctx, reg::a0);
    if ((input(rdram, m) & 0x400) != 0) {
        result(ctx, set_action(rdram, ctx, m, action_0x20226));
        return;
    }
    if ((input(rdram, m) & 0x4) != 0) {
        result(ctx, set_action(rdram, ctx, m, 0x0100088C));
        return;
    }
    // Counts the steps spent in the action that were not ended by one of the two input tests
    // above.
    const uint16_t timer = static_cast<uint16_t>(player::action_timer::load(rdram, m) + 1);
    player::action_timer::store(rdram, m, timer);
    // An equality test, so the call is made on the fourth counted step and not on the later ones.
    if (timer == 4) {
        call(rdram, ctx, GVDA_SLOT(func_8024C780), {m});
    }
    call(rdram, ctx, GVDA_SLOT(func_80262BC4), {m, 82, action_idle});
    result(ctx, 0);
}

// Action 0x0C000227: looking around with the view mode, and the look-out on ground 47.
GVDA_FUNC(func_802635E8) {
    const uint32_t m = gpr(ctx, reg::a0);
    // Joins 0x400 with the flags for steep ground and for being high above the ground. Any of them
    // ends the looking around even while 0x10 is held.
    const bool k = (input(rdram, m) & 0x40C) != 0;
    if (state(rdram, m) != 0) {
        // Leaving is tested from the second step on. The first step sets the view up, so there is
        // something to undo here: func_80248CE8 answers func_80248C58 with the same 2, and the
        // view request gets -1 in place of 6.
        if ((input(rdram, m) & 0x10) == 0 || k) {
            call(rdram, ctx, GVDA_SLOT(func_80248CE8), {2});
            call(rdram, ctx, GVDA_SLOT(func_80286188), {view_record(rdram, m), 0xFFFFFFFF, 1});
            result(ctx, set_action(rdram, ctx, m, action_idle));
            return;
        }
    } else {
        call(rdram, ctx, GVDA_SLOT(func_80248C58), {2});
        call(rdram, ctx, GVDA_SLOT(func_80286188), {view_record(rdram, m), 6, 16});
        // Marks the set-up as done, so that it is not repeated on each step.
        set_state(rdram, m, 1);
    }
    if (ground_type::load(rdram, player::floor::load(rdram, m)) == 47) {
        const uint32_t file = s16_arg(lh(rdram, global::save_file_number) - 1);
        // Compared as a signed number, so ten or more is needed. The call takes the same arguments
        // as the one that fills the gauge in func_80254F44.
        if (static_cast<int32_t>(call(rdram, ctx, GVDA_SLOT(func_8027A010), {file, 0, 24})) > 9) {
            const uint32_t r = player::area_camera::load(rdram, m);
            const int16_t a = lh(rdram, r + 0x16);
            // Four thirds of the angle, with the division cutting towards zero: 3000 gives 4000.
            const int32_t turn = static_cast<int32_t>(div32(4 * lh(rdram, r + 0x18), 3).lo);
            const int16_t b = static_cast<int16_t>(player::facing_yaw::load(rdram, m) + turn);
            // The sum must lie within 0x1000 of a half turn. Because angles wrap there, both ends
            // of the signed range are accepted: 0x7000 passes and 0x6FFF does not. A facing of
            // 0x7000 with a turn of 4000 gives 0x7FA0, which passes.
            if (a == -6144 && (b < -0x6FFF || b > 0x6FFF)) {
                call(rdram, ctx, GVDA_SLOT(func_8024A9CC), {m, 1});
            }
        }
    }
    ground_step(rdram, ctx, m);
    set_animation(rdram, ctx, m, 194);
    result(ctx, 0);
}

// Dispatcher of the stationary action group.
GVDA_FUNC(func_80263898) {
    const uint32_t m = gpr(ctx, reg::a0);
    // The second check does not run if the first answers non-zero. Its last argument is 0.5 as raw
    // float bits. Both come before the action is read, so a change made by them ends this step
    // with 1.
    if (call(rdram, ctx, GVDA_SLOT(func_80263784), {m}) != 0 ||
        call(rdram, ctx, GVDA_SLOT(func_80255414), {m, 0x3F000000}) != 0) {
        result(ctx, 1);
        return;
    }
    velkor_func_t* step = nullptr;
    // Matches the whole action number, not just its low bits, so a new action of the group needs
    // its full value here.
    switch (player::action::load(rdram, m)) {
    case 0x0002020D: step = GVDA_SLOT(func_80261CEC); break;
    case 0x00020226: step = GVDA_SLOT(func_80262980); break;
    case 0x0080023C: step = GVDA_SLOT(func_8026350C); break;
    case 0x08000206: step = GVDA_SLOT(func_80262080); break;
    case 0x08000207: step = GVDA_SLOT(func_802619D0); break;
    case 0x08000208: step = GVDA_SLOT(func_80261AD0); break;
    case 0x08000225: step = GVDA_SLOT(func_80262490); break;
    case 0x0800022F: step = GVDA_SLOT(func_80262F50); break;
    case 0x08000234: step = GVDA_SLOT(func_802630F8); break;
    case 0x08000235: step = GVDA_SLOT(func_802631F0); break;
    case 0x08000239: step = GVDA_SLOT(func_80262FEC); break;
    case 0x0800023A: step = GVDA_SLOT(func_80262EF0); break;
    case 0x0800023B: step = GVDA_SLOT(func_8026305C); break;
    case 0x0800043F: step = GVDA_SLOT(func_80262398); break;
    case 0x0C000203: step = GVDA_SLOT(func_80261268); break;
    case 0x0C000204: step = GVDA_SLOT(func_802614FC); break;
    case 0x0C000227: step = GVDA_SLOT(func_802635E8); break;
    case 0x0C000230: step = GVDA_SLOT(func_80262D68); break;
    case 0x0C000231: step = GVDA_SLOT(func_80262DC4); break;
    case 0x0C000232: step = GVDA_SLOT(func_80262E94); break;
    case 0x0C000233: step = GVDA_SLOT(func_80262E20); break;
    case 0x0C00023D: step = GVDA_SLOT(func_802621DC); break;
    case 0x0C00023E: step = GVDA_SLOT(func_802622DC); break;
    case 0x0C008220: step = GVDA_SLOT(func_80261DB4); break;
    case 0x0C008221: step = GVDA_SLOT(func_80262530); break;
    case 0x0C008222: step = GVDA_SLOT(func_80262650); break;
    case 0x0C008223: step = GVDA_SLOT(func_80262770); break;
    case 0x0C008224: step = GVDA_SLOT(func_80262890); break;
    case 0x0C400201: step = GVDA_SLOT(func_80260CB4); break;
    case 0x0C400202: step = GVDA_SLOT(func_80261000); break;
    case 0x0C400205: step = GVDA_SLOT(func_80261F70); break;
    case 0x0C400209: step = GVDA_SLOT(func_80261BF8); break;
    case 0x0C40020A: step = GVDA_SLOT(func_802618D8); break;
    case 0x0C40020B: step = GVDA_SLOT(func_8026168C); break;
    case 0x18800238: step = GVDA_SLOT(func_802633B4); break;
    case 0x80000A36: step = GVDA_SLOT(func_802632E8); break;
    default: break; // not an action of the group: a step that returned 0
    }
    const uint32_t r = run_handler(rdram, ctx, step, m);
    // A step that gives 0 has kept its action. If he is then also more than 10 below the surface,
    // frame flag 0x80 is added. The input is loaded afresh because a step may have changed it, as
    // func_80262F50 does.
    if (r == 0 && (input(rdram, m) & 0x200) != 0) {
        player::frame_flags::store(rdram, m, player::frame_flags::load(rdram, m) | 0x80);
    }
    result(ctx, r);
}
