// Action routines at 0x802B473C-0x802B5FEC: choosers, a fall reset and action bodies of
// one object kind.
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

// These constants are addresses in rdram, not distances. lwc1 reads the float behind them at each
// use, so comparing against the constant itself would be meaningless.
constexpr uint32_t near_distance = 0x80337AC0; // f32
constexpr uint32_t far_limit = 0x80337AC4;     // f32

using flags_f4 = Field<uint32_t, 0xF4>;
using counter = Field<int32_t, 0xF8>;
using reach = Field<float, 0xFC>;
using toggle = Field<int16_t, 0x106>;
using step_flag = Field<int16_t, 0x110>;
using hits = Field<int32_t, 0x184>;

// Each helper below goes through this one, so the current object is looked up afresh on every
// access. Code that keeps the address in a local relies on it staying the same until its last use.
uint32_t o_(uint8_t* rdram) { return current(rdram); }
int32_t sub_step(uint8_t* rdram) { return object::sub_state::load(rdram, o_(rdram)); }
void set_sub_step(uint8_t* rdram, int32_t v) { object::sub_state::store(rdram, o_(rdram), v); }
void next_sub_step(uint8_t* rdram) { set_sub_step(rdram, sub_step(rdram) + 1); }
void set_action(uint8_t* rdram, int32_t v) { object::state::store(rdram, o_(rdram), v); }
int32_t count(uint8_t* rdram) { return counter::load(rdram, o_(rdram)); }
void set_count(uint8_t* rdram, int32_t v) { counter::store(rdram, o_(rdram), v); }
int32_t variant(uint8_t* rdram) { return object::parameter::load(rdram, o_(rdram)); }
// Tests one bit of the word at 0xF4. func_802B55CC clears it on landing, and the chooser tests bit
// 2 of the same word, so writes have to keep the other bits.
bool lifted(uint8_t* rdram) { return (flags_f4::load(rdram, o_(rdram)) & 0x10000) != 0; }
void stop(uint8_t* rdram) { object::forward_speed::store(rdram, o_(rdram), 0.0f); }
int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, o_(rdram)); }

// func_8029F4B4(animation), then v0 of func_8029FF04.
uint32_t animate_until_end(uint8_t* rdram, velkor_context* ctx, uint32_t animation) {
    // The animation is selected before func_8029FF04 is asked about it. Its answer is read from v0
    // at once, because a further call could overwrite that register.
    call(rdram, ctx, GVDA_SLOT(func_8029F4B4), {animation});
    GVDA_CALL(func_8029FF04);
    return gpr(ctx, reg::v0);
}

} // namespace

// Chooses the next action from a random number and the distances; every second call only
// forces action 14.
GVDA_FUNC(func_802B473C) {
    // Drawn before the flag test, so a call that only forces action 14 also takes a number. Moving
    // it below the test would change how many draws are made.
    const float r = random_unit(rdram, ctx);
    const uint32_t o = o_(rdram);
    if (step_flag::load(rdram, o) != 0) {
        step_flag::store(rdram, o, 0);
        set_action(rdram, 14);
        return;
    }
    // With bit 2 clear the choice is 14, yet the flag is still raised at the end, so the following
    // call forces 14 as well.
    if ((flags_f4::load(rdram, o) & 2) == 0) {
        set_action(rdram, 14);
    } else if (lwc1(rdram, near_distance) > object::reference_distance::load(rdram, o)) {
        // A draw of 0.3 gives 16; 0.5 or more gives 9.
        set_action(rdram, static_cast<double>(r) < 0.5 ? 16 : 9);
    } else {
        // Action 7 is stored first as the default, and 13 replaces it only if reach lies strictly
        // between 500 and the far limit and the draw is below 0.5. A reach of exactly 500 keeps 7.
        set_action(rdram, 7);
        const float d = reach::load(rdram, o);
        if (d > 500.0f && d < lwc1(rdram, far_limit) && static_cast<double>(r) < 0.5) {
            set_action(rdram, 13);
        }
    }
    step_flag::store(rdram, o, static_cast<int16_t>(step_flag::load(rdram, o) + 1));
}

// Runs one of two routines by the toggle, then forces action 14 on the next call.
GVDA_FUNC(func_802B4A3C) {
    // This is the field the chooser uses for its own alternation. Here 0 runs a routine and 1 sets
    // action 14 one call later; other values do nothing.
    switch (step_flag::load(rdram, o_(rdram))) {
    case 0:
        if (toggle::load(rdram, o_(rdram)) != 0) {
            GVDA_CALL(func_802B4A1C);
        } else {
            GVDA_CALL(func_802B48D4);
        }
        step_flag::store(rdram, o_(rdram), 1);
        break;
    case 1:
        step_flag::store(rdram, o_(rdram), 0);
        set_action(rdram, 14);
        break;
    default:
        break;
    }
}

