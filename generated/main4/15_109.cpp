// Action routines of the ground-movement action group.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_190.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

// Runs a character's ground actions on the state record R, passed in a0. A routine such as walking
// or braking first tests for a switch to another action, in a fixed priority. If none applies, it
// adjusts the speed, calls the ground step func_80255D88 and reacts to its result, where 0 leads
// to a fall. Knock-back routines share func_802687B8 through knocked_step, and table-driven ones
// share func_80268F78 through table_or_step. State lives in rdram while arguments and results pass
// through the registers of ctx, so a value needed after a call has to be kept in a local.
constexpr uint32_t decelerating_decay = 0x80336AE0; // f32 of the game image
constexpr uint32_t braking_decay = 0x80336AE4;
constexpr uint32_t lean_forward = 0x80336AEC;
constexpr uint32_t lean_side = 0x80336AF0;
constexpr uint32_t steepness_limit = 0x80336B00;
constexpr uint32_t jump_handler = 0x802530A0; // the input-0x0002 handler the table routines pass on

// Movement table of 24 bytes.
namespace movement {
// Two s16 fields and five u32 action words fill the 24 bytes: 2 * 2 + 5 * 4. func_80268F78 reads
// the table by these offsets, so they have to match the layout of the tables in the game image.
constexpr uint32_t limit = 0x00;       // s16
constexpr uint32_t flag_2b = 0x02;     // s16
constexpr uint32_t steep = 0x04;       // u32 actions from here on
constexpr uint32_t done = 0x08;
constexpr uint32_t jump = 0x0C;
constexpr uint32_t input_4 = 0x10;
constexpr uint32_t slide = 0x14;
} // namespace movement

constexpr uint32_t floor_normal_y = 0x20; // f32 of the surface record
constexpr uint32_t stick_x = 0x04;        // f32 of the controller record
// Offset in the character state, not to be confused with movement::flag_2b, the table offset 0x02
// from which func_80268F78 copies the value.
constexpr uint32_t flag_2b = 0x2B;        // u8 of the character state
constexpr uint32_t saved_facing = 0x26;   // s16 of the character state
constexpr uint32_t lean_a = 0x0C, lean_b = 0x10; // s16 of the record at R+0x98

constexpr uint32_t action_free_fall = 0x0100088C;
constexpr uint32_t action_release_floor = 0x0C400201;

// Loads the bits from rdram on each use rather than caching them, so a change made by a routine
// called in between is seen by the next test.
uint16_t input(uint8_t* rdram, uint32_t r) { return player::input::load(rdram, r); }
uint16_t counter(uint8_t* rdram, uint32_t r) { return player::action_timer::load(rdram, r); }
uint32_t own_status(uint8_t* rdram, uint32_t r) { return object::interaction::load(rdram, player::object::load(rdram, r)); }

// Goes straight to the function that table_or_step passes on as jump_handler, with the same a0, a1
// and a2 that func_80268F78 sets up for its handler. The result is whatever that function leaves
// in v0.
uint32_t jump_into(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t action) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, action);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_802530A0);
    return gpr(ctx, reg::v0);
}

void sound_once(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t sound, uint32_t flag) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, sound);
    set_gpr(ctx, reg::a2, flag);
    GVDA_CALL(func_80251120);
}

// The slot is taken by reference, so the function pointer is read from callee_slots at the moment
// of the call.
void sound_with(uint8_t* rdram, velkor_context* ctx, velkor_func_t* const& slot, uint32_t r, uint32_t sound) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, sound);
    slot(rdram, ctx);
}
#define STATE_SOUND(name, r, sound) sound_with(rdram, ctx, ::gvda::callee_slots[::gvda::fn::name], r, sound)

// Multiplies the stored magnitude itself, so the factor compounds from call to call unless
// intended_magnitude is rewritten in between.
void scale_intended(uint8_t* rdram, uint32_t r, uint32_t factor) {
    player::intended_magnitude::store(rdram, r, player::intended_magnitude::load(rdram, r) * lwc1(rdram, factor));
}

