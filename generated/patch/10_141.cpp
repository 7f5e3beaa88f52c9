// Rumble in state handlers, second group: the triple jump, the landing air step, the
// burnt jump, the shot from a cannon-like launcher, the flight, the pole, the wall kick
// and the twirl.
#include "10_140.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch::rumble;

namespace {

// One float per argument 0 to 2, at 4 bytes each. jump_limits starts 12 bytes later, so an index
// of 3 would already read the first limit; func_8026CF28 checks the argument before it uses either
// table.
constexpr uint32_t jump_speeds = 0x8081086C;  // f32 x3 by the state argument
constexpr uint32_t jump_limits = 0x80810878;  // f32 x3
constexpr uint32_t variation = global::variation_counter;

// These helpers read the record afresh on each call, so a state, argument or phase changed by a
// callee is seen at the next use.
uint32_t state_code(uint8_t* rdram, uint32_t r) { return player::action::load(rdram, r); }
uint32_t argument(uint8_t* rdram, uint32_t r) { return player::action_argument::load(rdram, r); }
// Each handler gives the phase its own meaning. The flight, the pole, the wall kick and the twirl
// go from 0 to 1 when their first animation is done; the burnt jump counts its weak bounces with
// it.
uint16_t phase(uint8_t* rdram, uint32_t r) { return player::action_state::load(rdram, r); }
void set_phase(uint8_t* rdram, uint32_t r, uint16_t p) { player::action_state::store(rdram, r, p); }

// func_80286188(q, the second byte at q, 1).
void restore_mode(uint8_t* rdram, velkor_context* ctx, uint32_t q) { set_mode(rdram, ctx, q, lbu(rdram, q + 1)); }

} // namespace

// The jump of three heights: the first frame takes its speed from the patch tables.
GVDA_FUNC(func_8026CF28) {
    const uint32_t r = gpr(ctx, reg::a0);
    // The timer is a first-frame latch here: it is set to 1 below and not counted further. An
    // argument above 2 skips the speeds but still sets the latch and runs the rest of the handler.
    if (player::action_timer::load(rdram, r) == 0) {
        const uint32_t a = argument(rdram, r);
        if (a <= 2) { // the tables have three entries
            player::vel_y::store(rdram, r, lwc1(rdram, jump_speeds + 4 * a));
            const float limit = lwc1(rdram, jump_limits + 4 * a);
            sound(rdram, ctx, r, limit < 40.0f ? 0x306C4081 : 0x306D4081);
            // Despite its name the limit is a lower bound: a slower jump is raised to it and a
            // faster one keeps its speed.
            if (!(player::forward_speed::load(rdram, r) >= limit)) {
                set_speed(rdram, ctx, r, limit);
            }
        }
        player::action_timer::store(rdram, r, 1);
    }
    call_fn(rdram, ctx, fn::func_8025163C, r, 0x04008081, 0);
    animate(rdram, ctx, r, 0x88);
    call_fn(rdram, ctx, fn::func_8026AA48, r);
    switch (move(rdram, ctx, r)) {
    case 1: {
        const uint32_t a = argument(rdram, r);
        // Landings chain the jumps: argument 0 leads to 1 and 1 to 2 in the same state code.
        // Landing with 2 or more ends the chain.
        if (a < 2) {
            change_state(rdram, ctx, r, 0x08AE, a + 1);
        } else {
            // The object's address comes from the held-object field, so the object is marked
            // before the next line clears that field.
            object::interaction::store(rdram, player::held_object::load(rdram, r), 0x00400000);
            player::held_object::store(rdram, r, 0);
            change_state(rdram, ctx, r, 0x008C0453, 0);
        }
        rumble(rdram, ctx, 5, 80);
        set_bits(rdram, player::frame_flags::at(r), 0x10000);
        break;
    }
    case 2:
        call_fn(rdram, ctx, fn::func_802552FC, r, 0);
        break;
    case 6:
        call_fn(rdram, ctx, fn::func_8026A12C, r);
        break;
    default:
        break;
    }
    // Uses the speeds as the move left them. The vertical speed is negated for the angle, where
    // func_8026E968 negates the resulting pitch instead.
    object::node_angle_x::store(rdram, model_of(rdram, r),
                                angle_of(rdram, ctx, player::forward_speed::load(rdram, r), -player::vel_y::load(rdram, r)));
    set_gpr(ctx, reg::v0, 0);
}

