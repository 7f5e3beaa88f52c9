// Action group 0x0C0: movement routines and handlers 0x300022D1-0x300022D6.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

// Movement strength (s16) and the oscillation of the drawn object: s16 phase, s16 step
// (0 = off), f32 amplitude.
constexpr uint32_t strength = global::data_8032dd34;
constexpr uint32_t phase = 0x8033B340;
constexpr uint32_t phase_step = global::data_8033b342;
constexpr uint32_t amplitude = 0x8033B344;

using eased_tilt = Field<int16_t, 0x12>; // of the record at the player's +0x98
using interaction_bits = Field<uint32_t, 0x134>;
using surface_height = Field<int16_t, 0x76>;
using drawn_y = Field<float, 0x24>;

int16_t s(uint8_t* rdram) { return lh(rdram, strength); }
void set_s(uint8_t* rdram, int32_t value) { sh(rdram, strength, static_cast<uint16_t>(value)); }
// Raises by 10 until 280 is reached: 160 becomes 170, and 280 stays. From 160 that takes twelve
// raises.
void raise_s(uint8_t* rdram) {
    if (s(rdram) < 280) {
        set_s(rdram, s(rdram) + 10);
    }
}

// Returns true in each case, so that a handler can chain it after a condition with && and stop at
// the first exit taken.
bool leave(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t action, uint32_t argument = 0) {
    result(ctx, set_action(rdram, ctx, m, action, argument));
    return true;
}
// With the bit clear, && ends the test before leave runs, so neither the action nor v0 is touched.
bool flag_exit(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t action, uint32_t argument) {
    return (player::state_flags::load(rdram, m) & 0x4) != 0 && leave(rdram, ctx, m, action, argument);
}
bool object_exit(uint8_t* rdram, velkor_context* ctx, uint32_t m) {
    if ((interaction_bits::load(rdram, player::object::load(rdram, m)) & 0x8) == 0) {
        return false;
    }
    // As in func_80253178's other use in this group, the target action is fixed and v0 takes that
    // call's result.
    result(ctx, call(rdram, ctx, GVDA_SLOT(func_80253178), {m, 0x380022C0, 0}));
    return true;
}
bool dive_exit(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t action) {
    return (input(rdram, m) & 0x2000) != 0 && leave(rdram, ctx, m, action);
}
bool surface_exit(uint8_t* rdram, velkor_context* ctx, uint32_t m) {
    if (call(rdram, ctx, GVDA_SLOT(func_8027197C), {m}) == 0) {
        return false;
    }
    // Any nonzero result of the jump routine is reported as exactly 1.
    result(ctx, 1);
    return true;
}

void animate(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t animation) {
    call(rdram, ctx, GVDA_SLOT(func_802509B8), {m, animation});
}
// The strength is in tenths: func_80271704 divides it by 10 before use.
void move(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t k) {
    call(rdram, ctx, GVDA_SLOT(func_80271704), {m, k});
}
// +0x54 eased toward `target` by func_8037A8B4.
void ease_speed(uint8_t* rdram, velkor_context* ctx, uint32_t m, float target, float up, float down) {
    // The current and target values go in f12 and f14, the two step limits as bit patterns in a2
    // and a3, and the new speed comes back in f0.
    set_f32(ctx, 12, player::forward_speed::load(rdram, m));
    set_f32(ctx, 14, target);
    set_gpr(ctx, reg::a2, f32_to_bits(up));
    set_gpr(ctx, reg::a3, f32_to_bits(down));
    GVDA_CALL(func_8037A8B4);
    player::forward_speed::store(rdram, m, get_f32(ctx, 0));
}
void add_speed(uint8_t* rdram, uint32_t m, float delta) {
    player::forward_speed::store(rdram, m, player::forward_speed::load(rdram, m) + delta);
}

// The gliding part shared by 0x300022D2 and 0x300022D5.
void glide(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t animation, uint32_t k) {
    ease_speed(rdram, ctx, m, 12.0f, 0.1f, 0.15f);
    // At 14 or faster the sound and animation are left out and the movement alone runs, until
    // easing toward 12 brings the speed down.
    if (player::forward_speed::load(rdram, m) < 14.0f) {
        call(rdram, ctx, GVDA_SLOT(func_80271918), {m});
        animate(rdram, ctx, m, animation);
    }
    move(rdram, ctx, m, k);
    result(ctx, 0);
}

} // namespace

// Starts the oscillation of the drawn object, its amplitude from the pitch.
GVDA_FUNC(func_802715EC) {
    const uint32_t m = gpr(ctx, reg::a0);
    sh(rdram, phase, 0);
    // A step of 0x800 reaches 0x8000, which is negative as s16, on the sixteenth step. The object
    // is therefore moved on fifteen steps, over half of the 16-bit angle range.
    sh(rdram, phase_step, 0x800);
    // A level pitch gives 20, and a pitch of 2560 gives 30.
    swc1(rdram, amplitude, static_cast<float>(player::facing_pitch::load(rdram, m)) / 256.0f + 20.0f);
}

