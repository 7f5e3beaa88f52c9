// Rumble in state handlers, third group: the object ride, hanging from a ceiling, the
// swing at its end, the grab of a pole object, the launcher and the spin over an object.
#include "10_140.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch::rumble;

namespace {

// Per-frame handlers for six player states, working on the emulated machine's memory: a0 holds the
// player record, and v0 receives either a state change's result or 0. A handler tests its exits,
// then updates speed, angles and position, and finally picks an animation; rumble and pulse calls
// sit at the point where the matching motion happens. Several handlers keep their progress in the
// words at 0x10C and 0x110 of the model, but with different meanings and even different types, so
// these values hold only within one state. The two ceiling handlers share their exit tests through
// hanging_exits.
uint32_t interacting(uint8_t* rdram, uint32_t r) { return player::used_object::load(rdram, r); }
uint16_t input(uint8_t* rdram, uint32_t r) { return player::input::load(rdram, r); }
uint32_t argument(uint8_t* rdram, uint32_t r) { return player::action_argument::load(rdram, r); }
uint16_t phase(uint8_t* rdram, uint32_t r) { return player::action_state::load(rdram, r); }

// The three exits of the hanging states: no hold, a drop, no ceiling to hang from; the
// state change's v0, or 0 when none applies.
uint32_t hanging_exits(uint8_t* rdram, velkor_context* ctx, uint32_t r) {
    // Both ceiling handlers take a nonzero result as a state already changed and return it at
    // once. The order of the tests matters: with bit 0x80 clear and bit 0x8000 set in the same
    // frame, the first test wins and the state is 0x0100088C. The ceiling is looked at after both
    // input tests.
    const uint16_t v = input(rdram, r);
    if ((v & 0x80) == 0) {
        return change_state(rdram, ctx, r, 0x0100088C, 0);
    }
    if ((v & 0x8000) != 0) {
        return change_state(rdram, ctx, r, 0x008008A9, 0);
    }
    if (surface::kind::load(rdram, player::ceiling::load(rdram, r)) != 5) {
        return change_state(rdram, ctx, r, 0x0100088C, 0);
    }
    return 0;
}

} // namespace

