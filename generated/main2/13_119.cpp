// Action group 0x080: dispatcher, routines and seven handlers.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

// Dispatches one action group of the player record m and runs seven of its handlers. func_8026FB04
// makes two calls common to the group, picks a handler by the full action value and returns that
// handler's v0. Handlers share no variables; progress lives in the record's state, timer, speed
// and facing fields in rdram, so each call resumes where the last one stopped. An airborne handler
// sets speed or steers first, then calls air_step and branches on its code k. Handlers move on by
// set_action, whose result several of them hand back as v0.
constexpr uint32_t slow_down_step = 0x80336B44; // f32 of the game image
// Both constants are addresses, not values; func_8026D770 reads the floats through lwc1 when it
// needs them.
constexpr uint32_t fall_rate_step = 0x80336B48; // f32 of the game image

using interaction_bits = Field<uint32_t, 0x134>;
using field_2a = Field<uint8_t, 0x2A>;

// Returns v0 of func_802509B8, which the handlers use as a frame number: they compare it with 4 or
// 0 to time a sound.
uint32_t set_animation(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t id) {
    return call(rdram, ctx, GVDA_SLOT(func_802509B8), {m, id});
}
// The handlers act on codes 0, 1, 2 and 6; a code a handler does not test just falls through to
// its end.
uint32_t air_step(uint8_t* rdram, velkor_context* ctx, uint32_t m) {
    return call(rdram, ctx, GVDA_SLOT(func_80256B24), {m, 0});
}
// Arguments travel as 32-bit words, so the float goes as its bit pattern, not as a converted
// integer: -8.0f is passed as 0xC1000000.
void set_speed(uint8_t* rdram, velkor_context* ctx, uint32_t m, float speed) {
    call(rdram, ctx, GVDA_SLOT(func_80251708), {m, f32_to_bits(speed)});
}

} // namespace

// The landing sound of the group: loud at 28 or more either way with argument 0.
GVDA_FUNC(func_8026A090) {
    const uint32_t m = gpr(ctx, reg::a0);
    const float speed = player::forward_speed::load(rdram, m);
    // A nonzero argument gives the quiet sound at any speed: speed -30 is loud with argument 0 and
    // quiet with argument 1.
    const bool loud = player::action_argument::load(rdram, m) == 0 && (speed <= -28.0f || speed >= 28.0f);
    call(rdram, ctx, GVDA_SLOT(func_80251120), {m, loud ? 0x24308081u : 0x24058081u, 0x20000});
}

// Leaves on input bit 13 for a dive by speed; v0 1 when it did.
GVDA_FUNC(func_8026A400) {
    const uint32_t m = gpr(ctx, reg::a0);
    if ((input(rdram, m) & 0x2000) == 0) {
        result(ctx, 0);
        return;
    }
    // The test is strict and signed: exactly 28, or -40, gives 0x018008AC, though both count as
    // loud in func_8026A090.
    result(ctx, set_action(rdram, ctx, m, player::forward_speed::load(rdram, m) > 28.0f ? 0x0188088Au : 0x018008ACu));
}