// One step of the oscillation; it ends below the surface, when pitched down or when its
// phase turns negative.
GVDA_FUNC(func_8027163C) {
    const uint32_t m = gpr(ctx, reg::a0);
    // When one of these tests fails, or the phase turns negative, control drops to the last line
    // and clears the step. The oscillation then stays off until func_802715EC starts it again.
    if (lh(rdram, phase_step) != 0 &&
        player::pos_y::load(rdram, m) > static_cast<float>(surface_height::load(rdram, m) - 85) &&
        player::facing_pitch::load(rdram, m) >= 0) {
        sh(rdram, phase, static_cast<uint16_t>(lh(rdram, phase) + lh(rdram, phase_step)));
        if (lh(rdram, phase) >= 0) {
            const uint32_t body = player::object::load(rdram, m);
            // The offset goes to the drawn object's height; the player's own position is left
            // alone.
            drawn_y::store(rdram, body, drawn_y::load(rdram, body) + sine(rdram, lhu(rdram, phase)) * lwc1(rdram, amplitude));
            return;
        }
    }
    sh(rdram, phase_step, 0);
}

// The movement step of the group with strength a1 (s16).
GVDA_FUNC(func_80271704) {
    const uint32_t m = gpr(ctx, reg::a0);
    // Callers pass the strength sign-extended to a full word; the low 16 bits are what counts
    // here.
    const int16_t k = static_cast<int16_t>(gpr(ctx, reg::a1));
    call(rdram, ctx, GVDA_SLOT(func_80270E40), {m});
    call(rdram, ctx, GVDA_SLOT(func_80270FD8), {m});
    // A strength of 160 gives 16.0 and 300 gives 30.0.
    call(rdram, ctx, GVDA_SLOT(func_80270C94), {m, f32_to_bits(static_cast<float>(k) / 10.0f)});
    // The code returned by this step decides how the pitch is corrected below; codes other than 1,
    // 2 and 4 leave it as steered.
    const uint32_t r = call(rdram, ctx, GVDA_SLOT(func_80270918), {m});
    int16_t pitch = player::facing_pitch::load(rdram, m);
    if (r == 1) {
        // For code 1 the negated angle is a lower bound on the pitch. If the call returns 0x1000,
        // a pitch of -0x2000 is raised to -0x1000, and a higher pitch stays.
        const int16_t limit = static_cast<int16_t>(-static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_80252000), {m, 0xFFFF8000})));
        if (player::facing_pitch::load(rdram, m) < limit) {
            player::facing_pitch::store(rdram, m, limit);
        }
    } else if (r == 2) {
        // For code 2 the pitch drops by 256 per update until it is below -0x2FFF. The last drop
        // can start at -0x2FFF itself and end at -0x30FF.
        if (pitch >= -0x2FFF) {
            player::facing_pitch::store(rdram, m, static_cast<int16_t>(pitch - 256));
        }
    } else if (r == 4) {
        // For code 4 the pitch is pushed away from zero while the stick is centred, up to 0x3F00
        // either way. A pitch of exactly 0 takes the negative branch.
        if (controller::stick_processed_y::load(rdram, player::controller::load(rdram, m)) == 0.0f) {
            if (pitch > 0) {
                pitch = static_cast<int16_t>(pitch + 512);
                if (pitch >= 0x3F01) {
                    pitch = 0x3F00;
                }
            } else {
                pitch = static_cast<int16_t>(pitch - 512);
                if (pitch < -0x3F00) {
                    pitch = -0x3F00;
                }
            }
            player::facing_pitch::store(rdram, m, pitch);
        }
    }
    // Called after the corrections, so the pitch in the player record is already the final one for
    // this update.
    call(rdram, ctx, GVDA_SLOT(func_80270A74), {m});
    const uint32_t body = player::body_state::load(rdram, m);
    // The tilt is eased to 0 whatever the pitch, while func_802710C4 aims at half of a positive
    // pitch.
    eased_tilt::store(rdram, body,
                      static_cast<int16_t>(call(rdram, ctx, GVDA_SLOT(func_8037A860),
                                                {static_cast<uint32_t>(static_cast<int32_t>(eased_tilt::load(rdram, body))), 0,
                                                 512, 512})));
    call(rdram, ctx, GVDA_SLOT(func_8027163C), {m});
    call(rdram, ctx, GVDA_SLOT(func_80270110), {m, 1024});
}