// Riding an object: turns and leans by the stick, with a pulse while it turns hard.
GVDA_FUNC(func_8025E21C) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t w = player::controller::load(rdram, r);
    const uint32_t o = interacting(rdram, r);
    const uint32_t m = model_of(rdram, r);
    if ((input(rdram, r) & 0x8000) != 0 || player::display_value::load(rdram, r) < 0x100) {
        call_fn(rdram, ctx, fn::func_8025DD70, r);
        player::forward_speed::store(rdram, r, -2.0f);
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x010208B6, 0));
        return;
    }
    // The XOR with 0x8000 turns the 16-bit facing by half a turn, whatever its sign: 0x2000
    // becomes 0xA000.
    if ((input(rdram, r) & 0x2) != 0) {
        call_fn(rdram, ctx, fn::func_8025DD70, r);
        player::facing_yaw::store(rdram, r, static_cast<int16_t>(player::facing_yaw::load(rdram, r) ^ 0x8000));
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x03000886, 0));
        return;
    }
    const float d = lwc1(rdram, w + 8);
    if (d > 16.0f) {
        // Climbing stops 100 units under the object's height. The value at 0x110 of the model is
        // the current height on the object, and the 0.4 leaves room for float error at the limit.
        // The negated comparison also takes the branch for a NaN.
        const float limit = object::hit_height::load(rdram, o) - 100.0f;
        const uint32_t kind = call_fn(rdram, ctx, fn::func_80277FA8, 0x13, object::behaviour_script::load(rdram, o));
        if (!(object_field::scratch_110_f32::load(rdram, m) >= limit - 0.4f)) {
            set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x00100343, 0));
            return;
        }
        // Reached at the upper limit. A kind of 0x13000118 blocks this exit, as does a stick value
        // of 50 or less; the call then falls through to the plain turning branch below.
        if (kind != 0x13000118 && d > 50.0f) {
            set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x00100344, 0));
            return;
        }
    }
    if (!(d >= -16.0f)) {
        // The turn per frame builds up in the model's 0x10C word. The stick value is below -16
        // here, so subtracting twice the value adds to it: at -80 it grows by 160 a frame, from 0
        // to 160 to 320, until the cap of 0x1000 is met on the 26th frame.
        int32_t t = trunc_w(static_cast<float>(lw_s(rdram, m + 0x10C)) - 2.0f * d);
        if (t > 0x1000) {
            t = 0x1000;
        }
        sw(rdram, m + 0x10C, static_cast<uint32_t>(t));
        player::facing_yaw::store(rdram, r, static_cast<int16_t>(player::facing_yaw::load(rdram, r) + t));
        // The division is done on integers before the conversion, so the slide down moves in whole
        // units: a turn of 160 lowers the height by 0, one of 0x1000 by 16.
        object_field::scratch_110_f32::store(rdram, m,
                                             object_field::scratch_110_f32::load(rdram, m) - static_cast<float>(t / 256));
        if (call_fn(rdram, ctx, fn::func_80277F50, 0x13002AA4) == object::behaviour_script::load(rdram, o) &&
            player::pos_y::load(rdram, r) - player::floor_height::load(rdram, r) > 100.0f) {
            set_bits(rdram, player::frame_flags::at(r), 0x2000);
        }
        call_fn(rdram, ctx, fn::func_8025DE1C, r, 2);
        pulse(rdram, ctx);
        // The expression is twice t / 256, rounded toward zero and cut to a byte: t = 0x1000 gives
        // 32, t = 160 gives 0. Adding 255 first corrects the shift for negative values.
        call_fn(rdram, ctx, fn::func_803218D8, 1, static_cast<uint32_t>(((t < 0 ? t + 255 : t) >> 7) & 0xFE));
    } else {
        // Leaving the hard turn drops the built-up speed, so the next one starts again from 0. In
        // this branch the sideways stick turns the facing directly, by 16 angle units for each
        // stick unit: 50 to the side changes it by -800.
        sw(rdram, m + 0x10C, 0);
        player::facing_yaw::store(
            rdram, r,
            static_cast<int16_t>(trunc_w(static_cast<float>(player::facing_yaw::load(rdram, r)) + lwc1(rdram, w + 4) * -16.0f)));
    }
    if (call_fn(rdram, ctx, fn::func_8025DF04, r, 0) == 0) {
        animate(rdram, ctx, r, 0x0D);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Hanging still from a ceiling: rumbles once as it takes hold.
GVDA_FUNC(func_8025EF58) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint16_t t = player::action_timer::load(rdram, r);
    player::action_timer::store(rdram, r, static_cast<uint16_t>(t + 1));
    // t is the count before the increment, so the rumble comes in the one call that finds the
    // timer at 0 and does not restart while the hold lasts.
    if (t == 0) {
        rumble(rdram, ctx, 5, 80);
    }
    // This reads the timer after the increment above. Starting from 0, the 31st call is the first
    // that accepts the input; earlier presses go on to the ordinary exits.
    if ((input(rdram, r) & 0x1) != 0 && player::action_timer_s16::load(rdram, r) >= 31) {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x00200349, 0));
        return;
    }
    const uint32_t exit = hanging_exits(rdram, ctx, r);
    if (exit != 0) {
        set_gpr(ctx, reg::v0, exit);
        return;
    }
    animate(rdram, ctx, r, 0x35);
    call_fn(rdram, ctx, fn::func_80251120, r, 0x042DA081, 0x10000);
    call_fn(rdram, ctx, fn::func_8025EED0, r);
    // Unlike the exits above, this change does not hand its result on: v0 stays 0.
    if (call_fn(rdram, ctx, fn::func_80250940, r) != 0) {
        change_state(rdram, ctx, r, 0x00200349, 0);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Moving hand over hand along a ceiling: a one-frame rumble at each grip.
GVDA_FUNC(func_8025F1E4) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t exit = hanging_exits(rdram, ctx, r);
    if (exit != 0) {
        set_gpr(ctx, reg::v0, exit);
        return;
    }
    // The low bit of the state argument tells which hand is moving: 0 picks animation 0x5D, 1
    // picks 0x5C.
    animate(rdram, ctx, r, 0x5D ^ (argument(rdram, r) & 1));
    if (object::animation_frame::load(rdram, model_of(rdram, r)) == 12) {
        sound(rdram, ctx, r, 0x042DA081);
        rumble(rdram, ctx, 1, 30);
    }
    if (call_fn(rdram, ctx, fn::func_8025097C, r) != 0) {
        // The hand is switched before the input test, so a move to state 0x00200349 carries the
        // hand that comes next, and a continued movement plays the other animation in the next
        // frame.
        player::action_argument::store(rdram, r, argument(rdram, r) ^ 1);
        if ((state::input_word::load(rdram, r) & 0x20) != 0) {
            set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x00200349, argument(rdram, r)));
            return;
        }
    }
    if (call_fn(rdram, ctx, fn::func_8025ECFC, r) == 2) {
        change_state(rdram, ctx, r, 0x0100088C, 0);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Grabbing the pole object: waits for its flag, then leaves at the model's position.
GVDA_FUNC(func_8025FB90) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t m = model_of(rdram, r);
    const uint32_t f = object::interaction::load(rdram, m);
    if ((f & 0x4) == 0) {
        animate(rdram, ctx, r, 0x58);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // Bit 0x4 of the model's interaction word has arrived. Facing comes from the used object,
    // while the position comes from the vector at 0x20 of the model, so the player carries on from
    // where the model is drawn.
    player::facing_yaw::store(rdram, r, static_cast<int16_t>(object::heading::load(rdram, interacting(rdram, r))));
    copy_vector(rdram, ctx, player::pos_x::at(r), m + 0x20);
    rumble(rdram, ctx, 5, 60);
    // A negative forward speed selects 0x010208BE, zero or more 0x010208BD. The argument is the
    // inverse of bit 0x40 in the flags read at the top: 1 when the bit is clear, 0 when it is set.
    const uint32_t code = !(player::forward_speed::load(rdram, r) >= 0.0f) ? 0x010208BE : 0x010208BD;
    set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, code, (f & 0x40) == 0 ? 1 : 0));
}

