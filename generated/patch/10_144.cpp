// Rumble in state handlers, fifth group: the crawl, the slide on the belly, the ground
// step of a slide, the stop, and two slide kicks.
#include "10_140.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch::rumble;

namespace {

uint16_t input(uint8_t* rdram, uint32_t r) { return player::input::load(rdram, r); }
uint32_t surface_sound(uint8_t* rdram, uint32_t r) { return player::surface_sound_offset::load(rdram, r); }

// The kick out of a slide: the buttons of the frame, without the hold bit 0x8.
bool kick_pressed(uint8_t* rdram, uint32_t r) {
    const uint16_t v = input(rdram, r);
    // Bit 0x8 blocks the kick outright; without it either bit of 0x2002 is enough. So 0x2000 and
    // 0x0002 pass, while 0x200A does not.
    return (v & 0x8) == 0 && (v & 0x2002) != 0;
}

} // namespace

// Crawling: turns, steps, and pulses with the step sound.
GVDA_FUNC(func_80267504) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint16_t v = input(rdram, r);
    // The exits are tested in order, so with 0x2 and 0x8000 both set the 0x2 state wins. Both
    // return before the ground step, so a frame that leaves here makes no step sound and no pulse.
    if ((v & 0x2) != 0) {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x0281089A, 0));
        return;
    }
    if ((v & 0x8000) != 0) {
        call_fn(rdram, ctx, fn::func_8024C618, r);
        // Raises a slow crawl to 24 before the state changes and leaves a faster one alone: 10
        // becomes 24, 30 stays 30. The negated comparison also sends a NaN speed to 24.
        if (!(player::forward_speed::load(rdram, r) >= 24.0f)) {
            set_speed(rdram, ctx, r, 24.0f);
        }
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x04808459, 0));
        return;
    }
    // Saved before func_80264E18 and func_80255D88 run, so func_802661CC below gets the yaw from
    // the start of the frame even if those calls turn the player.
    const int16_t y = player::facing_yaw::load(rdram, r);
    call_fn(rdram, ctx, fn::func_80264E18, r);
    animate(rdram, ctx, r, player::action_argument::load(rdram, r) == 0 ? 0x6D : 0x47);
    // Result 1 has no case and simply goes on. After 0 or 2 the state has changed, yet the rest of
    // the handler still runs and v0 ends as 0, unlike the early exits, which hand back what
    // change_state returned.
    switch (call_fn(rdram, ctx, fn::func_80255D88, r)) {
    case 0:
        change_state(rdram, ctx, r, 0x0081089B, 0);
        break;
    case 2:
        call_fn(rdram, ctx, fn::func_8024C618, r);
        sound(rdram, ctx, r, (player::state_flags::load(rdram, r) & 0x4) != 0 ? 0x04428081 : 0x0445A081);
        set_bits(rdram, player::frame_flags::at(r), 0x2);
        change_state(rdram, ctx, r, 0x00020462, 0);
        break;
    default:
        break;
    }
    call_fn(rdram, ctx, fn::func_802661CC, r, static_cast<uint32_t>(static_cast<int32_t>(y)));
    sound(rdram, ctx, r, floor_type(rdram, r) == 1 ? 0x14280001 : surface_sound(rdram, r) + 0x14200001);
    call_fn(rdram, ctx, fn::func_80251274, r);
    pulse(rdram, ctx);
    set_gpr(ctx, reg::v0, 0);
}