// A sound on frames 0 and 12 of the drawn object's animation.
GVDA_FUNC(func_80271918) {
    const uint32_t m = gpr(ctx, reg::a0);
    // Callers run this before they set the animation, so the frame tested is the one the object
    // holds at that point.
    const int16_t frame = object::animation_frame::load(rdram, player::object::load(rdram, m));
    if (frame == 0 || frame == 12) {
        play_at_pelbo(rdram, ctx, m, 0x04348081);
    }
}

// Leaves the group with a jump out at the surface; v0 1 when it did.
GVDA_FUNC(func_8027197C) {
    const uint32_t m = gpr(ctx, reg::a0);
    // The added 1.5 widens the limit slightly: with the surface at 0, a height of -82 becomes -80
    // after truncation and still passes the depth test.
    const int32_t h = trunc_w(player::pos_y::load(rdram, m) + 1.5f);
    // The jump needs all four together: input bit 0x0002, a depth of about 80 or less, a pitch
    // that is not negative, and the stick's second axis below -60.
    if ((input(rdram, m) & 0x0002) == 0 || h < surface_height::load(rdram, m) - 80 || player::facing_pitch::load(rdram, m) < 0 ||
        !(controller::stick_processed_y::load(rdram, player::controller::load(rdram, m)) < -60.0f)) {
        result(ctx, 0);
        return;
    }
    call(rdram, ctx, GVDA_SLOT(func_8037897C), {player::pitch_rate::at(m), 0, 0, 0});
    player::vel_y::store(rdram, m, 62.0f);
    // With an object in hand a different jump action is chosen. Callers of func_8027197C test this
    // result for nonzero.
    result(ctx, set_action(rdram, ctx, m, player::held_object::load(rdram, m) != 0 ? 0x010008A3u : 0x01000889u));
}

// Action 0x300022D1.
GVDA_FUNC(func_80271D04) {
    const uint32_t m = gpr(ctx, reg::a0);
    // The exits are tried from left to right and the first one taken ends the handler, so the flag
    // exit outranks the dive, the timeout and the jump.
    if (flag_exit(rdram, ctx, m, 0x42F4, 1) || dive_exit(rdram, ctx, m, 0x300024E1) ||
        (timer(rdram, m) > 14 && leave(rdram, ctx, m, 0x300022C2)) || surface_exit(rdram, ctx, m)) {
        return;
    }
    // A press counts from timer 7 onward. At exactly 7 it also raises the strength; later presses
    // restart the stroke without a raise.
    if ((input(rdram, m) & 0x0080) != 0 && timer(rdram, m) >= 7) {
        if (timer(rdram, m) == 7) {
            raise_s(rdram);
        }
        leave(rdram, ctx, m, 0x300024D0, 1);
        return;
    }
    // Comes after the press test, so a press at 7 still raises the strength built up by earlier
    // strokes. Without a press, that strength falls back to 160.
    if (timer(rdram, m) > 6) {
        set_s(rdram, 160);
    }
    // Counted after the tests, so a timer that starts at 0 allows fifteen updates before the
    // timeout, with 3.75 taken off the speed in total.
    set_timer(rdram, m, timer(rdram, m) + 1u);
    add_speed(rdram, m, -0.25f);
    animate(rdram, ctx, m, 171);
    move(rdram, ctx, m, static_cast<uint32_t>(static_cast<int32_t>(s(rdram))));
    result(ctx, 0);
}

// Action 0x300022D2.
GVDA_FUNC(func_80271EB4) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (flag_exit(rdram, ctx, m, 0x42F4, 1) || dive_exit(rdram, ctx, m, 0x300024E1)) {
        return;
    }
    // While the bit is held he glides: the timer is forced to 1 and the strength to 160, which
    // gives up the bonus tested below.
    if ((input(rdram, m) & 0x0080) != 0) {
        ease_speed(rdram, ctx, m, 12.0f, 0.1f, 0.15f);
        set_timer(rdram, m, 1);
        set_s(rdram, 160);
        if (player::forward_speed::load(rdram, m) < 14.0f) {
            call(rdram, ctx, GVDA_SLOT(func_80271918), {m});
            animate(rdram, ctx, m, 172);
        }
        move(rdram, ctx, m, static_cast<uint32_t>(static_cast<int32_t>(s(rdram))));
        result(ctx, 0);
        return;
    }
    // A timer still at 0 means no gliding update came first, so a quick release raises the
    // strength by 10.
    if (timer(rdram, m) == 0) {
        raise_s(rdram);
    }
    leave(rdram, ctx, m, 0x300024D1);
}

