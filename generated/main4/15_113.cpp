// Airborne action handlers and the flight step.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_190.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

// Handles a character's airborne actions on the state record m, passed in a0. A typical handler
// tests its exits, raises its requests, updates the motion through a helper and then calls
// airborne_step, whose result selects the reaction: 1 leads to a landing or bounce, 2 cuts the
// motion or enters another action. action_state and action_timer carry the phase of an action
// between calls. Separate from these, func_8026B17C computes the flight velocity from speed and
// angles, and func_8026FA18 tests for exits that come before the handlers.
constexpr uint32_t flight_drag = 0x80336C18;  // f32 of the game image
constexpr uint32_t bounce_normal = 0x80336C50; // f32 of the game image
constexpr uint32_t floor_normal_y = 0x20;      // f32 of the surface record
constexpr uint32_t floor_kind = 0x00;          // s16 of the surface record
constexpr uint32_t reference_level = 0x76;     // s16 of the character state
constexpr uint32_t held_flags = 0x190;         // u32 of the record at +0x7C
constexpr uint32_t body_byte = 0x0B;           // u8 of the record at +0x98
constexpr uint32_t object_lift = 0x24;         // f32 of the character's object
constexpr uint32_t object_pitch = 0x1A;        // s16 of the character's object
constexpr uint32_t object_animation = 0x38;    // s16 of the character's object
constexpr uint32_t object_frame = 0x40;        // s16 of the character's object
constexpr uint32_t pre_check_cleared = 0xC0;   // f32 of the character state
constexpr uint32_t landing_request = 0x04088081;
constexpr uint32_t jump_request = 0x04008081;

uint16_t state_of(uint8_t* rdram, uint32_t m) { return player::action_state::load(rdram, m); }
void set_state(uint8_t* rdram, uint32_t m, uint16_t v) { player::action_state::store(rdram, m, v); }
uint16_t timer_of(uint8_t* rdram, uint32_t m) { return player::action_timer::load(rdram, m); }
uint32_t own(uint8_t* rdram, uint32_t m) { return player::object::load(rdram, m); }

void requests(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t id, uint32_t id2) {
    set_gpr(ctx, reg::a0, m);
    set_gpr(ctx, reg::a1, id);
    set_gpr(ctx, reg::a2, id2);
    GVDA_CALL(func_8025163C);
}

void landing(uint8_t* rdram, velkor_context* ctx, uint32_t m) {
    set_gpr(ctx, reg::a0, m);
    set_gpr(ctx, reg::a1, landing_request);
    GVDA_CALL(func_802514AC);
}

uint32_t airborne_step(uint8_t* rdram, velkor_context* ctx, uint32_t m) {
    set_gpr(ctx, reg::a0, m);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_80256B24);
    return gpr(ctx, reg::v0);
}

// func_8026D1B0 with the forward speed on the stack.
void airborne_body(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t tested, uint32_t after, uint32_t animation,
                   float speed) {
    // The speed is the fifth argument, so its raw bits go on the stack, and the frame has to stay
    // open until func_8026D1B0 returns.
    StackFrame frame(ctx, 0x20);
    set_gpr(ctx, reg::a0, m);
    set_gpr(ctx, reg::a1, tested);
    set_gpr(ctx, reg::a2, after);
    set_gpr(ctx, reg::a3, animation);
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(speed));
    GVDA_CALL(func_8026D1B0);
}

// Removes upward motion and keeps a fall: 12 becomes 0, -12 stays.
void stop_rising(uint8_t* rdram, uint32_t m) {
    if (player::vel_y::load(rdram, m) > 0.0f) {
        player::vel_y::store(rdram, m, 0.0f);
    }
}

bool too_high_too_long(uint8_t* rdram, uint32_t m) {
    // The test also advances the timer, so a handler may call it once per frame at most. From 0
    // the limit is first passed on the 31st call, and then only if the character is more than 500
    // above the floor; otherwise it fires on a later call that finds it that high.
    player::action_timer::store(rdram, m, static_cast<uint16_t>(timer_of(rdram, m) + 1));
    return timer_of(rdram, m) > 30 && player::pos_y::load(rdram, m) - player::floor_height::load(rdram, m) > 500.0f;
}

} // namespace