// func_802687B8 with its fifth argument, the action argument, on the stack.
uint32_t knocked_step(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t animation, uint32_t limit) {
    // The frame has to exist before the fifth argument is written and stay open during the call,
    // because func_802687B8 reads that argument from the caller's stack at +16.
    StackFrame frame(ctx, 0x20);
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, animation);
    set_gpr(ctx, reg::a2, limit);
    set_gpr(ctx, reg::a3, 1);
    sw(rdram, frame.outgoing_arg(0), player::action_argument::load(rdram, r));
    GVDA_CALL(func_802687B8);
    return gpr(ctx, reg::v0);
}

// func_80268F78 with `table`, and on 0 the animated step of `animation` into `action`.
uint32_t table_or_step(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t table, uint32_t animation,
                       uint32_t action, bool sound_unless_input_1) {
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, table);
    set_gpr(ctx, reg::a2, jump_handler);
    GVDA_CALL(func_80268F78);
    // Kept in a local because func_80268DCC below may overwrite v0. The returned value is
    // therefore the verdict of the table step alone.
    const uint32_t acted = gpr(ctx, reg::v0);
    // A non-zero verdict means a new action has been entered, so neither the sound nor the
    // animation of the old action may be started any more.
    if (acted == 0) {
        if (sound_unless_input_1 && (input(rdram, r) & 0x0001) == 0) {
            sound_once(rdram, ctx, r, 0x24118081, 0x20000);
        }
        set_gpr(ctx, reg::a0, r);
        set_gpr(ctx, reg::a1, animation);
        set_gpr(ctx, reg::a2, action);
        GVDA_CALL(func_80268DCC);
    }
    return acted;
}

} // namespace

// a0 = R: v0 = 1 when the intended facing is more than a fifth of a turn from the facing.
GVDA_FUNC(func_80265514) {
    const uint32_t r = gpr(ctx, reg::a0);
    // The cast to 16 bits wraps the difference to the shorter way round. With an intended yaw of
    // 28672 and a facing of -28672 the raw difference 57344 becomes -8192, which is within the
    // limit. 18204 of 65536 units is about 100 degrees.
    const int16_t d = static_cast<int16_t>(player::intended_yaw::load(rdram, r) - player::facing_yaw::load(rdram, r));
    set_gpr(ctx, reg::v0, (d < -18204 || d > 18204) ? 1 : 0);
}

// Action routine: walking, keeping the facing at entry for the finish.
GVDA_FUNC(func_80266354) {
    const uint32_t r = gpr(ctx, reg::a0);
    // Taken before the calls below can turn the character. func_80266038 gets it at the end, on
    // the path where no early exit was taken.
    const int16_t facing_at_entry = player::facing_yaw::load(rdram, r);
    StackFrame frame(ctx, 0x38);
    const uint32_t saved_position = frame.slot(0x28);
    STATE_CALL(func_8024C6C0, r);
    if (STATE_CALL(func_80265458, r) != 0) {
        set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, r, 0x50));
        return;
    }
    // The order of these tests is the priority of the actions: with 0x0010 and 0x0002 both set,
    // 0x0010 wins. In the branches that set no v0 here, the called routine's v0 is the result.
    if (input(rdram, r) & 0x0010) {
        STATE_CALL(func_80265620, r);
        return;
    }
    if (input(rdram, r) & 0x0002) {
        STATE_CALL(func_80252E5C, r);
        return;
    }
    if (STATE_CALL(func_80265558, r) != 0) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    if (input(rdram, r) & 0x0020) {
        STATE_CALL(func_80265620, r);
        return;
    }
    // Turning round needs both a large angle and a forward speed of at least 16. At 15.9 the
    // character goes on walking and the routine reaches the ground step.
    if (STATE_CALL(func_80265514, r) != 0 && player::forward_speed::load(rdram, r) >= 16.0f) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, 0x443));
        return;
    }
    if (input(rdram, r) & 0x8000) {
        set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, r, 0x04808459));
        return;
    }
    uint32_t result = 0;
    player::action_state::store(rdram, r, 0);
    // Hands R+0x3C and the stack slot to func_80378800 before the step can move the character.
    // Case 2 passes the same slot on to func_80265DF8.
    set_gpr(ctx, reg::a0, saved_position);
    set_gpr(ctx, reg::a1, r + 0x3C);
    GVDA_CALL(func_80378800);
    STATE_CALL(func_80265244, r);
    switch (STATE_CALL(func_80255D88, r)) {
    case 0:
        // The result is held in a local because animate and the calls after the switch use v0 too.
        // The rest of the routine still runs after the fall action has been entered.
        result = enter_releasing(rdram, ctx, r, action_free_fall);
        animate(rdram, ctx, r, 86);
        break;
    case 1:
        STATE_CALL(func_80265700, r);
        // Compares strictly: an intended magnitude of 32 at speed 10 gives 22 and sets the bit,
        // while a difference of exactly 16 does not.
        if (player::intended_magnitude::load(rdram, r) - player::forward_speed::load(rdram, r) > 16.0f) {
            player::frame_flags::store(rdram, r, player::frame_flags::load(rdram, r) | 0x01);
        }
        break;
    case 2:
        set_gpr(ctx, reg::a0, r);
        set_gpr(ctx, reg::a1, saved_position);
        GVDA_CALL(func_80265DF8);
        player::action_timer::store(rdram, r, 0);
        break;
    default:
        break;
    }
    STATE_CALL(func_802640FC, r);
    set_gpr(ctx, reg::a0, r);
    // The cast sign-extends the 16-bit angle to the full register: -0x4000 is passed as
    // 0xFFFFC000.
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(facing_at_entry));
    GVDA_CALL(func_80266038);
    set_gpr(ctx, reg::v0, result);
}