// The launcher: climbs in, aims with the stick and is shot out with a strong rumble.
GVDA_FUNC(func_8025FC6C) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = interacting(rdram, r);
    const uint32_t m = model_of(rdram, r);
    switch (phase(rdram, r)) {
    case 0: {
        // Phase 0 runs once: it clears bit 0x1 of the model's node flags, hands the object to the
        // camera, stops the player and places him 350 units above the object's origin. The launch
        // in phase 2 sets the bit again, so a new way out of this state has to do the same.
        clear_half_bits(rdram, object::node_flags::at(m), 0x1);
        object::interaction::store(rdram, o, 0x8000);
        const uint32_t camera = player::area_camera::load(rdram, r);
        sh(rdram, camera + 0x1E, 1);
        sw(rdram, camera + 0x20, o);
        store_vector(rdram, ctx, player::vel_x::at(r), 0.0f, 0.0f, 0.0f);
        player::pos_x::store(rdram, r, object::pos_x::load(rdram, o));
        player::pos_y::store(rdram, r, object::pos_y::load(rdram, o) + 350.0f);
        player::pos_z::store(rdram, r, object::pos_z::load(rdram, o));
        player::action_state::store(rdram, r, 1);
        player::forward_speed::store(rdram, r, 0.0f);
        break;
    }
    case 1:
        // Waits until the object itself reports state 1. The object's heading is then kept at
        // 0x10C as the centre of aim, and the sideways offset at 0x110 starts from 0.
        if (object::state::load(rdram, o) == 1) {
            player::facing_pitch::store(rdram, r, static_cast<int16_t>(object::angle_x::load(rdram, o)));
            player::facing_yaw::store(rdram, r, static_cast<int16_t>(object::heading::load(rdram, o)));
            sw(rdram, m + 0x10C, static_cast<uint32_t>(object::heading::load(rdram, o)));
            sw(rdram, m + 0x110, 0);
            player::action_state::store(rdram, r, 2);
        }
        break;
    case 2: {
        const uint32_t w = player::controller::load(rdram, r);
        const int16_t old_pitch = player::facing_pitch::load(rdram, r);
        const int16_t old_yaw = player::facing_yaw::load(rdram, r);
        int16_t pitch = static_cast<int16_t>(old_pitch - trunc_w(lwc1(rdram, w + 8) * 10.0f));
        int32_t turn = lw_s(rdram, m + 0x110) - trunc_w(lwc1(rdram, w + 4) * 10.0f);
        // A full turn is 0x10000, so the pitch stays between 0 and about 80 degrees (0x38E3) and
        // the yaw within a quarter turn (0x4000) on either side of the centre. Clamping the offset
        // instead of the finished yaw keeps the limit right when the 16-bit yaw wraps.
        pitch = pitch < 0 ? static_cast<int16_t>(0) : (pitch > 0x38E3 ? static_cast<int16_t>(0x38E3) : pitch);
        turn = turn < -0x4000 ? -0x4000 : (turn > 0x4000 ? 0x4000 : turn);
        player::facing_pitch::store(rdram, r, pitch);
        sw(rdram, m + 0x110, static_cast<uint32_t>(turn));
        const int16_t yaw = static_cast<int16_t>(turn + lw_s(rdram, m + 0x10C));
        player::facing_yaw::store(rdram, r, yaw);
        if ((state::input_word::load(rdram, r) & 0x2) != 0) {
            const uint32_t i = angle_offset(pitch);
            const uint32_t j = angle_offset(yaw);
            // The speed of 100 is split by pitch, and the start is moved 120 units along the aim.
            // At a pitch of 0x2000 (45 degrees), forward and upward speed are each about 70.7, and
            // the start moves about 84.9 across and 84.9 up.
            player::forward_speed::store(rdram, r, cosine_at(rdram, i) * 100.0f);
            player::vel_y::store(rdram, r, sine_at(rdram, i) * 100.0f);
            player::pos_x::store(rdram, r,
                                 player::pos_x::load(rdram, r) + cosine_at(rdram, i) * 120.0f * sine_at(rdram, j));
            player::pos_y::store(rdram, r, player::pos_y::load(rdram, r) + sine_at(rdram, i) * 120.0f);
            player::pos_z::store(rdram, r,
                                 player::pos_z::load(rdram, r) + cosine_at(rdram, i) * 120.0f * cosine_at(rdram, j));
            sound(rdram, ctx, r, 0x04568081);
            sound(rdram, ctx, r, 0x501A5081);
            set_half_bits(rdram, object::node_flags::at(m), 0x1);
            change_state(rdram, ctx, r, 0x00880898, 0);
            rumble(rdram, ctx, 60, 70);
            object::state::store(rdram, o, 2);
            set_gpr(ctx, reg::v0, 0); // the flight runs from the next frame; no tail
            return;
        }
        // The comparison uses the clamped values, so pushing the stick against a limit gives
        // neither sound nor pulse.
        if (pitch != old_pitch || yaw != old_yaw) {
            sound(rdram, ctx, r, 0x1D192001);
            pulse_period(rdram, ctx, 0);
        }
        break;
    }
    default:
        break;
    }
    copy_vector(rdram, ctx, m + 0x20, player::pos_x::at(r));
    // The model receives yaw alone; the pitch stays in the player record until the launch uses it.
    store_angles(rdram, ctx, m + 0x1A, 0, player::facing_yaw::load(rdram, r), 0);
    animate(rdram, ctx, r, 0x88);
    set_gpr(ctx, reg::v0, 0);
}