// Steering in the air by the stick, then the velocity from the speed and heading.
GVDA_FUNC(func_8026ACD8) {
    const uint32_t m = gpr(ctx, reg::a0);
    if ((input(rdram, m) & 0x0001) != 0) {
        // The cast wraps the difference to one turn of 0x10000, so crossing the sign boundary
        // works: intended -0x7000 less facing 0x7000 is -0xE000, which becomes 0x2000.
        const uint32_t d = static_cast<uint16_t>(player::intended_yaw::load(rdram, m) - player::facing_yaw::load(rdram, m));
        const float f = player::intended_magnitude::load(rdram, m) / 32.0f;
        // At magnitude 32, f is 1, so the speed gains 1 with the stick along the heading, loses 1
        // against it and stays unchanged at a right angle.
        player::forward_speed::store(rdram, m, player::forward_speed::load(rdram, m) + f * cosine(rdram, d));
        // The sideways part of the stick turns the heading, by at most 1024 units at magnitude 32.
        // It uses d from before the turn, and the cast to s16 lets the angle wrap.
        player::facing_yaw::store(
            rdram, m,
            static_cast<int16_t>(trunc_w(f * sine(rdram, d) * 1024.0f + static_cast<float>(player::facing_yaw::load(rdram, m)))));
        // Turns a negative speed into a positive one with the heading reversed, which leaves the
        // velocity below unchanged: -3 at 0x1000 becomes 3 at 0x9000.
        if (player::forward_speed::load(rdram, m) < 0.0f) {
            player::facing_yaw::store(rdram, m, static_cast<int16_t>(player::facing_yaw::load(rdram, m) + 0x8000));
            player::forward_speed::store(rdram, m, -player::forward_speed::load(rdram, m));
        }
        // The loss of 2 outweighs the gain of 1 from magnitude 32, so the speed settles near 32:
        // 33 rises to 34 and drops back to 32. It applies only while input bit 0 is set.
        if (player::forward_speed::load(rdram, m) > 32.0f) {
            player::forward_speed::store(rdram, m, player::forward_speed::load(rdram, m) - 2.0f);
        }
    }
    // Facing is signed; the cast gives the table functions an angle from 0 to 0xFFFF, so -0x4000
    // is passed as 0xC000.
    const uint32_t heading = static_cast<uint16_t>(player::facing_yaw::load(rdram, m));
    player::forward_vel_x::store(rdram, m, player::forward_speed::load(rdram, m) * sine(rdram, heading));
    // The velocity and its forward copy are kept equal on both axes, with or without stick input.
    // vel_y is left alone.
    player::vel_x::store(rdram, m, player::forward_vel_x::load(rdram, m));
    player::forward_vel_z::store(rdram, m, player::forward_speed::load(rdram, m) * cosine(rdram, heading));
    player::vel_z::store(rdram, m, player::forward_vel_z::load(rdram, m));
}

// Action 0x010008A1.
GVDA_FUNC(func_8026BBB4) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t animation = player::action_argument::load(rdram, m) != 0 ? 68 : 67;
    // The order of the tests is their priority: this one beats both input bits, and bit 13 beats
    // bit 15.
    if ((interaction_bits::load(rdram, player::object::load(rdram, m)) & 0x8) != 0) {
        result(ctx, call(rdram, ctx, GVDA_SLOT(func_80253178), {m, 0x0100088C, 0}));
        return;
    }
    // Flag 0x10 of the held object blocks this exit, but bit 15 is still tested in the same call.
    // The held object is read directly, so the action expects one to be held.
    if ((input(rdram, m) & 0x2000) != 0 &&
        (object::interaction_sub_flags::load(rdram, player::held_object::load(rdram, m)) & 0x10) == 0) {
        result(ctx, set_action(rdram, ctx, m, 0x830008AB));
        return;
    }
    if ((input(rdram, m) & 0x8000) != 0) {
        result(ctx, call(rdram, ctx, GVDA_SLOT(func_80253178), {m, 0x008008A9, 0}));
        return;
    }
    call(rdram, ctx, GVDA_SLOT(func_8026B444), {m, 0x475, animation, 1});
    result(ctx, 0);
}

// Action 0x830008AB.
GVDA_FUNC(func_8026C4B8) {
    const uint32_t m = gpr(ctx, reg::a0);
    // An equality, so the call happens at timer value 4 and not on later ones.
    if (next_timer(rdram, m) == 4) {
        call(rdram, ctx, GVDA_SLOT(func_8024C780), {m});
    }
    call(rdram, ctx, GVDA_SLOT(func_80251120), {m, 0x24078081, 0x20000});
    set_animation(rdram, ctx, m, 82);
    call(rdram, ctx, GVDA_SLOT(func_8026AA48), {m});
    const uint32_t k = air_step(rdram, ctx, m);
    if (k == 1) {
        // A result of 0 lets the action be written straight into its field, without going through
        // set_action. Any other result leaves the action as func_8026A598 left it.
        if (call(rdram, ctx, GVDA_SLOT(func_8026A598), {m, 0x00020460}) == 0) {
            player::action::store(rdram, m, 0x80000A36);
        }
    } else if (k == 2) {
        set_speed(rdram, ctx, m, 0.0f);
    } else if (k == 6) {
        call(rdram, ctx, GVDA_SLOT(func_8026A12C), {m});
    }
    result(ctx, 0);
}