// Action routine: decelerating.
GVDA_FUNC(func_8026699C) {
    const uint32_t r = gpr(ctx, reg::a0);
    if (input(rdram, r) & 0x2000) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, 0x80000589));
        return;
    }
    if (STATE_CALL(func_80265458, r) != 0) {
        set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, r, 0x50));
        return;
    }
    if (input(rdram, r) & 0x0020) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, 0x08000208));
        return;
    }
    uint32_t result = 0;
    // The magnitude is reduced before func_80265244 and the step run, so both work with the
    // decayed value of this call.
    scale_intended(rdram, r, decelerating_decay);
    STATE_CALL(func_80265244, r);
    const uint32_t step = STATE_CALL(func_80255D88, r);
    if (step == 0) {
        result = enter_releasing(rdram, ctx, r, action_free_fall);
    } else if (step == 2 && player::forward_speed::load(rdram, r) > 10.0f) {
        set_forward_speed(rdram, ctx, r, 10.0f);
    }
    STATE_CALL(func_80265D90, r);
    set_gpr(ctx, reg::v0, result);
}

// Action routine: turning round.
GVDA_FUNC(func_80266D4C) {
    const uint32_t r = gpr(ctx, reg::a0);
    if (input(rdram, r) & 0x0008) {
        set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, r, 0x50));
        return;
    }
    if (input(rdram, r) & 0x0002) {
        set_gpr(ctx, reg::v0, jump_into(rdram, ctx, r, 0x01000887));
        return;
    }
    uint32_t result = 0;
    STATE_CALL(func_80265244, r);
    animate(rdram, ctx, r, 189);
    if (STATE_CALL(func_80255D88, r) == 0) {
        result = enter_releasing(rdram, ctx, r, action_free_fall);
    }
    // Tested even when the step returned 0. If both conditions hold, 0x04000440 is entered after
    // the fall action and its result is the one returned.
    if (STATE_CALL(func_80250940, r) != 0) {
        result = enter_releasing(rdram, ctx, r, 0x04000440);
    }
    const uint32_t own = player::object::load(rdram, r);
    // Turns the drawn node by half a turn without touching facing_yaw. The 16-bit wrap makes
    // subtracting and adding 0x8000 the same, so 0x1000 becomes 0x9000, and a second pass without
    // a rewrite of the angle would turn it back to 0x1000.
    object::node_angle_y::store(rdram, own, static_cast<int16_t>(object::node_angle_y::load(rdram, own) - 0x8000));
    set_gpr(ctx, reg::v0, result);
}