// Sliding on the belly: slows toward 32, drains the gauge and pulses.
GVDA_FUNC(func_8026795C) {
    const uint32_t r = gpr(ctx, reg::a0);
    if ((state::input_word::load(rdram, r) & 0x2) != 0) {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x010208B4, 0));
        return;
    }
    const uint32_t m = model_of(rdram, r);
    // The count is stored before it is tested. From 0, the 80th call reaches 160, which still
    // passes, and the 81st reaches 162 and ends the slide. Nothing in this handler resets it, so a
    // value left in the field shortens the slide.
    object_field::scratch_110::store(rdram, m, object_field::scratch_110::load(rdram, m) + 2);
    if (static_cast<int32_t>(object_field::scratch_110::load(rdram, m)) > 160) {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x04000440, 0));
        return;
    }
    if (static_cast<float>(state::height_76::load(rdram, r)) - player::floor_height::load(rdram, r) > 50.0f) {
        sound(rdram, ctx, r, 0x30038081);
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x04000440, 0));
        return;
    }
    float speed = player::forward_speed::load(rdram, r);
    // Clamps before easing, so approach_f starts from 8 to 48 whatever speed the player came in
    // with: 3 enters as 8 and 60 as 48.
    speed = speed < 8.0f ? 8.0f : (speed > 48.0f ? 48.0f : speed);
    player::forward_speed::store(rdram, r, speed);
    player::forward_speed::store(rdram, r, approach_f(rdram, ctx, speed, 32.0f, 4.0f, 1.0f));
    if ((state::input_word::load(rdram, r) & 0x1) != 0) {
        const int16_t g = player::intended_yaw::load(rdram, r);
        // The difference is cut to 16 signed bits so that the turn takes the short way across the
        // wrap. With g 0x7F00 and a yaw of 0x8100 it is -0x200, not 0xFE00. Subtracting what
        // approach leaves over from g gives the new yaw.
        const int32_t turned = approach(rdram, ctx, static_cast<int16_t>(g - player::facing_yaw::load(rdram, r)), 0,
                                        0x600, 0x600);
        player::facing_yaw::store(rdram, r, static_cast<int16_t>(g - turned));
    }
    call_fn(rdram, ctx, fn::func_80264B54, r);
    if (call_fn(rdram, ctx, fn::func_80255D88, r) == 0) {
        change_state(rdram, ctx, r, 0x010208B5, 0);
    }
    // Half the speed as 16.16 fixed point, read after the ground step so that it follows any
    // change made there: a speed of 32 gives 16 * 65536 = 0x100000.
    call_fn(rdram, ctx, fn::func_80250B04, r, 0x72,
            static_cast<uint32_t>(trunc_w(player::forward_speed::load(rdram, r) * 0.5f * 65536.0f)));
    call_fn(rdram, ctx, fn::func_80263EE4, r, 9, 0x2D);
    set_bits(rdram, player::frame_flags::at(r), 0x800);
    sound(rdram, ctx, r, 0x14100001);
    // Takes 10 each frame that gets this far; the early exits above cost nothing. From 0x105 the
    // value drops to 0xFB, below 0x100, and the state changes. If the step also returned 0, this
    // is the second change_state of the frame and comes last.
    player::display_value::store(rdram, r, static_cast<int16_t>(player::display_value::load(rdram, r) - 10));
    if (player::display_value::load(rdram, r) < 0x100) {
        change_state(rdram, ctx, r, 0x00021311, 0);
    }
    sb(rdram, player::body_state::load(rdram, r) + 0x05, 8);
    pulse(rdram, ctx);
    set_gpr(ctx, reg::v0, 0);
}