// Spinning up over the object until above its height.
GVDA_FUNC(func_80260154) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t o = interacting(rdram, r);
    const uint32_t m = model_of(rdram, r);
    if (!(player::vel_y::load(rdram, r) >= 60.0f)) {
        player::vel_y::store(rdram, r, player::vel_y::load(rdram, r) + 1.0f);
    }
    float h = object_field::scratch_110_f32::load(rdram, m) + player::vel_y::load(rdram, r);
    if (h < 0.0f) {
        h = 0.0f;
    }
    object_field::scratch_110_f32::store(rdram, m, h);
    // Kept from before this frame's rotation, for the test near the end that detects a completed
    // turn.
    const int16_t s = state::spin_angle::load(rdram, r);
    if (h > object::hit_height::load(rdram, o)) {
        // The player leaves with an upward speed of at least 20, even if the height was reached
        // while rising slowly.
        if (!(player::vel_y::load(rdram, r) >= 20.0f)) {
            player::vel_y::store(rdram, r, 20.0f);
        }
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x108008A4, 1));
        return;
    }
    // The horizontal distance shrinks by 5 percent a frame, drawing the player toward the object's
    // axis while the steps below turn him around it.
    const float dx = (player::pos_x::load(rdram, r) - object::pos_x::load(rdram, o)) * 0.95f;
    const float dz = (player::pos_z::load(rdram, r) - object::pos_z::load(rdram, o)) * 0.95f;
    // Two rates build up separately: the body's spin by 0x100 a frame up to 0x3000, and the orbit
    // around the object by 0x100 up to 0x1000, which is 22.5 degrees a frame.
    if (player::heading_rate::load(rdram, r) < 0x3000) {
        player::heading_rate::store(rdram, r, static_cast<int16_t>(player::heading_rate::load(rdram, r) + 0x100));
    }
    if (lw_s(rdram, m + 0x10C) < 0x1000) {
        sw(rdram, m + 0x10C, lw(rdram, m + 0x10C) + 0x100);
    }
    state::spin_angle::store(rdram, r,
                             static_cast<int16_t>(state::spin_angle::load(rdram, r) + player::heading_rate::load(rdram, r)));
    const uint32_t k = angle_offset(lw_s(rdram, m + 0x10C));
    const float s1 = sine_at(rdram, k);
    const float c1 = cosine_at(rdram, k);

    // The called functions take addresses in emulated memory, so the point and the result word
    // need a stack frame there. The point takes the 12 bytes from 0x20, and the surface pointer
    // follows at 0x2C.
    StackFrame frame(ctx, 0x38);
    const uint32_t point = frame.slot(0x20);
    const uint32_t found = frame.slot(0x2C);
    // Rotates the shortened offset about the object. With dx = 0, dz = 95 and an orbit step of
    // 0x1000, the new offset is about 36.4 in x and 87.8 in z.
    swc1(rdram, point, dz * s1 + dx * c1 + object::pos_x::load(rdram, o));
    swc1(rdram, point + 4, object::pos_y::load(rdram, o) + h);
    swc1(rdram, point + 8, dz * c1 - dx * s1 + object::pos_z::load(rdram, o));
    sw(rdram, found, 0);
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(50.0f));
    // x, y and z go by address and are read again afterwards, so a correction made to the point by
    // this call takes effect in the floor lookup.
    call_fn(rdram, ctx, fn::func_80380DE8, point, point + 4, point + 8, f32_to_bits(60.0f));
    // By the MIPS calling convention the first two floats travel in float registers and the third
    // as raw bits in an integer register, which is why z is loaded with lw. The floor height comes
    // back in f0.
    call_ff(rdram, ctx, fn::func_80381900, lwc1(rdram, point), lwc1(rdram, point + 4), lw(rdram, point + 8), found);
    const float floor = get_f32(ctx, 0);
    player::floor_height::store(rdram, r, floor);
    const uint32_t surface_found = lw(rdram, found);
    // With a floor below, the whole new point is accepted. Without one, x and z keep their old
    // values and only the height changes, not going below the returned floor height.
    if (surface_found != 0) {
        player::floor::store(rdram, r, surface_found);
        copy_vector(rdram, ctx, player::pos_x::at(r), point);
    } else {
        const float y = lwc1(rdram, point + 4);
        player::pos_y::store(rdram, r, y > floor ? y : floor);
    }

    player::action_timer::store(rdram, r, static_cast<uint16_t>(player::action_timer::load(rdram, r) + 1));
    animate(rdram, ctx, r, argument(rdram, r) == 0 ? 0x95 : 0x94);
    if (call_fn(rdram, ctx, fn::func_8025097C, r) != 0) {
        player::action_argument::store(rdram, r, 1);
    }
    // The spin angle is a signed 16-bit value and the rate is positive, so it becomes smaller only
    // on wrapping: 0x7000 + 0x3000 gives -0x6000. The sound thus plays once per turn.
    if (state::spin_angle::load(rdram, r) < s) {
        sound(rdram, ctx, r, 0x04388081);
    }
    copy_vector(rdram, ctx, m + 0x20, player::pos_x::at(r));
    store_angles(rdram, ctx, m + 0x1A, 0,
                 static_cast<int16_t>(state::spin_angle::load(rdram, r) + player::facing_yaw::load(rdram, r)), 0);
    pulse(rdram, ctx);
    set_gpr(ctx, reg::v0, 0);
}