// Action 0x010208B0.
GVDA_FUNC(func_8026D3C8) {
    const uint32_t m = gpr(ctx, reg::a0);
    // A nonzero result ends the call before the landing sound and the step.
    if (call(rdram, ctx, GVDA_SLOT(func_8026D33C), {m}) != 0) {
        result(ctx, 1);
        return;
    }
    call(rdram, ctx, GVDA_SLOT(func_8026A090), {m});
    // The fifth argument is passed apart from the other four; 0xC1800000 is the bit pattern of
    // -16.0f.
    call5(rdram, ctx, GVDA_SLOT(func_8026D1B0), {m, 0x00020462, 0x00020460, 2}, 0xC1800000);
    result(ctx, 0);
}

// Action 0x010208B8: thrown back through the air.
GVDA_FUNC(func_8026D770) {
    const uint32_t m = gpr(ctx, reg::a0);
    // State 0 builds up the backward speed; later states let it fade and raise the fall rate.
    if (state(rdram, m) != 0) {
        if (player::forward_speed::load(rdram, m) < -16.0f) {
            player::forward_speed::store(rdram, m, player::forward_speed::load(rdram, m) + lwc1(rdram, slow_down_step));
        }
        // Grows only while falling. The limit is tested before the addition, so the last step may
        // end above 4.
        if (player::vel_y::load(rdram, m) < 0.0f && player::fall_rate::load(rdram, m) < 4.0f) {
            player::fall_rate::store(rdram, m, player::fall_rate::load(rdram, m) + lwc1(rdram, fall_rate_step));
        }
    } else if (player::forward_speed::load(rdram, m) > -60.0f) {
        // From speed 0, ten calls reach -60 and the eleventh sets state 1 without changing the
        // speed, if nothing else alters it.
        player::forward_speed::store(rdram, m, player::forward_speed::load(rdram, m) - 6.0f);
    } else {
        set_state(rdram, m, 1);
    }
    if (next_timer(rdram, m) == 20) {
        call(rdram, ctx, GVDA_SLOT(func_8024C928), {m, f32_to_bits(50.0f)});
    }
    // The branches above write only the speed field; this hands the new value to the routine the
    // other handlers set speed with.
    set_speed(rdram, ctx, m, player::forward_speed::load(rdram, m));
    set_animation(rdram, ctx, m, 2);
    const uint32_t k = air_step(rdram, ctx, m);
    if (k == 1) {
        set_action(rdram, ctx, m, 0x010208B3);
    } else if (k == 2) {
        set_animation(rdram, ctx, m, 45);
        call(rdram, ctx, GVDA_SLOT(func_802552FC), {m, 0});
        // Cancels upward motion only; a falling speed is kept.
        if (player::vel_y::load(rdram, m) > 0.0f) {
            player::vel_y::store(rdram, m, 0.0f);
        }
        // Reverses the motion: -40 becomes 40. In state 1 the slow-down then no longer applies, as
        // 40 is not below -16.
        set_speed(rdram, ctx, m, -player::forward_speed::load(rdram, m));
    }
    result(ctx, 0);
}

// Action 0x000008A7; v0 the frame of animation 204 while it only animates.
GVDA_FUNC(func_8026D988) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (player::held_object::load(rdram, m) != 0) {
        call(rdram, ctx, GVDA_SLOT(func_8024C6C0), {m});
    }
    // The timer is tested before the input, so bit 1 counts only while the timer is 2 or less.
    if (next_timer(rdram, m) > 2) {
        field_2a::store(rdram, m, 5);
        if (player::vel_y::load(rdram, m) > 0.0f) {
            player::vel_y::store(rdram, m, 0.0f);
        }
        // Speed 50 is kept and leads to 0x010208B0; 20 is replaced by -8 and leads to 0x010208B6;
        // 5 or a negative speed is kept and also leads to 0x010208B6.
        if (player::forward_speed::load(rdram, m) >= 38.0f) {
            player::frame_flags::store(rdram, m, player::frame_flags::load(rdram, m) | 0x2);
            result(ctx, set_action(rdram, ctx, m, 0x010208B0));
            return;
        }
        if (player::forward_speed::load(rdram, m) > 8.0f) {
            call(rdram, ctx, GVDA_SLOT(func_80251708), {m, 0xC1000000});
        }
        result(ctx, set_action(rdram, ctx, m, 0x010208B6));
        return;
    }
    if ((input(rdram, m) & 0x0002) != 0) {
        player::vel_y::store(rdram, m, 52.0f);
        // Adding 0x8000 turns the player half a circle; the cast wraps, so 0x1000 becomes -0x7000.
        player::facing_yaw::store(rdram, m, static_cast<int16_t>(player::facing_yaw::load(rdram, m) + 0x8000));
        result(ctx, set_action(rdram, ctx, m, 0x03000886));
        return;
    }
    result(ctx, set_animation(rdram, ctx, m, 204));
}