// One air step at speed V (a1 landing state X, a2 fall-damage state Y, a3 animation A,
// V at sp+0x10); v0 = the movement outcome.
GVDA_FUNC(func_8026D1B0) {
    // All five arguments are copied to locals before the first call, because callees take their
    // own arguments through the same registers.
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t x = gpr(ctx, reg::a1);
    const uint32_t y = gpr(ctx, reg::a2);
    const uint32_t a = gpr(ctx, reg::a3);
    const float v = bits_to_f32(stack_arg(rdram, ctx, 0));
    set_speed(rdram, ctx, r, v);
    const uint32_t outcome = move(rdram, ctx, r);
    switch (outcome) {
    case 0:
        animate(rdram, ctx, r, a);
        break;
    case 1:
        // Tested before the landing calls below, which can replace the state code. A landing that
        // func_8026A494 accepts then issues a second, stronger request from bounce_landing().
        if (state_code(rdram, r) != 0x010208B6) {
            rumble(rdram, ctx, 5, 40);
        }
        if (call_fn(rdram, ctx, fn::func_8026A494, r) != 0) {
            bounce_landing(rdram, ctx, r);
        } else if (call_fn(rdram, ctx, fn::func_8026A224, r, y) == 0) {
            // For these two codes the next state receives the pending damage byte as its argument.
            // Any other code hands on its own argument unchanged.
            const uint32_t code = state_code(rdram, r);
            const uint32_t next_argument = code == 0x010208BD || code == 0x010208BE
                                               ? state::pending_damage::load(rdram, r)
                                               : argument(rdram, r);
            change_state(rdram, ctx, r, x, next_argument);
        }
        break;
    case 2:
        animate(rdram, ctx, r, 2);
        call_fn(rdram, ctx, fn::func_802552FC, r, 0);
        stop_rising(rdram, r);
        // The rebound uses the speed passed in, not the one now in the record: a step asked for 16
        // leaves at -16.
        set_speed(rdram, ctx, r, -v);
        break;
    case 6:
        call_fn(rdram, ctx, fn::func_8026A12C, r);
        break;
    default:
        break;
    }
    // The outcome was saved before any state change, so the caller learns what the move met even
    // when the state is already a new one.
    set_gpr(ctx, reg::v0, outcome);
}