// a0 = m: one frame of flight: turn rates, speed loss, pitch from speed and the velocity.
GVDA_FUNC(func_8026B17C) {
    const uint32_t m = gpr(ctx, reg::a0);
    STATE_CALL(func_8026B004, m);
    // Has to run before the speed loss below, because it sets the heading_rate used there and the
    // facing_yaw used for the velocity.
    STATE_CALL(func_8026AE5C, m);
    // Climbing costs speed and diving gives it back: a pitch of 8192 takes 1.0 on top of the drag,
    // and -8192 returns 1.0.
    float speed = player::forward_speed::load(rdram, m) -
                  (lwc1(rdram, flight_drag) + static_cast<float>(player::facing_pitch::load(rdram, m)) / 8192.0f);
    player::forward_speed::store(rdram, m, speed);
    // Turning costs speed as well: nothing at a rate of 0, 0.5 at a rate of 0x4000.
    speed -= (1.0f - cosine(rdram, static_cast<uint16_t>(player::heading_rate::load(rdram, m)))) * 0.5f;
    // A negative speed would reverse the velocity computed below, so it ends at 0.
    if (speed < 0.0f) {
        speed = 0.0f;
    }
    player::forward_speed::store(rdram, m, speed);
    const float pitch_now = static_cast<float>(player::facing_pitch::load(rdram, m));
    // Speed 32 is neutral. At 40 the pitch rises by 48, at 20 it falls by 72, and at 10 the
    // steeper factor makes it fall by 220. At 4 or below it drops by a fixed 0x400.
    if (speed > 16.0f) {
        player::facing_pitch::store(rdram, m, static_cast<int16_t>(trunc_w((speed - 32.0f) * 6.0f + pitch_now)));
    } else if (speed > 4.0f) {
        player::facing_pitch::store(rdram, m, static_cast<int16_t>(trunc_w((speed - 32.0f) * 10.0f + pitch_now)));
    } else {
        player::facing_pitch::store(rdram, m, static_cast<int16_t>(player::facing_pitch::load(rdram, m) - 0x400));
    }
    player::facing_pitch::store(
        rdram, m, static_cast<int16_t>(player::facing_pitch::load(rdram, m) + player::pitch_rate::load(rdram, m)));
    // Limited after both the speed and pitch_rate have been applied, so the velocity never uses a
    // pitch beyond 10922, about 60 degrees either way.
    const int16_t pitch = player::facing_pitch::load(rdram, m);
    if (pitch > 10922) {
        player::facing_pitch::store(rdram, m, 10922);
    } else if (pitch < -10922) {
        player::facing_pitch::store(rdram, m, -10922);
    }
    const uint16_t p = static_cast<uint16_t>(player::facing_pitch::load(rdram, m));
    const uint16_t yaw = static_cast<uint16_t>(player::facing_yaw::load(rdram, m));
    const float s = player::forward_speed::load(rdram, m);
    // Turns speed, pitch and yaw into a vector whose length is the speed. At speed 32, yaw 0 and
    // pitch 0 it is (0, 0, 32); at a pitch of 60 degrees about 27.7 goes into y and 16 into z.
    player::vel_x::store(rdram, m, cosine(rdram, p) * s * sine(rdram, yaw));
    player::vel_y::store(rdram, m, s * sine(rdram, p));
    player::vel_z::store(rdram, m, cosine(rdram, p) * s * cosine(rdram, yaw));
    // The horizontal parts are copied so that forward_vel_x and forward_vel_z agree with the
    // velocity just computed.
    player::forward_vel_x::store(rdram, m, player::vel_x::load(rdram, m));
    player::forward_vel_z::store(rdram, m, player::vel_z::load(rdram, m));
}