// Action 0x300022D3.
GVDA_FUNC(func_8027202C) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (flag_exit(rdram, ctx, m, 0x42F5, 0) || object_exit(rdram, ctx, m)) {
        return;
    }
    // Counted before the other tests, so from a timer of 0 the first update works with 1.
    set_timer(rdram, m, timer(rdram, m) + 1u);
    if ((timer(rdram, m) == 17 && leave(rdram, ctx, m, 0x300024D5)) || dive_exit(rdram, ctx, m, 0x300024E0) ||
        surface_exit(rdram, ctx, m)) {
        return;
    }
    // The push comes in two parts: 0.5 per update for timer 1 to 5, nothing for 6 to 8, then 1.5
    // from 9 on. Running through to 16 adds 2.5 and 12, 14.5 in all.
    if (timer(rdram, m) < 6) {
        add_speed(rdram, m, 0.5f);
    }
    if (timer(rdram, m) > 8) {
        add_speed(rdram, m, 1.5f);
    }
    if (timer(rdram, m) >= 2) {
        // A press during timer 2 to 5 is remembered in the action state and used at 9, where the
        // timer goes back to 1 and the stroke repeats without a change of action.
        if (timer(rdram, m) < 6 && (input(rdram, m) & 0x0002) != 0) {
            player::action_state::store(rdram, m, 1);
        }
        if (timer(rdram, m) == 9 && player::action_state::load(rdram, m) == 1) {
            call(rdram, ctx, GVDA_SLOT(func_80250C7C), {m, 0});
            player::action_state::store(rdram, m, 0);
            set_timer(rdram, m, 1);
        }
    }
    // Placed after the restart, so a timer just set back to 1 starts the sound and the oscillation
    // again in the same update.
    if (timer(rdram, m) == 1) {
        play_at_pelbo(rdram, ctx, m, 0x04338081);
        call(rdram, ctx, GVDA_SLOT(func_802715EC), {m});
    }
    animate(rdram, ctx, m, 159);
    // This handler passes a fixed 160 and does not read the shared strength.
    move(rdram, ctx, m, 160);
    result(ctx, 0);
}

// Action 0x300022D4.
GVDA_FUNC(func_8027226C) {
    const uint32_t m = gpr(ctx, reg::a0);
    // Here the timeout is tested before the dive, the reverse of the order in func_80271D04.
    if (flag_exit(rdram, ctx, m, 0x42F5, 0) || object_exit(rdram, ctx, m) ||
        (timer(rdram, m) > 14 && leave(rdram, ctx, m, 0x300022C3)) || dive_exit(rdram, ctx, m, 0x300024E0) ||
        surface_exit(rdram, ctx, m)) {
        return;
    }
    // A press before timer 7 is ignored and the stroke goes on; from 7 on it leads back to the
    // next stroke below.
    if ((input(rdram, m) & 0x0080) == 0 || timer(rdram, m) < 7) {
        set_timer(rdram, m, timer(rdram, m) + 1u);
        add_speed(rdram, m, -0.25f);
        animate(rdram, ctx, m, 160);
        move(rdram, ctx, m, 160);
        result(ctx, 0);
        return;
    }
    leave(rdram, ctx, m, 0x300024D3);
}

// Action 0x300022D5.
GVDA_FUNC(func_802723F0) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (flag_exit(rdram, ctx, m, 0x42F5, 0) || object_exit(rdram, ctx, m) || dive_exit(rdram, ctx, m, 0x300024E0)) {
        return;
    }
    // Gliding lasts as long as the bit is held, and glide sets v0 to 0. The first update without
    // the bit changes the action.
    if ((input(rdram, m) & 0x0080) != 0) {
        glide(rdram, ctx, m, 161, 160);
        return;
    }
    leave(rdram, ctx, m, 0x300024D4);
}

// Action 0x300022D6: carrying an object, let go after 240 updates.
GVDA_FUNC(func_80272548) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (object_exit(rdram, ctx, m) || dive_exit(rdram, ctx, m, 0x300024E0)) {
        return;
    }
    // The old count is compared, so from 0 there are 240 full updates and the object is released
    // on the next one.
    const uint16_t old = timer(rdram, m);
    set_timer(rdram, m, old + 1u);
    if (old == 240) {
        // Written while the pointer is still in the player record, since the next line clears it.
        // Offset 0x134 is the same word that object_exit tests on the player's own object.
        sw(rdram, player::held_object::load(rdram, m) + 0x134, 0x00400000);
        player::held_object::store(rdram, m, 0);
        call(rdram, ctx, GVDA_SLOT(func_8024934C), {m});
        set_action(rdram, ctx, m, 0x300024D2);
    }
    // Runs even after the release above: the update still finishes its movement and v0 ends as 0.
    ease_speed(rdram, ctx, m, 30.0f, 2.0f, 1.0f);
    call(rdram, ctx, GVDA_SLOT(func_80271918), {m});
    animate(rdram, ctx, m, 161);
    // The strongest movement in this group: 300 is passed on as 30.0, the same number as the
    // target speed.
    move(rdram, ctx, m, 300);
    result(ctx, 0);
}