// The burnt jump: bounces on lava with damage and a rumble.
GVDA_FUNC(func_8026E2B4) {
    const uint32_t r = gpr(ctx, reg::a0);
    // The bit tested is the one handed to func_80251120. While it is clear, the opening sound and
    // rumble are requested; once it is set they stay quiet.
    if ((player::state_flags::load(rdram, r) & 0x20000) == 0) {
        call_fn(rdram, ctx, fn::func_80251120, r, 0x2414A081, 0x20000);
        rumble(rdram, ctx, 5, 80);
    }
    // With input bit 0x1 clear the forward speed drifts toward 0 by 0.35 a frame, for example from
    // 7.0 to 6.65. With the bit set it is left alone here.
    if ((state::input_word::load(rdram, r) & 0x1) == 0) {
        player::forward_speed::store(rdram, r, approach_f(rdram, ctx, player::forward_speed::load(rdram, r), 0.0f, 0.35f, 0.35f));
    }
    call_fn(rdram, ctx, fn::func_8026ACD8, r);
    switch (move(rdram, ctx, r)) {
    case 1:
        if (floor_type(rdram, r) == 1) {
            // Each touch of floor type 1 starts the weak-bounce count again, so the two bounces
            // below are counted from the last such touch.
            set_phase(rdram, r, 0);
            const uint32_t flags = player::state_flags::load(rdram, r);
            // Flag 0x4 prevents the damage but not the bounce, sound or rumble. Flag 0x10 lowers
            // the amount from 18 to 12, added to whatever is still pending.
            if ((flags & 0x4) == 0) {
                state::pending_damage::store(
                    rdram, r, static_cast<uint8_t>(state::pending_damage::load(rdram, r) + ((flags & 0x10) != 0 ? 12 : 18)));
            }
            player::vel_y::store(rdram, r, 84.0f);
            sound(rdram, ctx, r, 0x2414A081);
            rumble(rdram, ctx, 5, 80);
        } else {
            call_fn(rdram, ctx, fn::func_80251574, r, 0x04188081);
            // On other floors the first two falling contacts bounce weakly: a vertical speed of
            // -50 becomes 20 and the forward speed is halved. The phase goes 0, 1, 2, and the next
            // contact changes the state.
            if (phase(rdram, r) < 2 && !(player::vel_y::load(rdram, r) >= 0.0f)) {
                player::vel_y::store(rdram, r, player::vel_y::load(rdram, r) * -0.4f);
                set_speed(rdram, ctx, r, player::forward_speed::load(rdram, r) * 0.5f);
                set_phase(rdram, r, static_cast<uint16_t>(phase(rdram, r) + 1));
            } else {
                change_state(rdram, ctx, r, 0x08000239, 0);
            }
        }
        break;
    case 2:
        call_fn(rdram, ctx, fn::func_802552FC, r, 0);
        break;
    case 6:
        call_fn(rdram, ctx, fn::func_8026A12C, r);
        break;
    default:
        break;
    }
    animate(rdram, ctx, r, 0x29);
    // Evaluated after the move, so a bounce made in this frame already counts as rising. The flag
    // is set on any such rising frame, but the sound needs phase 0, which the first weak bounce
    // ends.
    if ((lh(rdram, player::area::load(rdram, r) + 0x02) & 7) != 2 && (player::state_flags::load(rdram, r) & 0x4) == 0 &&
        player::vel_y::load(rdram, r) > 0.0f) {
        set_bits(rdram, player::frame_flags::at(r), 0x800);
        if (phase(rdram, r) == 0) {
            sound(rdram, ctx, r, 0x14100001);
        }
    }
    // The gauge floor of 255 that the slides keep in this same field also passes this test.
    if (player::display_value::load(rdram, r) < 0x100) {
        call_fn(rdram, ctx, fn::func_8024A9CC, r, 0x12);
    }
    sb(rdram, player::body_state::load(rdram, r) + 0x05, 8);
    pulse(rdram, ctx);
    set_gpr(ctx, reg::v0, 0);
}