// The ground step of a slide (a1 state X, a2 state Y, a3 animation A): keeps a bounce
// off a wall at 4 or more. v0 0 (its callers do not read it).
GVDA_FUNC(func_80267CE4) {
    const uint32_t r = gpr(ctx, reg::a0);
    // The three arguments are copied before any call is handed ctx, so nothing a call does to the
    // registers can alter them. Each serves one result of the step: y for 0, a for 1, x for 2
    // without a bounce.
    const uint32_t x = gpr(ctx, reg::a1);
    const uint32_t y = gpr(ctx, reg::a2);
    const uint32_t a = gpr(ctx, reg::a3);
    sound(rdram, ctx, r, surface_sound(rdram, r) + 0x14000001);
    pulse(rdram, ctx);
    call_fn(rdram, ctx, fn::func_80251274, r);
    switch (call_fn(rdram, ctx, fn::func_80255D88, r)) {
    case 0:
        change_state(rdram, ctx, r, y, 0);
        // The absolute value lets a fast backward slide count too: -60 plays the sound, -40 does
        // not. The speed is read after change_state, so a change made there decides.
        if (std::fabs(player::forward_speed::load(rdram, r)) > 50.0f) {
            sound(rdram, ctx, r, 0x24038081);
        }
        break;
    case 1:
        animate(rdram, ctx, r, a);
        call_fn(rdram, ctx, fn::func_80264024, r);
        set_bits(rdram, player::frame_flags::at(r), 0x1);
        break;
    case 2:
        // Nonzero picks the bounce. When no wall is recorded the velocity is left as it was, but
        // func_80264024 still runs.
        if (call_fn(rdram, ctx, fn::func_80251BD4, r) != 0) {
            const uint32_t wall = player::wall::load(rdram, r);
            if (wall != 0) {
                const int16_t along =
                    angle_of(rdram, ctx, surface::normal_z::load(rdram, wall), surface::normal_x::load(rdram, wall));
                // Mirrors the slide about the wall's normal; flipping bit 15 adds a half turn.
                // With the normal at 0 and a slide yaw of 0x7000, 0 - 0x7000 is 0x9000 in 16 bits,
                // and the flip gives 0x1000: the sideways part is kept and the part into the wall
                // is reversed.
                const int16_t direction =
                    static_cast<int16_t>((2 * along - player::slide_yaw::load(rdram, r)) ^ 0x8000);
                player::slide_yaw::store(rdram, r, direction);
                const float vx = player::forward_vel_x::load(rdram, r);
                const float vz = player::forward_vel_z::load(rdram, r);
                // The bounce keeps nine tenths of the horizontal speed: 30 and 40 make 50, so 45
                // remains. The limit below lies half a float step under 4, so a result that passes
                // it already rounds to 4.0f and the stored speed cannot fall under 4.
                double s = static_cast<double>(std::sqrt(vx * vx + vz * vz)) * 0.9;
                if (s < 3.9999998807907104) {
                    s = 4.0;
                }
                const float speed = static_cast<float>(s);
                // Turns the angle into a byte offset into the sine table: the low four bits are
                // dropped, and the shift by 2 leaves entry number times four. A direction of
                // 0x4000 gives 0x1000, which is entry 0x400.
                const uint32_t i = (static_cast<uint32_t>(static_cast<uint16_t>(direction)) & 0xFFF0) >> 2;
                const float nx = sine_at(rdram, i) * speed;
                const float nz = cosine_at(rdram, i) * speed;
                // Both velocity pairs get the same values, so the movement and the slide agree on
                // the new direction. The vertical velocity is not touched.
                player::vel_x::store(rdram, r, nx);
                player::forward_vel_x::store(rdram, r, nx);
                player::vel_z::store(rdram, r, nz);
                player::forward_vel_z::store(rdram, r, nz);
            }
            call_fn(rdram, ctx, fn::func_80264024, r);
        } else {
            if (player::forward_speed::load(rdram, r) > 16.0f) {
                set_bits(rdram, player::frame_flags::at(r), 0x2);
            }
            call_fn(rdram, ctx, fn::func_802642B4, r, 0x00020466, x);
            call_fn(rdram, ctx, fn::func_80264024, r);
        }
        break;
    default:
        break;
    }
    set_gpr(ctx, reg::v0, 0);
}