// Action handler of 0x030008A0.
GVDA_FUNC(func_8026BAB8) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (object::interaction::load(rdram, own(rdram, m)) & 0x08) {
        set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, m, 0x0100088C, 0));
        return;
    }
    // The held object's record is read only when input 0x2000 is set. The action 0x830008AB needs
    // that bit and a clear 0x10 in held_flags; otherwise the jump goes on unless 0x8000 ends it.
    if ((player::input::load(rdram, m) & 0x2000) == 0 ||
        (lw(rdram, player::held_object::load(rdram, m) + held_flags) & 0x10) != 0) {
        if (player::input::load(rdram, m) & 0x8000) {
            set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, m, 0x008008A9, 0));
            return;
        }
        requests(rdram, ctx, m, jump_request, 0);
        set_gpr(ctx, reg::a0, m);
        set_gpr(ctx, reg::a1, 0x474);
        set_gpr(ctx, reg::a2, 65);
        set_gpr(ctx, reg::a3, 1);
        GVDA_CALL(func_8026B444);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::v0, enter(rdram, ctx, m, 0x830008AB, 0));
}

// Action handler of 0x0281089A and 0x0081089B; v0 = 0.
GVDA_FUNC(func_8026BF40) {
    const uint32_t m = gpr(ctx, reg::a0);
    requests(rdram, ctx, m, jump_request, 0);
    animate(rdram, ctx, m, 74);
    STATE_CALL(func_8026AA48, m);
    switch (airborne_step(rdram, ctx, m)) {
    case 1:
        enter(rdram, ctx, m, 0x20810446, 1);
        break;
    case 2:
        set_forward_speed(rdram, ctx, m, 0.0f);
        break;
    case 6:
        STATE_CALL(func_8026A12C, m);
        break;
    default:
        break;
    }
    const uint32_t o = own(rdram, m);
    // Applied after the step on each call, also when case 1 has just entered a new action. It adds
    // to the current value, so the offset would build up if the field were not rewritten between
    // calls.
    swc1(rdram, o + object_lift, lwc1(rdram, o + object_lift) + 42.0f);
    set_gpr(ctx, reg::v0, 0);
}

// Action handler of 0x010208B1; v0 = 1 when func_8026D33C took over.
GVDA_FUNC(func_8026D43C) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (STATE_CALL(func_8026D33C, m) != 0) {
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    // Reached only when func_8026D33C returned 0; otherwise the body below must not run on top of
    // the action that took over.
    STATE_CALL(func_8026A090, m);
    airborne_body(rdram, ctx, m, 0x00020463, 0x00020461, 45, 16.0f);
    set_gpr(ctx, reg::v0, 0);
}

// Action handler of 0x010208B3; v0 = 0.
GVDA_FUNC(func_8026D4B0) {
    const uint32_t m = gpr(ctx, reg::a0);
    STATE_CALL(func_8026A090, m);
    airborne_body(rdram, ctx, m, 0x00020460, 0x00020460, 2, -16.0f);
    set_gpr(ctx, reg::v0, 0);
}