// Shot through the air: pitches with the flight and rumbles on landing.
GVDA_FUNC(func_8026E968) {
    const uint32_t r = gpr(ctx, reg::a0);
    // The mode pair is fetched before the state can change; both the landing and the wall case
    // below restore the mode through it.
    const uint32_t q = mode_pair(rdram, r);
    if (lbu(rdram, q) != 3) {
        sh(rdram, player::area_camera::load(rdram, r) + 0x1E, 2);
    }
    set_speed(rdram, ctx, r, player::forward_speed::load(rdram, r));
    call_fn(rdram, ctx, fn::func_80251120, r, 0x24048081, 0x20000);
    switch (move(rdram, ctx, r)) {
    case 0: {
        animate(rdram, ctx, r, 0x15);
        // The pitch follows the actual flight path, taken from forward and vertical speed after
        // the move. The record keeps it as computed and the model gets it negated, as in the dive.
        const int16_t p = angle_of(rdram, ctx, player::forward_speed::load(rdram, r), player::vel_y::load(rdram, r));
        player::facing_pitch::store(rdram, r, p);
        object::node_angle_x::store(rdram, model_of(rdram, r), static_cast<int16_t>(-p));
        break;
    }
    case 1:
        change_state(rdram, ctx, r, 0x00880456, 0);
        // The pitch is rewritten on every free frame, so it has to be cleared on leaving, here and
        // in the wall case, or the next state would start with the tilt of the flight.
        player::facing_pitch::store(rdram, r, 0);
        restore_mode(rdram, ctx, q);
        rumble(rdram, ctx, 5, 80);
        break;
    case 2:
        set_speed(rdram, ctx, r, -16.0f);
        player::facing_pitch::store(rdram, r, 0);
        stop_rising(rdram, r);
        set_bits(rdram, player::frame_flags::at(r), 0x2);
        change_state(rdram, ctx, r, 0x010208B0, 0);
        restore_mode(rdram, ctx, q);
        break;
    case 6:
        call_fn(rdram, ctx, fn::func_8026A12C, r);
        break;
    default:
        break;
    }
    // Checked after the switch, so it uses the vertical speed the move left. Flag 0x8 together
    // with a falling speed moves the shot on to 0x10880899.
    if ((player::state_flags::load(rdram, r) & 0x8) != 0 && !(player::vel_y::load(rdram, r) >= 0.0f)) {
        change_state(rdram, ctx, r, 0x10880899, 0);
    }
    // Drag of 0.05 a frame with a floor of 10, worked in double and compared before rounding to
    // float. A speed of 10.03 gives 9.98 and is set back to 10 through set_speed(), which also
    // renews the horizontal velocity.
    const double slower = static_cast<double>(player::forward_speed::load(rdram, r)) - 0.05;
    player::forward_speed::store(rdram, r, static_cast<float>(slower));
    if (slower < 10.0) {
        set_speed(rdram, ctx, r, 10.0f);
    }
    if (player::vel_y::load(rdram, r) > 0.0f) {
        set_bits(rdram, player::frame_flags::at(r), 0x1);
    }
    pulse(rdram, ctx);
    set_gpr(ctx, reg::v0, 0);
}