// Action routine: braking, with the slippery branch on floor class 19.
GVDA_FUNC(func_80267240) {
    const uint32_t r = gpr(ctx, reg::a0);
    // Read before the step, so both tests for class 19 below refer to the floor the character
    // stood on at entry, even if the step moves it onto another one.
    const int16_t floor_class = static_cast<int16_t>(STATE_CALL(func_8025177C, r));
    if (own_status(rdram, r) & 0x08) {
        set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, r, 0x04000440));
        return;
    }
    if (STATE_CALL(func_80265458, r) != 0) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, 0x51));
        return;
    }
    if (input(rdram, r) & 0x2000) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, 0x80000588));
        return;
    }
    if (input(rdram, r) & 0x0002) {
        set_gpr(ctx, reg::v0, jump_into(rdram, ctx, r, 0x030008A0));
        return;
    }
    if (input(rdram, r) & 0x8000) {
        set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, r, 0x04808459));
        return;
    }
    if (input(rdram, r) & 0x0001) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, 0x442));
        return;
    }
    if (STATE_CALL(func_802651B0, r) != 0) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, 0x08000207));
        return;
    }
    uint32_t result = 0;
    // Reached when none of the exits above was taken, so the magnitude does not decay in a call
    // that changes the action.
    scale_intended(rdram, r, braking_decay);
    const uint32_t step = STATE_CALL(func_80255D88, r);
    if (step == 0) {
        result = enter(rdram, ctx, r, 0x010008A1);
    } else if (step == 2) {
        // On class 19 func_802552FC decides what happens to the motion; on other floors the
        // forward speed is set to 0.
        if (floor_class == 19) {
            set_gpr(ctx, reg::a0, r);
            set_gpr(ctx, reg::a1, 1);
            GVDA_CALL(func_802552FC);
        } else {
            set_forward_speed(rdram, ctx, r, 0.0f);
        }
    }
    if (floor_class == 19) {
        animate(rdram, ctx, r, 63);
        sound_at_object(rdram, ctx, r, player::surface_sound_offset::load(rdram, r) + 0x14000001);
        STATE_CALL(func_80251274, r);
        player::frame_flags::store(rdram, r, player::frame_flags::load(rdram, r) | 0x01);
    } else {
        // Scales the animation rate with the speed, 65536 standing for a speed of 1. Speed 2 gives
        // 131072, and below 0.0625 the lower bound of 4096 applies, which also covers zero and
        // negative speeds so that the rate stays positive.
        int32_t rate = trunc_w(player::forward_speed::load(rdram, r) * 65536.0f);
        if (rate < 4096) {
            rate = 4096;
        }
        set_gpr(ctx, reg::a0, r);
        set_gpr(ctx, reg::a1, 22);
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(rate));
        GVDA_CALL(func_80250B04);
        set_gpr(ctx, reg::a0, r);
        set_gpr(ctx, reg::a1, 12);
        set_gpr(ctx, reg::a2, 62);
        GVDA_CALL(func_80263EE4);
    }
    set_gpr(ctx, reg::v0, result);
}

// a0 = R: leans the body record by the intended speed and the angle to the intended facing.
GVDA_FUNC(func_80267C24) {
    const uint32_t r = gpr(ctx, reg::a0);
    const int16_t d = static_cast<int16_t>(player::intended_yaw::load(rdram, r) - player::facing_yaw::load(rdram, r));
    const uint32_t body = player::body_state::load(rdram, r);
    const float intended = player::intended_magnitude::load(rdram, r);
    // Splits one lean into two axes by the angle. At d = 0 it is wholly forward; at d = 0x4000, a
    // quarter turn, the cosine is 0 and the side part carries it with a negative sign. An intended
    // magnitude of 32 yields the full constant, 16 yields half.
    const float forward = intended * lwc1(rdram, lean_forward) / 32.0f * cosine(rdram, static_cast<uint16_t>(d));
    const float side = -(intended * lwc1(rdram, lean_side) / 32.0f * sine(rdram, static_cast<uint16_t>(d)));
    // Both values are truncated toward zero and stored as 16-bit integers, so a lean smaller than
    // one unit becomes 0.
    sh(rdram, body + lean_a, static_cast<uint16_t>(trunc_w(forward)));
    sh(rdram, body + lean_b, static_cast<uint16_t>(trunc_w(side)));
}