// Action handler of 0x010008A6; v0 = 0.
GVDA_FUNC(func_8026DB54) {
    const uint32_t m = gpr(ctx, reg::a0);
    // State 0 marks the first call. Moving on to state 1 makes the upward speed of 30 a single
    // push that later calls do not renew.
    if (state_of(rdram, m) == 0) {
        player::vel_y::store(rdram, m, 30.0f);
        set_state(rdram, m, 1);
    }
    requests(rdram, ctx, m, jump_request, 0);
    STATE_CALL(func_8026AA48, m);
    switch (airborne_step(rdram, ctx, m)) {
    case 0:
        if (state_of(rdram, m) == 1) {
            // State 1 plays animation 111 with a sound when it reports frame 4; from state 2 on,
            // animation 86 takes its place.
            if (static_cast<int16_t>(animate(rdram, ctx, m, 111)) == 4) {
                sound_at_object(rdram, ctx, m, 0x04378081);
            }
        } else {
            animate(rdram, ctx, m, 86);
        }
        break;
    case 1:
        enter(rdram, ctx, m, 0x0C000232, 0);
        landing(rdram, ctx, m);
        break;
    case 2:
        set_forward_speed(rdram, ctx, m, 0.0f);
        break;
    case 6:
        STATE_CALL(func_8026A12C, m);
        break;
    default:
        break;
    }
    // Tested after the switch, so func_8025097C sees the animation as advanced in this call. The
    // change to animation 86 shows from the next call.
    if (state_of(rdram, m) == 1 && STATE_CALL(func_8025097C, m) != 0) {
        set_state(rdram, m, 2);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Action handler of 0x010008A2; v0 = 1 after an action change before the step.
GVDA_FUNC(func_8026E088) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (object::interaction::load(rdram, own(rdram, m)) & 0x08) {
        set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, m, 0x010008A1, 1));
        return;
    }
    // Advances action_timer as a side effect, so it must stay a single call per pass. It comes
    // before the step, and a long fall skips the step and the animation.
    if (too_high_too_long(rdram, m)) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, m, 0x010008A1, 1));
        return;
    }
    STATE_CALL(func_8026A818, m);
    switch (airborne_step(rdram, ctx, m)) {
    case 1:
        // One bounce is allowed, and only on a floor that is level enough. A fall at -40 turns
        // into a rise at 20, and state 1 makes the next touchdown enter 0x00840454. On a steeper
        // floor the first touchdown does so already.
        if (state_of(rdram, m) == 0 && player::vel_y::load(rdram, m) < 0.0f &&
            lwc1(rdram, bounce_normal) <= lwc1(rdram, player::floor::load(rdram, m) + floor_normal_y)) {
            player::vel_y::store(rdram, m, player::vel_y::load(rdram, m) * -0.5f);
            set_state(rdram, m, 1);
        } else {
            enter(rdram, ctx, m, 0x00840454, 0);
        }
        landing(rdram, ctx, m);
        break;
    case 2:
        // The rise is cancelled before 0x010208B0 is entered, so the new action does not start
        // with upward speed.
        stop_rising(rdram, m);
        STATE_CALL(func_8024C6C0, m);
        player::frame_flags::store(rdram, m, player::frame_flags::load(rdram, m) | 0x02);
        enter(rdram, ctx, m, 0x010208B0, 0);
        break;
    case 6:
        STATE_CALL(func_8026A12C, m);
        break;
    default:
        break;
    }
    animate(rdram, ctx, m, 69);
    set_gpr(ctx, reg::v0, 0);
}

// Action handler of 0x018008AA; v0 = 1 after the action change of a long fall.
GVDA_FUNC(func_8026E59C) {
    const uint32_t m = gpr(ctx, reg::a0);
    // Has to precede too_high_too_long, which moves the timer off 0 and so keeps this start from
    // repeating. After a bounce the timer is 0 again, but state 1 blocks it.
    if (state_of(rdram, m) == 0 && timer_of(rdram, m) == 0) {
        requests(rdram, ctx, m, jump_request, 0x24038081);
        animate(rdram, ctx, m, 140);
    }
    if (too_high_too_long(rdram, m)) {
        set_gpr(ctx, reg::v0, enter(rdram, ctx, m, 0x0100088C, 2));
        return;
    }
    STATE_CALL(func_8026AA48, m);
    switch (airborne_step(rdram, ctx, m)) {
    case 0:
        if (state_of(rdram, m) == 0) {
            set_f32(ctx, 12, player::forward_speed::load(rdram, m));
            // The vertical speed is negated so that falling gives a positive second argument. The
            // angle tilts the object only before the bounce and has an upper bound alone, 6144 or
            // about 34 degrees.
            set_f32(ctx, 14, -player::vel_y::load(rdram, m));
            GVDA_CALL(func_8037A9A8);
            int16_t angle = static_cast<int16_t>(gpr(ctx, reg::v0));
            if (angle > 6144) {
                angle = 6144;
            }
            sh(rdram, own(rdram, m) + object_pitch, static_cast<uint16_t>(angle));
        }
        break;
    case 1:
        // Bounces once at half speed, whatever the slope of the floor. Clearing the timer gives
        // the bounce a fresh count of 30 before too_high_too_long can end it.
        if (state_of(rdram, m) == 0 && player::vel_y::load(rdram, m) < 0.0f) {
            player::vel_y::store(rdram, m, player::vel_y::load(rdram, m) * -0.5f);
            set_state(rdram, m, 1);
            player::action_timer::store(rdram, m, 0);
        } else {
            enter(rdram, ctx, m, 0x0080045A, 0);
        }
        landing(rdram, ctx, m);
        break;
    case 2:
        stop_rising(rdram, m);
        player::frame_flags::store(rdram, m, player::frame_flags::load(rdram, m) | 0x02);
        enter(rdram, ctx, m, 0x010208B0, 0);
        break;
    case 6:
        STATE_CALL(func_8026A12C, m);
        break;
    default:
        break;
    }
    set_gpr(ctx, reg::v0, 0);
}