// Falling more than 300 below home: placed 2000 above it at x = z = 0, at rest.
GVDA_FUNC(func_802B4AF4) {
    const uint32_t o = o_(rdram);
    // Both tests are strict. With home_y 1000, a falling object at 699 is moved to 3000, while one
    // at exactly 700 is left alone.
    if (object::vel_y::load(rdram, o) < 0.0f && object::pos_y::load(rdram, o) < object::home_y::load(rdram, o) - 300.0f) {
        object::pos_z::store(rdram, o, 0.0f);
        // Copies the zero just written to pos_z, so the two stores must stay in this order.
        object::pos_x::store(rdram, o, object::pos_z::load(rdram, o));
        object::pos_y::store(rdram, o, object::home_y::load(rdram, o) + 2000.0f);
        object::vel_y::store(rdram, o, 0.0f);
        object::forward_speed::store(rdram, o, 0.0f);
    }
}

// A jump: take-off, flight until landing, then the landing animation.
GVDA_FUNC(func_802B55CC) {
    switch (sub_step(rdram)) {
    case 0:
        GVDA_CALL(func_802B53F4);
        if (gpr(ctx, reg::v0) != 0) {
            // The condition groups as (variant 2 and lifted), giving 70; everything else gets 80,
            // including a lifted object of another variant.
            object::vel_y::store(rdram, o_(rdram), variant(rdram) == 2 && lifted(rdram) ? 70.0f : 80.0f);
            set_count(rdram, 0);
            GVDA_CALL(func_802B5554);
            next_sub_step(rdram);
        }
        break;
    case 1:
        // The fall reset runs before the landing test of the same call, and only for variant 2
        // while the bit at 0x10000 is still set.
        if (variant(rdram) == 2 && lifted(rdram)) {
            GVDA_CALL(func_802B4AF4);
        }
        GVDA_CALL(func_802B5444);
        if (gpr(ctx, reg::v0) != 0) {
            // Clearing the bit on landing means the next jump of variant 2 starts at 80 and skips
            // the fall reset, unless the bit is set again.
            flags_f4::store(rdram, o_(rdram), flags_f4::load(rdram, o_(rdram)) & ~0x10000u);
            stop(rdram);
            next_sub_step(rdram);
            GVDA_CALL(func_802B4184);
            if (variant(rdram) == 1) {
                set_action(rdram, 19);
            }
        }
        break;
    default:
        GVDA_CALL(func_8029FF04);
        if (gpr(ctx, reg::v0) != 0) {
            set_action(rdram, 0);
        }
        break;
    }
}

// Two animations in turn, then action 11.
GVDA_FUNC(func_802B58BC) {
    stop(rdram);
    // A count left over from an earlier action would pass the test for more than 0 below and cut
    // animation 23 short.
    if (timer(rdram) == 0) {
        set_count(rdram, 0);
    }
    switch (sub_step(rdram)) {
    case 0:
        if (animate_until_end(rdram, ctx, 23) != 0) {
            set_count(rdram, count(rdram) + 1);
        }
        if (count(rdram) > 0) {
            next_sub_step(rdram);
        }
        break;
    case 1:
        if (animate_until_end(rdram, ctx, 24) != 0) {
            set_action(rdram, 11);
        }
        break;
    default:
        break;
    }
}