// Action routine: the object's bit 0x08 sends R to 0x840452; else the shared step of three
// actions and the lean; v0 = the step's result.
GVDA_FUNC(func_802680D4) {
    const uint32_t r = gpr(ctx, reg::a0);
    if (own_status(rdram, r) & 0x08) {
        set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, r, 0x840452));
        return;
    }
    uint32_t result;
    {
        // The inner scope keeps the frame open for the fifth argument, the 69 on the stack, and
        // releases it before the routine returns.
        StackFrame frame(ctx, 0x20);
        set_gpr(ctx, reg::a0, r);
        set_gpr(ctx, reg::a1, 0x0800043F);
        set_gpr(ctx, reg::a2, 0x030008A0);
        set_gpr(ctx, reg::a3, 0x010008A2);
        sw(rdram, frame.outgoing_arg(0), 69);
        GVDA_CALL(func_80267FA4);
        // Saved before the lean is applied, so the returned value does not depend on what that
        // call leaves in v0.
        result = gpr(ctx, reg::v0);
        STATE_CALL(func_80267C24, r);
    }
    set_gpr(ctx, reg::v0, result);
}

// a0 = R, a1 = animation, a2 = frame limit, a3 = play the first sound, stack +16 = argument g:
// the knocked-back slide; v0 = the animation frame.
GVDA_FUNC(func_802687B8) {
    // The arguments are copied to locals first, because the calls below reuse a0 to a3 for their
    // own arguments.
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t animation = gpr(ctx, reg::a1);
    const int32_t limit = gpr_s(ctx, reg::a2);
    const bool first_sound = gpr(ctx, reg::a3) != 0;
    // Signed, because zero and negative values form one case: they pick the first sound below, and
    // only g > 0 stores the 30 at saved_facing further down.
    const int32_t g = static_cast<int32_t>(stack_arg(rdram, ctx, 0));
    if (first_sound) {
        STATE_SOUND(func_802515D8, r, 0x04188081);
    }
    sound_once(rdram, ctx, r, g <= 0 ? 0x240BD081 : 0x240AFF81, 0x20000);
    const float speed = player::forward_speed::load(rdram, r);
    // Limits the slide to 32 in either direction: 50 becomes 32 and -50 becomes -32.
    if (speed > 32.0f) {
        player::forward_speed::store(rdram, r, 32.0f);
    } else if (speed < -32.0f) {
        player::forward_speed::store(rdram, r, -32.0f);
    }
    const int32_t f = static_cast<int32_t>(animate(rdram, ctx, r, animation));
    // Before the limit frame, func_80264D80 gets 0.9f as raw bits, since the argument travels in
    // an integer register. From the limit frame on the slide is nearly halted.
    if (f < limit) {
        set_gpr(ctx, reg::a0, r);
        set_gpr(ctx, reg::a1, f32_to_bits(0.9f));
        GVDA_CALL(func_80264D80);
    } else {
        // Uses 0.1 with the old sign rather than 0, so the sign test below can still tell a
        // forward slide from a backward one. A speed of exactly 0 counts as forward.
        set_forward_speed(rdram, ctx, r, player::forward_speed::load(rdram, r) >= 0.0f ? 0.1f : -0.1f);
    }
    // A step result of 0 takes precedence over func_80250940. The sign of the speed picks the
    // action, and g is passed on as its argument.
    if (STATE_CALL(func_80255D88, r) == 0) {
        enter(rdram, ctx, r, player::forward_speed::load(rdram, r) >= 0.0f ? 0x010208B1 : 0x010208B0,
              static_cast<uint32_t>(g));
    } else if (STATE_CALL(func_80250940, r) != 0) {
        if (player::display_value::load(rdram, r) >= 256) {
            if (g > 0) {
                sh(rdram, r + saved_facing, 30);
            }
            enter(rdram, ctx, r, action_release_floor);
        } else {
            enter(rdram, ctx, r, 0x21311);
        }
    }
    // This is the frame animate returned before the step. The calling routines compare it with
    // exact frame numbers to time their sounds and follow-up actions.
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(f));
}