// The flight: climbs and dives by the pitch; rumbles for 50 frames as it climbs out of a
// dive fast enough.
GVDA_FUNC(func_8026EC00) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t q = mode_pair(rdram, r);
    // The mode as the frame found it. The early exits restore the previous mode only if this was
    // 3, the mode set for the flight below.
    const uint8_t c = lbu(rdram, q);
    if ((player::input::load(rdram, r) & 0x8000) != 0) {
        if (c == 3) {
            restore_mode(rdram, ctx, q);
        }
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x008008A9, 1));
        return;
    }
    if ((player::state_flags::load(rdram, r) & 0x8) == 0) {
        if (c == 3) {
            restore_mode(rdram, ctx, q);
        }
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x0100088C, 0));
        return;
    }
    // The pitch before this frame's steering, needed at the end to notice the change from diving
    // to climbing. It has to be read before func_8026B17C and the move.
    const int16_t s = player::facing_pitch::load(rdram, r);
    if (c != 3) {
        set_mode(rdram, ctx, q, 3);
    }
    const uint32_t m = model_of(rdram, r);
    if (phase(rdram, r) == 0) {
        // A nonzero argument opens with animation 0xCF and a sound on its frame 1, zero with 0x5B.
        // Both lead to 0x2A and phase 1 once func_80250940 returns nonzero.
        if (argument(rdram, r) != 0) {
            animate(rdram, ctx, r, 0xCF);
            if (object::animation_frame::load(rdram, m) == 1) {
                sound(rdram, ctx, r, 0x04378081);
            }
        } else {
            animate(rdram, ctx, r, 0x5B);
        }
        if (call_fn(rdram, ctx, fn::func_80250940, r) != 0) {
            // Argument 2 asks for one extra call when the opening animation is done. Lowering it
            // to 1 records that the call was made.
            if (argument(rdram, r) == 2) {
                call_fn(rdram, ctx, fn::func_8024983C, 0);
                player::action_argument::store(rdram, r, 1);
            }
            animate(rdram, ctx, r, 0x2A);
            set_phase(rdram, r, 1);
        }
    }
    call_fn(rdram, ctx, fn::func_8026B17C, r);
    switch (move(rdram, ctx, r)) {
    case 0:
        object::node_angle_x::store(rdram, m, static_cast<int16_t>(-player::facing_pitch::load(rdram, r)));
        object::node_angle_z::store(rdram, m, player::facing_roll::load(rdram, r));
        // A free frame resets the contact timer, so the next contact without a wall sounds at
        // once.
        player::action_timer::store(rdram, r, 0);
        break;
    case 1:
        change_state(rdram, ctx, r, 0x00880456, 0);
        animate(rdram, ctx, r, 0x88);
        call_fn(rdram, ctx, fn::func_80250C7C, r, 7);
        player::facing_pitch::store(rdram, r, 0);
        restore_mode(rdram, ctx, q);
        rumble(rdram, ctx, 5, 60);
        break;
    case 2:
        // Outcome 2 covers two cases. With a wall record the flight ends in a rebound; without one
        // it goes on with the nose pushed down.
        if (player::wall::load(rdram, r) != 0) {
            set_speed(rdram, ctx, r, -16.0f);
            player::facing_pitch::store(rdram, r, 0);
            stop_rising(rdram, r);
            sound(rdram, ctx, r, (player::state_flags::load(rdram, r) & 0x4) != 0 ? 0x04428081 : 0x0445A081);
            set_bits(rdram, player::frame_flags::at(r), 0x2);
            change_state(rdram, ctx, r, 0x010208B0, 0);
            restore_mode(rdram, ctx, q);
        } else {
            const uint16_t t = player::action_timer::load(rdram, r);
            player::action_timer::store(rdram, r, static_cast<uint16_t>(t + 1));
            if (t == 0) {
                sound(rdram, ctx, r, 0x0444C081);
            }
            // The timer wraps at 30, so lasting contact repeats the sound every 30 frames: t = 29
            // stores 30, is reset to 0 here, and the next frame sounds again.
            if (t + 1 == 30) {
                player::action_timer::store(rdram, r, 0);
            }
            // The nose drops 0x200 per frame of contact and stops at -0x2AAA: from -0x2A00 the
            // step would give -0x2C00, which is clamped. The model's angles are set here as well
            // because the free-flight case does not run.
            int16_t pitch = static_cast<int16_t>(player::facing_pitch::load(rdram, r) - 0x200);
            if (pitch < -0x2AAA) {
                pitch = -0x2AAA;
            }
            player::facing_pitch::store(rdram, r, pitch);
            object::node_angle_x::store(rdram, m, static_cast<int16_t>(-pitch));
            object::node_angle_z::store(rdram, m, player::facing_roll::load(rdram, r));
        }
        break;
    case 6:
        call_fn(rdram, ctx, fn::func_8026A12C, r);
        break;
    default:
        break;
    }
    // Read again after the switch. A landing or wall hit has cleared the pitch by now, so neither
    // test below fires in such a frame.
    const int16_t p = player::facing_pitch::load(rdram, r);
    const float speed = player::forward_speed::load(rdram, r);
    if (p > 0x800 && !(speed < 48.0f)) {
        set_bits(rdram, player::frame_flags::at(r), 0x1);
    }
    // True only in the frame where the pitch goes from zero or below to above zero: s = -0x100 and
    // p = 0x100 pass, and in the next frame s is already positive. This keeps the long rumble to
    // one request per climb-out.
    if (s <= 0 && p > 0 && !(speed < 48.0f)) {
        sound(rdram, ctx, r, 0x04568081);
        // The remainder picks one of five neighbouring codes by changing bits 16 and up: a counter
        // of 7 gives 2 and so 0x242D8081.
        sound(rdram, ctx, r, 0x242B8081 + ((lw(rdram, variation) % 5) << 16));
        rumble(rdram, ctx, 50, 40);
    }
    sound(rdram, ctx, r, 0x14170001);
    call_fn(rdram, ctx, fn::func_80251274, r);
    set_gpr(ctx, reg::v0, 0);
}