// A charge towards the target angle, a stop with two spawns and a rest of 10 or 30 cycles.
GVDA_FUNC(func_802B5C40) {
    if (timer(rdram) == 0) {
        stop(rdram);
    }
    switch (sub_step(rdram)) {
    case 0:
        set_count(rdram, 0);
        if (call(rdram, ctx, GVDA_SLOT(func_802A5288), {18}) != 0) {
            set_sub_step(rdram, 1);
        }
        break;
    case 1:
        // The speed is written again on every call of the charge, so a change made elsewhere lasts
        // until the next call at most.
        object::forward_speed::store(rdram, o_(rdram), 50.0f);
        if (call(rdram, ctx, GVDA_SLOT(func_802A5288), {19}) != 0) {
            set_count(rdram, count(rdram) + 1);
            // The count rises each time func_802A5288 answers nonzero. Counts 2 to 5 end the
            // charge only through the angle test; count 6 ends it regardless of the angle.
            // Sub-step 3, the stop, comes before sub-step 2, the rest.
            if (count(rdram) > 5) {
                set_sub_step(rdram, 3);
            }
            if (count(rdram) > 1) {
                const uint32_t o = o_(rdram);
                const int32_t difference = static_cast<int32_t>(call(
                    rdram, ctx, GVDA_SLOT(func_802A11A8),
                    {static_cast<uint32_t>(object::reference_angle::load(rdram, o)), static_cast<uint32_t>(object::heading::load(rdram, o))}));
                // With 65536 units to a full turn, 8192 is 45 degrees.
                if (difference > 8192) {
                    set_sub_step(rdram, 3);
                }
            }
        }
        // Turns after the angle test, so the test sees the heading from before this call's turn.
        call(rdram, ctx, GVDA_SLOT(func_8029E5EC), {static_cast<uint32_t>(object::reference_angle::load(rdram, o_(rdram))), 512});
        break;
    case 2:
        stop(rdram);
        if (animate_until_end(rdram, ctx, 20) != 0) {
            // The count enters at 0 from sub-step 3 and is tested before it is raised. For variant
            // 2, action 0 is stored at the animation end that finds the count at 11.
            const int32_t limit = variant(rdram) == 2 ? 10 : 30;
            if (limit < count(rdram)) {
                set_action(rdram, 0);
            }
            set_count(rdram, count(rdram) + 1);
        }
        GVDA_CALL(func_8029FEA4);
        break;
    case 3: {
        set_count(rdram, 0);
        call(rdram, ctx, GVDA_SLOT(func_8029F4B4), {21});
        // The pair, at 100 and -100, is spawned on every call spent in this sub-step, until
        // func_8029E3E8 answers nonzero. Arguments past the first four go through stack slots,
        // filled before the call.
        for (int32_t x : {100, -100}) {
            StackFrame frame(ctx, 0x20);
            sw(rdram, frame.outgoing_arg(0), f32_to_bits(3.0f));
            sw(rdram, frame.outgoing_arg(1), o_(rdram));
            sw(rdram, frame.outgoing_arg(2), 150);
            sw(rdram, frame.outgoing_arg(3), 0x13002528);
            call(rdram, ctx, GVDA_SLOT(func_8029EFFC), {0, static_cast<uint32_t>(x), static_cast<uint32_t>(-50), 0});
        }
        // Passes the address of forward_speed rather than its value, so the callee can change the
        // field in place.
        if (call(rdram, ctx, GVDA_SLOT(func_8029E3E8), {object::forward_speed::at(o_(rdram)), 0, f32_to_bits(-1.0f)}) != 0) {
            set_sub_step(rdram, 2);
        }
        GVDA_CALL(func_8029FEA4);
        break;
    }
    default:
        break;
    }
    // Tested after the switch in every sub-step, so action 10 overrides an action 0 stored in the
    // same call.
    if ((object::move_status::load(rdram, o_(rdram)) & 0x400) != 0) {
        set_action(rdram, 10);
    }
}

// Flags an object of script 0x130037EC closer than 800; v0 1 when one was flagged.
GVDA_FUNC(func_802B5F6C) {
    StackFrame frame(ctx, 0x20);
    const uint32_t distance_at = frame.slot(0x1C);
    const uint32_t found = call(rdram, ctx, GVDA_SLOT(func_8029F9EC), {0x130037EC, distance_at});
    uint32_t result = 0;
    // The distance slot is read only after an object was found, so the order of the two tests
    // matters.
    if (found != 0 && lwc1(rdram, distance_at) < 800.0f) {
        object::interaction::store(rdram, found, object::interaction::load(rdram, found) | 0x200000);
        result = 1;
    }
    set_gpr(ctx, reg::v0, result);
}

// Walks until it touches ground, then an animation; a flagged object costs a hit.
GVDA_FUNC(func_802B5FEC) {
    if (timer(rdram) < 2) {
        set_count(rdram, 0);
    }
    if (sub_step(rdram) == 0) {
        call(rdram, ctx, GVDA_SLOT(func_8029F4B4), {2});
        call(rdram, ctx, GVDA_SLOT(func_802B41FC), {counter::at(o_(rdram))});
        if ((object::move_status::load(rdram, o_(rdram)) & 2) != 0) {
            stop(rdram);
            next_sub_step(rdram);
        }
    } else if (call(rdram, ctx, GVDA_SLOT(func_802A5288), {0}) != 0) {
        set_action(rdram, 0);
    }
    // Runs in both sub-steps and last, so its action replaces an action 0 chosen above. Each call
    // that flags an object takes one hit: 1 becomes 0 and gives action 4, while 3 becomes 2 and
    // gives 12.
    GVDA_CALL(func_802B5F6C);
    if (gpr(ctx, reg::v0) == 1) {
        const uint32_t o = o_(rdram);
        hits::store(rdram, o, hits::load(rdram, o) - 1);
        set_action(rdram, hits::load(rdram, o) < 1 ? 4 : 12);
    }
}