// Action routine: knocked back by a weak blow, ending in 0x21316 at frame 43 while R+0xAE is
// below 256; v0 = 0.
GVDA_FUNC(func_802689F8) {
    const uint32_t r = gpr(ctx, reg::a0);
    // With a limit of 43, frames up to 42 pass through func_80264D80, and from frame 43 the speed
    // is held at 0.1 or -0.1.
    const int32_t f = static_cast<int32_t>(knocked_step(rdram, ctx, r, 1, 43));
    // At 256 or above the animation runs on past frame 43. func_802687B8 then picks the next
    // action once func_80250940 returns non-zero.
    if (f == 43 && player::display_value::load(rdram, r) < 256) {
        enter(rdram, ctx, r, 0x21316);
    }
    if (f == 54 && player::previous_action::load(rdram, r) == 0x192C) {
        sound_at_object(rdram, ctx, r, 0x24208081);
    }
    if (f == 69) {
        STATE_SOUND(func_80251510, r, 0x04088081);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Action routine: knocked back, ending in 0x21315 at frame 23 while R+0xAE is below 256; v0 = 0.
GVDA_FUNC(func_80268ADC) {
    const uint32_t r = gpr(ctx, reg::a0);
    // The limit is 21 but the exit is tested at 23, so the frames from 21 up to the exit run at
    // the crawl speed of 0.1.
    const int32_t f = static_cast<int32_t>(knocked_step(rdram, ctx, r, 44, 21));
    if (f == 23 && player::display_value::load(rdram, r) < 256) {
        enter(rdram, ctx, r, 0x21315);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Action routine: knocked back with animation 124; v0 = 0.
GVDA_FUNC(func_80268BB0) {
    // The helper leaves the animation frame in v0. It has to be replaced by 0 below, or the caller
    // would receive a frame number as the result.
    knocked_step(rdram, ctx, gpr(ctx, reg::a0), 124, 20);
    set_gpr(ctx, reg::v0, 0);
}

// Action routine: knocked back with animation 138, a sound at frame 32; v0 = 0.
GVDA_FUNC(func_80268C94) {
    const uint32_t r = gpr(ctx, reg::a0);
    if (static_cast<int32_t>(knocked_step(rdram, ctx, r, 138, 32)) == 32) {
        STATE_SOUND(func_802514AC, r, 0x04088081);
    }
    set_gpr(ctx, reg::v0, 0);
}

// a0 = R, a1 = movement table, a2 = handler of input 0x0002: the table-driven step; v0 = 1 when
// an action was entered.
GVDA_FUNC(func_80268F78) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t table = gpr(ctx, reg::a1);
    const uint32_t handler = gpr(ctx, reg::a2);
    // The y part of a unit floor normal is 1 on level ground and shrinks as the slope grows, so a
    // value below the limit means too steep. This test comes first and overrides input and timer
    // alike.
    if (lwc1(rdram, steepness_limit) > lwc1(rdram, player::floor::load(rdram, r) + floor_normal_y)) {
        set_gpr(ctx, reg::a0, r);
        set_gpr(ctx, reg::a1, lw(rdram, table + movement::steep));
        set_gpr(ctx, reg::a2, 0);
        GVDA_CALL(func_80255654);
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    // Keeps the low byte of the table's 16-bit value, and is written before the exits below, so it
    // is also set in a call that changes the action.
    sb(rdram, r + flag_2b, static_cast<uint8_t>(lh(rdram, table + movement::flag_2b)));
    if (STATE_CALL(func_80265458, r) != 0) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, lw(rdram, table + movement::slide)));
        return;
    }
    if (input(rdram, r) & 0x0010) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, lw(rdram, table + movement::done)));
        return;
    }
    // Counts before comparing: from 0 with a limit of 4, the fourth call enters the done action. A
    // limit of 0 or less ends it on the first call.
    player::action_timer::store(rdram, r, static_cast<uint16_t>(counter(rdram, r) + 1));
    if (counter(rdram, r) >= lh(rdram, table + movement::limit)) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, lw(rdram, table + movement::done)));
    } else if (input(rdram, r) & 0x0002) {
        set_gpr(ctx, reg::a0, r);
        set_gpr(ctx, reg::a1, lw(rdram, table + movement::jump));
        set_gpr(ctx, reg::a2, 0);
        // No v0 is set here: the handler's own result is returned, and table_or_step skips its
        // animation when that is non-zero.
        call_indirect(rdram, ctx, handler);
    } else if (input(rdram, r) & 0x0004) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, r, lw(rdram, table + movement::input_4)));
    } else {
        // Zero tells table_or_step that the action continues and that its animated step is still
        // to be run.
        set_gpr(ctx, reg::v0, 0);
    }
}