// On the pole of the interacting object until the model's flag lets go.
GVDA_FUNC(func_8026F158) {
    const uint32_t r = gpr(ctx, reg::a0);
    // Taken before the state change at the end, because the release writes to the object through
    // this address.
    const uint32_t o = player::used_object::load(rdram, r);
    const uint32_t m = model_of(rdram, r);
    // Holding on needs both input bit 0x80 set and the model's bit 0x80 clear. Losing either one
    // falls through to the release below.
    if ((state::input_word::load(rdram, r) & 0x80) != 0 && (object_field::status_byte_137::load(rdram, m) & 0x80) == 0) {
        player::pos_x::store(rdram, r, object::pos_x::load(rdram, o));
        // The record hangs 92.5 below the object's origin: an object at height 1000 puts it at
        // 907.5. All three coordinates are copied each frame, so it follows a moving object.
        player::pos_y::store(rdram, r, object::pos_y::load(rdram, o) - 92.5f);
        player::pos_z::store(rdram, r, object::pos_z::load(rdram, o));
        player::facing_yaw::store(rdram, r, static_cast<int16_t>(0x4000 - object::heading_s16::load(rdram, o)));
        if (phase(rdram, r) == 0) {
            animate(rdram, ctx, r, 0x35);
            if (call_fn(rdram, ctx, fn::func_80250940, r) != 0) {
                animate(rdram, ctx, r, 0x2B);
                set_phase(rdram, r, 1);
            }
        }
        // No move() runs while hanging, so the velocity is held at zero and the model's position
        // and angles are written directly.
        store_vector(rdram, ctx, player::vel_x::at(r), 0.0f, 0.0f, 0.0f);
        store_vector(rdram, ctx, m + 0x20, player::pos_x::load(rdram, r), player::pos_y::load(rdram, r),
                     player::pos_z::load(rdram, r));
        // Subtracting from 0x4000 a second time undoes the first, so the model gets the object's
        // own heading: heading 0x1000 gives facing 0x3000, and the model turns to 0x1000.
        store_angles(rdram, ctx, m + 0x1A, 0, static_cast<int16_t>(0x4000 - player::facing_yaw::load(rdram, r)), 0);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The release clears the object's interaction and stamps it with the current frame counter
    // before the record changes state.
    object::interaction::store(rdram, o, 0);
    object_field::word_110::store(rdram, o, lw_s(rdram, global::frame_counter));
    call_fn(rdram, ctx, fn::func_80251120, r, 0x24058081, 0x20000);
    rumble(rdram, ctx, 4, 40);
    set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x0100088C, 0));
}

// The wall kick: its animation with a rumble at the kick, then the air step.
GVDA_FUNC(func_8026F2EC) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t q = mode_pair(rdram, r);
    const uint8_t c = lbu(rdram, q);
    const uint16_t input = player::input::load(rdram, r);
    // 0xA000 covers the bits 0x8000 and 0x2000. With both set, 0x2000 decides, the same priority
    // as in func_8026B814.
    if ((input & 0xA000) != 0) {
        if (c == 3) {
            restore_mode(rdram, ctx, q);
        }
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, (input & 0x2000) != 0 ? 0x0188088A : 0x008008A9, 0));
        return;
    }
    call_fn(rdram, ctx, fn::func_8025163C, r, 0x04008081, 0x24048081);
    const uint32_t m = model_of(rdram, r);
    // Also set when phase 0 ends below, so the frame-1 sound of the second animation can play in
    // the very frame that selects it.
    bool second = phase(rdram, r) == 1;
    if (phase(rdram, r) == 0) {
        animate(rdram, ctx, r, 0xD0);
        if (object::animation_frame::load(rdram, m) == 7) {
            sound(rdram, ctx, r, 0x04378081);
        }
        // The kick's rumble is tied to the change of phase, so it is requested once and not on
        // every frame of the second animation.
        if (call_fn(rdram, ctx, fn::func_8025097C, r) != 0) {
            animate(rdram, ctx, r, 0x6F);
            rumble(rdram, ctx, 8, 80);
            set_phase(rdram, r, 1);
            second = true;
        }
    }
    if (second && object::animation_frame::load(rdram, m) == 1) {
        sound(rdram, ctx, r, 0x04378081);
    }
    // The change comes while the record may still be rising slightly, at any vertical speed below
    // 4. The forward speed is first raised to at least 32. There is no return, so the timer and
    // the air step still run in this frame.
    if (!(player::vel_y::load(rdram, r) >= 4.0f)) {
        if (c != 3) {
            set_mode(rdram, ctx, q, 3);
        }
        if (player::forward_speed::load(rdram, r) < 32.0f) {
            set_speed(rdram, ctx, r, 32.0f);
        }
        change_state(rdram, ctx, r, 0x10880899, 1);
    }
    const uint16_t t = player::action_timer::load(rdram, r);
    player::action_timer::store(rdram, r, static_cast<uint16_t>(t + 1));
    // t is the count before the increment, so starting from 0 this is the eleventh frame. Mode 3
    // is requested then if the frame did not begin in it.
    if (t == 10 && c != 3) {
        set_mode(rdram, ctx, q, 3);
    }
    call_fn(rdram, ctx, fn::func_8026AA48, r);
    switch (move(rdram, ctx, r)) {
    case 1:
        if (call_fn(rdram, ctx, fn::func_8026A494, r) != 0) {
            bounce_landing(rdram, ctx, r);
        } else if (call_fn(rdram, ctx, fn::func_8026A224, r, 0x00020460) == 0) {
            change_state(rdram, ctx, r, 0x04000472, 0);
        }
        break;
    case 2:
        call_fn(rdram, ctx, fn::func_802552FC, r, 0);
        break;
    case 6:
        call_fn(rdram, ctx, fn::func_8026A12C, r);
        break;
    default:
        break;
    }
    set_gpr(ctx, reg::v0, 0);
}