// Action 0x010008AD.
GVDA_FUNC(func_8026DCF4) {
    const uint32_t m = gpr(ctx, reg::a0);
    // State 0 lasts for the first call only, so the upward speed of 30 is given once and not
    // renewed on each call.
    if (state(rdram, m) == 0) {
        player::vel_y::store(rdram, m, 30.0f);
        set_state(rdram, m, 1);
    }
    call(rdram, ctx, GVDA_SLOT(func_8025163C), {m, 0x04008081, 0});
    call(rdram, ctx, GVDA_SLOT(func_8026AA48), {m});
    const uint32_t k = air_step(rdram, ctx, m);
    if (k == 1) {
        // 0x0C000232 has no case in the dispatcher, so this leaves the group.
        set_action(rdram, ctx, m, 0x0C000232);
        call(rdram, ctx, GVDA_SLOT(func_802514AC), {m, 0x04088081});
    } else if (k == 2) {
        set_speed(rdram, ctx, m, 0.0f);
    } else if (k == 6) {
        call(rdram, ctx, GVDA_SLOT(func_8026A12C), {m});
    } else if (k == 0) {
        if (state(rdram, m) == 1) {
            if (set_animation(rdram, ctx, m, 112) == 4) {
                play_at_pelbo(rdram, ctx, m, 0x04378081);
            }
        } else {
            set_animation(rdram, ctx, m, 86);
        }
    }
    // Runs after every step code. State 2 swaps animation 112 for 86 from the next call on, and
    // with it ends the chance of the sound above.
    if (state(rdram, m) == 1 && object::animation_frame::load(rdram, player::object::load(rdram, m)) == 2) {
        set_state(rdram, m, 2);
    }
    result(ctx, 0);
}

// Action 0x030008AF.
GVDA_FUNC(func_8026F840) {
    const uint32_t m = gpr(ctx, reg::a0);
    // Both input exits come before the step, so they also skip the frame flag set at the end.
    if ((input(rdram, m) & 0x2000) != 0) {
        result(ctx, set_action(rdram, ctx, m, 0x0188088A));
        return;
    }
    if ((input(rdram, m) & 0x8000) != 0) {
        result(ctx, set_action(rdram, ctx, m, 0x008008A9));
        return;
    }
    call(rdram, ctx, GVDA_SLOT(func_8025163C), {m, 0x04008081, 0x24048081});
    call(rdram, ctx, GVDA_SLOT(func_8026AA48), {m});
    const uint32_t k = air_step(rdram, ctx, m);
    if (k == 1) {
        // The old state tells the first landing from the second: 0 bounces up at 42, anything else
        // ends in 0x0C000232.
        const uint16_t old = state(rdram, m);
        set_state(rdram, m, old + 1u);
        if (old != 0) {
            set_action(rdram, ctx, m, 0x0C000232);
        } else {
            player::vel_y::store(rdram, m, 42.0f);
        }
        call(rdram, ctx, GVDA_SLOT(func_802514AC), {m, 0x04088081});
    } else if (k == 2) {
        call(rdram, ctx, GVDA_SLOT(func_802552FC), {m, 1});
    }
    // Animation 111 covers the first flight and the rise after the bounce, 86 the fall after it.
    // vel_y is read after the step, so the bouncing call itself still plays 111.
    if (state(rdram, m) == 0 || player::vel_y::load(rdram, m) > 0.0f) {
        if (set_animation(rdram, ctx, m, 111) == 0) {
            play_at_pelbo(rdram, ctx, m, 0x04378081);
        }
    } else {
        set_animation(rdram, ctx, m, 86);
    }
    player::frame_flags::store(rdram, m, player::frame_flags::load(rdram, m) | 0x8);
    result(ctx, 0);
}