// Action routine: the first movement table, else the step of animation 78 into free fall.
GVDA_FUNC(func_80269108) {
    const uint32_t r = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::v0, table_or_step(rdram, ctx, r, 0x8032DC50, 78, action_free_fall, false));
}

// Action routine: the object's bit 0x08 sends R to 0x0C000230; else the second movement table,
// else the step of animation 64.
GVDA_FUNC(func_80269264) {
    const uint32_t r = gpr(ctx, reg::a0);
    if (own_status(rdram, r) & 0x08) {
        set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, r, 0x0C000230));
        return;
    }
    set_gpr(ctx, reg::v0, table_or_step(rdram, ctx, r, 0x8032DC98, 64, 0x010008A1, false));
}

// Action routine: the third movement table without input 0x0002, else a sound and the step of
// animation 192.
GVDA_FUNC(func_802694E4) {
    const uint32_t r = gpr(ctx, reg::a0);
    // Clears the bit in the stored input, so func_80268F78 cannot take its jump branch and later
    // readers do not see it either. Input 0x0006 becomes 0x0004 and takes the input_4 branch
    // instead.
    player::input::store(rdram, r, static_cast<uint16_t>(input(rdram, r) & ~0x0002));
    set_gpr(ctx, reg::v0, table_or_step(rdram, ctx, r, 0x8032DCF8, 192, action_free_fall, true));
}

// a0 = R: the turn rate while moving from the stick, the facing and the roll.
GVDA_FUNC(func_8026AE5C) {
    const uint32_t r = gpr(ctx, reg::a0);
    const float stick = lwc1(rdram, player::controller::load(rdram, r) + stick_x);
    // The target rate grows with both speed and stick and has the opposite sign to their product:
    // speed 32 with stick 64 gives 512, so t = -512.
    const int32_t t = -static_cast<int16_t>(trunc_w(player::forward_speed::load(rdram, r) * 0.25f * stick));
    int32_t rate = player::heading_rate::load(rdram, r);
    // Captures rate by reference, so it starts from the current value. The low 16 bits of the
    // result are sign-extended to keep negative rates negative.
    const auto approach = [&](int32_t target, int32_t up, int32_t down) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(rate));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(target));
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(up));
        set_gpr(ctx, reg::a3, static_cast<uint32_t>(down));
        GVDA_CALL(func_8037A860);
        return static_cast<int32_t>(static_cast<int16_t>(gpr(ctx, reg::v0)));
    };
    if (t > 0) {
        // The rate still points away from the target, so it is driven back by 64 a call and may
        // cross zero by at most 16: -100 becomes -36, and -40 would reach 24 but is held at 16.
        // The branch for negative targets mirrors this.
        if (rate < 0) {
            rate += 64;
            if (rate > 16) {
                rate = 16;
            }
        } else {
            rate = approach(t, 16, 32);
        }
    } else if (t == 0) {
        rate = approach(0, 64, 64);
    } else if (rate > 0) {
        rate -= 64;
        if (rate < -16) {
            rate = -16;
        }
    } else {
        // The step sizes are swapped against the positive case, so that turning left and right
        // respond alike.
        rate = approach(t, 32, 16);
    }
    player::heading_rate::store(rdram, r, static_cast<int16_t>(rate));
    // The new rate is applied in the same call and wraps with the 16-bit angle. The stored rate is
    // the starting point of the next call.
    player::facing_yaw::store(rdram, r, static_cast<int16_t>(player::facing_yaw::load(rdram, r) + rate));
    // The roll follows the rate with opposite sign: a rate of 16 gives -320, and it returns to 0
    // together with the rate.
    player::facing_roll::store(rdram, r, static_cast<int16_t>(-20 * rate));
}