// Action handler of 0x018008AC; v0 = 0.
GVDA_FUNC(func_8026E810) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (state_of(rdram, m) == 0) {
        set_gpr(ctx, reg::a0, m);
        set_gpr(ctx, reg::a1, 0x241F8081);
        set_gpr(ctx, reg::a2, 0x10000);
        GVDA_CALL(func_80251120);
        // Stored before animate, so that an id left in the object, even 79 itself, is not taken
        // for the animation requested next.
        sh(rdram, own(rdram, m) + object_animation, 0xFFFF);
        animate(rdram, ctx, m, 79);
        set_state(rdram, m, 1);
    }
    // Read after the start block, so the first call already sees the frame of animation 79.
    const int16_t f = lh(rdram, own(rdram, m) + object_frame);
    if (f == 0) {
        sb(rdram, player::body_state::load(rdram, m) + body_byte, 134);
    }
    // Sets the flag on frames 0 to 7. The lower bound matters because the frame is signed and can
    // be negative.
    if (f >= 0 && f < 8) {
        player::state_flags::store(rdram, m, player::state_flags::load(rdram, m) | 0x00200000);
    }
    STATE_CALL(func_8026AA48, m);
    const uint32_t r = airborne_step(rdram, ctx, m);
    if (r == 1) {
        set_gpr(ctx, reg::a0, m);
        set_gpr(ctx, reg::a1, 0x00020460);
        GVDA_CALL(func_8026A598);
        // func_8026A598 gets the first say on the landing; 0x04000471 is entered only if it
        // returns 0.
        if (gpr(ctx, reg::v0) == 0) {
            enter(rdram, ctx, m, 0x04000471, 0);
        }
    } else if (r == 2) {
        set_forward_speed(rdram, ctx, m, 0.0f);
    }
    set_gpr(ctx, reg::v0, 0);
}

// a0 = m: the dispatcher's pre-check; v0 non-zero when it changed the action.
GVDA_FUNC(func_8026FA18) {
    const uint32_t m = gpr(ctx, reg::a0);
    // The subtraction is done in integers before the conversion: with a reference level of 500 the
    // test holds below 400. It ranks above the input and floor tests, and v0 is the result of
    // func_80253488.
    if (player::pos_y::load(rdram, m) < static_cast<float>(lh(rdram, m + reference_level) - 100)) {
        set_gpr(ctx, reg::v0, STATE_CALL(func_80253488, m));
        return;
    }
    if (player::input::load(rdram, m) & 0x40) {
        set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, m, 0x00020339, 0));
        return;
    }
    // Applies to actions with bit 0x01000000, such as 0x010008A6. The action entered here,
    // 0x1008089C, lacks that bit, so the test does not fire again while it runs.
    if (lh(rdram, player::floor::load(rdram, m) + floor_kind) == 56 && (player::action::load(rdram, m) & 0x01000000)) {
        set_gpr(ctx, reg::v0, enter_releasing(rdram, ctx, m, 0x1008089C, 0));
        return;
    }
    // Cleared only when none of the exits above was taken; a call that leaves early keeps the old
    // value.
    swc1(rdram, m + pre_check_cleared, 0.0f);
    set_gpr(ctx, reg::v0, 0);
}