// Dispatcher of action group 0x080.
GVDA_FUNC(func_8026FB04) {
    const uint32_t m = gpr(ctx, reg::a0);
    // A nonzero result means no handler runs in this call.
    if (call(rdram, ctx, GVDA_SLOT(func_8026FA18), {m}) != 0) {
        result(ctx, 1);
        return;
    }
    call(rdram, ctx, GVDA_SLOT(func_80269FC0), {m});
    velkor_func_t* handler = nullptr;
    // The action is read after both calls above, so a change they make to it is honoured. Values
    // are matched whole: an action this group should handle needs its own case here.
    switch (player::action::load(rdram, m)) {
    case 0x000004A8: handler = GVDA_SLOT(func_8026F158); break;
    case 0x000008A7: handler = GVDA_SLOT(func_8026D988); break;
    case 0x000008AE: handler = GVDA_SLOT(func_8026CF28); break;
    case 0x008008A9: handler = GVDA_SLOT(func_8026C9FC); break;
    case 0x0081089B: handler = GVDA_SLOT(func_8026BF40); break;
    case 0x00880898: handler = GVDA_SLOT(func_8026E968); break;
    case 0x01000882: handler = GVDA_SLOT(func_8026B814); break;
    case 0x01000883: handler = GVDA_SLOT(func_8026B90C); break;
    case 0x01000887: handler = GVDA_SLOT(func_8026BCC0); break;
    case 0x01000889: handler = GVDA_SLOT(func_8026C5D0); break;
    case 0x0100088C: handler = GVDA_SLOT(func_8026B9AC); break;
    case 0x010008A1: handler = GVDA_SLOT(func_8026BBB4); break;
    case 0x010008A2: handler = GVDA_SLOT(func_8026E088); break;
    case 0x010008A3: handler = GVDA_SLOT(func_8026C738); break;
    case 0x010008A6: handler = GVDA_SLOT(func_8026DB54); break;
    case 0x010008AD: handler = GVDA_SLOT(func_8026DCF4); break;
    case 0x010208B0: handler = GVDA_SLOT(func_8026D3C8); break;
    case 0x010208B1: handler = GVDA_SLOT(func_8026D43C); break;
    case 0x010208B2: handler = GVDA_SLOT(func_8026D508); break;
    case 0x010208B3: handler = GVDA_SLOT(func_8026D4B0); break;
    case 0x010208B4: handler = GVDA_SLOT(func_8026CD0C); break;
    case 0x010208B5: handler = GVDA_SLOT(func_8026CE50); break;
    case 0x010208B6: handler = GVDA_SLOT(func_8026D6FC); break;
    case 0x010208B7: handler = GVDA_SLOT(func_8026E2B4); break;
    case 0x010208B8: handler = GVDA_SLOT(func_8026D770); break;
    case 0x010208BD: handler = GVDA_SLOT(func_8026D608); break;
    case 0x010208BE: handler = GVDA_SLOT(func_8026D560); break;
    case 0x018008AA: handler = GVDA_SLOT(func_8026E59C); break;
    case 0x018008AC: handler = GVDA_SLOT(func_8026E810); break;
    case 0x0188088A: handler = GVDA_SLOT(func_8026C1E0); break;
    // Shares func_8026BF40 with 0x0081089B.
    case 0x0281089A: handler = GVDA_SLOT(func_8026BF40); break;
    case 0x03000880: handler = GVDA_SLOT(func_8026B6A0); break;
    case 0x03000881: handler = GVDA_SLOT(func_8026B740); break;
    case 0x03000885: handler = GVDA_SLOT(func_8026C880); break;
    case 0x03000886: handler = GVDA_SLOT(func_8026BDCC); break;
    case 0x03000888: handler = GVDA_SLOT(func_8026BE78); break;
    case 0x0300088D: handler = GVDA_SLOT(func_8026F614); break;
    case 0x0300088E: handler = GVDA_SLOT(func_8026DE98); break;
    case 0x03000894: handler = GVDA_SLOT(func_8026F2EC); break;
    case 0x030008A0: handler = GVDA_SLOT(func_8026BAB8); break;
    case 0x030008AF: handler = GVDA_SLOT(func_8026F840); break;
    case 0x1008089C: handler = GVDA_SLOT(func_8026F660); break;
    case 0x108008A4: handler = GVDA_SLOT(func_8026C034); break;
    case 0x10880899: handler = GVDA_SLOT(func_8026EC00); break;
    case 0x830008AB: handler = GVDA_SLOT(func_8026C4B8); break;
    default: break; // not an action of the group: a handler result of 0
    }
    // handler is still null here for an unlisted action; run_handler is relied on to accept that.
    const uint32_t v = run_handler(rdram, ctx, handler, m);
    result(ctx, v);
}