// Stopping out of a slide, with a rumble when jumping out of it.
GVDA_FUNC(func_80268338) {
    const uint32_t r = gpr(ctx, reg::a0);
    if ((state::input_word::load(rdram, r) & 0x2) != 0) {
        rumble(rdram, ctx, 5, 80);
        set_gpr(ctx, reg::v0, call_fn(rdram, ctx, fn::func_802530A0, r, 0x010008A6, 0));
        return;
    }
    animate(rdram, ctx, r, 0x8C);
    // Both conditions are needed, so a player still moving at 1 or more stays in this state even
    // when func_80250940 returns nonzero.
    if (call_fn(rdram, ctx, fn::func_80250940, r) != 0 && !(player::forward_speed::load(rdram, r) >= 1.0f)) {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x08000225, 0));
        return;
    }
    // The float travels as its bits, 0x3F800000 for 1.0f. The result is ignored here, while the
    // two kick handlers below use it to end the slide.
    call_fn(rdram, ctx, fn::func_80264740, r, f32_to_bits(1.0f));
    switch (call_fn(rdram, ctx, fn::func_80255D88, r)) {
    case 0:
        change_state(rdram, ctx, r, 0x0100088C, 2);
        break;
    case 2:
        call_fn(rdram, ctx, fn::func_802552FC, r, 1);
        set_bits(rdram, player::frame_flags::at(r), 0x2);
        change_state(rdram, ctx, r, 0x00020462, 0);
        break;
    default:
        break;
    }
    sound(rdram, ctx, r, surface_sound(rdram, r) + 0x14000001);
    set_bits(rdram, player::frame_flags::at(r), 0x1);
    set_gpr(ctx, reg::v0, 0);
}

// A slide kick window of five frames (a1 state X, a2 state Y, a3 animation A).
GVDA_FUNC(func_802684AC) {
    const uint32_t r = gpr(ctx, reg::a0);
    const uint32_t x = gpr(ctx, reg::a1);
    const uint32_t y = gpr(ctx, reg::a2);
    const uint32_t a = gpr(ctx, reg::a3);
    // With the timer starting at 0, the first five calls only count and a press has no effect.
    // From the sixth on the timer rests at 5, and each call tests the buttons.
    const uint16_t counter = player::action_timer::load(rdram, r);
    if (counter == 5) {
        if (kick_pressed(rdram, r)) {
            rumble(rdram, ctx, 5, 80);
            // Only a backward speed picks 0x010008AD here; standing still counts as forward.
            // func_80268684 puts zero on the other side.
            const uint32_t code = !(player::forward_speed::load(rdram, r) >= 0.0f) ? 0x010008AD : 0x010008A6;
            set_gpr(ctx, reg::v0, call_fn(rdram, ctx, fn::func_80253178, r, code, 0));
            return;
        }
    } else {
        player::action_timer::store(rdram, r, static_cast<uint16_t>(counter + 1));
    }
    if (call_fn(rdram, ctx, fn::func_80264740, r, f32_to_bits(4.0f)) != 0) {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, x, 0));
        return;
    }
    call_fn(rdram, ctx, fn::func_80267CE4, r, x, y, a);
    set_gpr(ctx, reg::v0, 0);
}

// The slide kick out of a stop, any frame.
GVDA_FUNC(func_80268684) {
    const uint32_t r = gpr(ctx, reg::a0);
    if (kick_pressed(rdram, r)) {
        rumble(rdram, ctx, 5, 80);
        const uint32_t code = !(player::forward_speed::load(rdram, r) > 0.0f) ? 0x010008AD : 0x010008A6;
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, code, 0));
        return;
    }
    call_fn(rdram, ctx, fn::func_80251510, r, 0x04188081);
    // func_80250940 is called only when func_80264740 returned nonzero. There is no return after
    // the change to 0x0386, so the checks and the ground step below still run in that frame.
    if (call_fn(rdram, ctx, fn::func_80264740, r, f32_to_bits(8.0f)) != 0 &&
        call_fn(rdram, ctx, fn::func_80250940, r) != 0) {
        set_speed(rdram, ctx, r, 0.0f);
        change_state(rdram, ctx, r, 0x0386, 0);
    }
    // This exit skips func_80267CE4, so the frame has neither its slide sound nor its pulse, and
    // v0 is 1 instead of 0.
    if (call_fn(rdram, ctx, fn::func_8024CC7C, r) != 0) {
        call_fn(rdram, ctx, fn::func_8024C66C, r);
        sb(rdram, player::body_state::load(rdram, r) + 0x0A, 1);
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    call_fn(rdram, ctx, fn::func_80267CE4, r, 0x0386, 0x0100088C, 0x88);
    set_gpr(ctx, reg::v0, 0);
}