// The twirl: tilts the model by the stick, rumbles at the first frame of its spin.
GVDA_FUNC(func_8026F660) {
    const uint32_t r = gpr(ctx, reg::a0);
    // Magnitude and both yaws are read before the calls below, so the tilt at the end uses the
    // stick and facing the frame began with.
    const float magnitude = player::intended_magnitude::load(rdram, r);
    const int16_t f = player::facing_yaw::load(rdram, r);
    const int16_t g = player::intended_yaw::load(rdram, r);
    call_fn(rdram, ctx, fn::func_80251120, r, 0x240C8081, 0x20000);
    const uint32_t m = model_of(rdram, r);
    if (phase(rdram, r) != 0) {
        animate(rdram, ctx, r, 0x15);
    } else {
        animate(rdram, ctx, r, 0xCF);
        // The rumble is bound to animation frame 1 and phase 0, and phase 1 switches to animation
        // 0x15 without one.
        if (object::animation_frame::load(rdram, m) == 1) {
            sound(rdram, ctx, r, 0x04378081);
            rumble(rdram, ctx, 8, 80);
        }
        if (call_fn(rdram, ctx, fn::func_8025097C, r) != 0) {
            set_phase(rdram, r, 1);
        }
    }
    call_fn(rdram, ctx, fn::func_8026AA48, r);
    switch (move(rdram, ctx, r)) {
    case 1:
        change_state(rdram, ctx, r, 0x00880456, 0);
        break;
    // The twirl stays in its state on a wall and only has its speed set to -16. Other outcomes
    // besides the landing need nothing here.
    case 2:
        set_speed(rdram, ctx, r, -16.0f);
        break;
    default:
        break;
    }
    // Scales the magnitude so that 32 gives 1, the full tilt of 6144 about x or 4096 about z.
    const float k = magnitude * 0.03125f;
    // Yaw difference as a byte offset into the tables: the mask drops the low four bits and any
    // sign extension, and the shift leaves 4 bytes per entry. At full magnitude, equal yaws give x
    // = 6144 and z = 0; a difference of 0x4000 gives offset 0x1000, a quarter turn, so the tilt is
    // all in z at -4096.
    const uint32_t i = (static_cast<uint32_t>(g - f) & 0xFFF0) >> 2;
    object::node_angle_x::store(rdram, m, static_cast<int16_t>(trunc_w(k * 6144.0f * cosine_at(rdram, i))));
    object::node_angle_z::store(rdram, m, static_cast<int16_t>(trunc_w(k * -4096.0f * sine_at(rdram, i))));
    set_gpr(ctx, reg::v0, 0);
}
