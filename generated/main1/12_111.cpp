// Step routines of action group 2, the wall bounce, the air speed update and the tilt approach.
#include "gvda/game.h"
#include "gvda/records.h"
#include "12_105.h"

#include <algorithm>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::player_steps;

namespace {

// Runs single steps of airborne and sliding actions, together with helpers for the high-fall
// sound, the wall bounce, steering in the air and the tilt. Most of the steps first test input
// exits, then let a movement routine report what the player met and react to that number. Result 6
// of func_80256B24 leads to func_8026A12C, which turns the player away from the wall. The player
// record in game memory carries speed, yaw, flags and timers from one step to the next.
constexpr uint32_t fall_height_limit = 0x80336C00;  // f32
// Held as an address, not a value: the factor is read from game memory at each use.
constexpr uint32_t slide_speed_factor = 0x80336C38; // f32
constexpr uint32_t bounce_normal_limit = 0x80336C4C; // f32

using object_word_110 = Field<int32_t, 0x110>;

// The two input exits of the airborne steps; true when one changed the action.
bool input_exit(uint8_t* rdram, velkor_context* ctx, uint32_t record) {
    // Bit 0x2000 is tested first, so input 0xA000 starts 0x0188088A. After true the caller must
    // return at once, or it would go on working for an action that has ended.
    const uint16_t input = player::input::load(rdram, record);
    if ((input & 0x2000) != 0) {
        change_action(rdram, ctx, record, 0x0188088A);
        return true;
    }
    if ((input & 0x8000) != 0) {
        change_action(rdram, ctx, record, 0x008008A9);
        return true;
    }
    return false;
}

} // namespace

// Marks the start of a high fall once the player is far enough below its reference height.
GVDA_FUNC(func_80269FC0) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t action = player::action::load(rdram, record);
    // Actions with bit 0x20000 and these two ids never start the high-fall mark here.
    if ((action & 0x20000) != 0 || action == 0x108008A4 || action == 0x10880899) {
        return;
    }
    const uint32_t flags = player::state_flags::load(rdram, record);
    // The flag set below makes this a one-time event: while it stays set, later calls return here
    // without a second sound.
    if ((flags & 0x40000) != 0) {
        return;
    }
    const float drop = player::reference_height::load(rdram, record) - player::pos_y::load(rdram, record);
    // A drop exactly equal to the limit does not count yet.
    if (lwc1(rdram, fall_height_limit) < drop) {
        queue_at_player(rdram, ctx, record, 0x2410C081);
        // Flags are loaded again instead of reusing the earlier copy, so a change made during the
        // sound call is not lost.
        player::state_flags::store(rdram, record, player::state_flags::load(rdram, record) | 0x40000);
    }
}

// Turns player a0 away from the wall it ran into and starts the bounce action.
GVDA_FUNC(func_8026A12C) {
    const uint32_t record = gpr(ctx, reg::a0);
    // The wall is used without a test, so callers must come here only with a wall recorded. The
    // steps below do so on movement result 6.
    const uint32_t wall = player::wall::load(rdram, record);
    set_f32(ctx, 12, surface::normal_z::load(rdram, wall));
    set_f32(ctx, 14, surface::normal_x::load(rdram, wall));
    GVDA_CALL(func_8037A9A8);
    // The player now faces along the wall normal, away from the wall.
    player::facing_yaw::store(rdram, record, static_cast<int16_t>(gpr(ctx, reg::v0)));
    // Sets a minimum, which also turns a backward speed around: -10 becomes 24, while 30 stays.
    if (player::forward_speed::load(rdram, record) < 24.0f) {
        player::forward_speed::store(rdram, record, 24.0f);
    }
    const uint32_t flags = player::state_flags::load(rdram, record);
    // Flag 0x4 suppresses the addition; otherwise flag 0x10 lowers it from 18 to 12.
    if ((flags & 0x4) == 0) {
        const uint8_t rise = (flags & 0x10) != 0 ? 12 : 18;
        player::field_b2::store(rdram, record, static_cast<uint8_t>(player::field_b2::load(rdram, record) + rise));
    }
    queue_at_player(rdram, ctx, record, 0x2414A081);
    set_gpr(ctx, reg::a0, record);
    GVDA_CALL(func_802521A0);
    call_fn(rdram, ctx, fn::func_80253178, record, 0x010208B7, 1);
}

// Air speed and velocity of player a0 from the stick.
GVDA_FUNC(func_8026AA48) {
    const uint32_t record = gpr(ctx, reg::a0);
    // Stays 0 without stick input, so the velocity then has no sideways part.
    float side = 0.0f;
    // A nonzero answer ends the update, leaving the stored speed and velocity as that routine left
    // them.
    if (call_fn(rdram, ctx, fn::func_8026A62C, record) != 0) {
        return;
    }
    // Action 0x03000888, which func_80268168 requests for a fast early jump, gets the higher cap.
    const float cap = player::action::load(rdram, record) == 0x03000888 ? 48.0f : 32.0f;
    set_f32(ctx, 12, player::forward_speed::load(rdram, record));
    set_f32(ctx, 14, 0.0f);
    // The first two floats travel in f12 and f14; the next two go as raw bits in a2 and a3, as the
    // calling convention requires.
    set_gpr(ctx, reg::a2, f32_to_bits(0.35f));
    set_gpr(ctx, reg::a3, f32_to_bits(0.35f));
    GVDA_CALL(func_8037A8B4);
    float speed = get_f32(ctx, 0);
    const int16_t facing = player::facing_yaw::load(rdram, record);
    if ((player::input::load(rdram, record) & 0x0001) != 0) {
        // Wraps the difference to 0..65535 before the sine and cosine use: intended 0x1000 with
        // facing 0x3000 gives 0xE000.
        const uint32_t turn = static_cast<uint16_t>(player::intended_yaw::load(rdram, record) - facing);
        const float g = player::intended_magnitude::load(rdram, record) * (1.0f / 32.0f);
        // A magnitude of 32 makes g equal to 1. Pushing straight ahead adds 1.5 to the speed;
        // pushing a quarter turn aside adds about nothing here and gives a side speed of 10.
        speed += (cosine(rdram, turn) * g) * 1.5f;
        side = (g * sine(rdram, turn)) * 10.0f;
    }
    // The cap is soft: a step takes off 1 instead of clamping, so 33.5 against a cap of 32 is
    // stored as 32.5. Backward speed below -16 is eased by 2 in the same way.
    if (cap < speed) {
        speed -= 1.0f;
    }
    if (speed < -16.0f) {
        speed += 2.0f;
    }
    player::forward_speed::store(rdram, record, speed);
    // A quarter turn from facing. With facing 0 the side speed goes entirely into x and the
    // forward speed into z.
    const uint32_t beside = static_cast<uint16_t>(facing + 0x4000);
    float vx = speed * sine(rdram, static_cast<uint16_t>(facing));
    float vz = speed * cosine(rdram, static_cast<uint16_t>(facing));
    vx += side * sine(rdram, beside);
    vz += side * cosine(rdram, beside);
    // Both velocity pairs get the same values. The stored forward_speed leaves out the side part,
    // and vertical velocity is not touched.
    player::forward_vel_x::store(rdram, record, vx);
    player::forward_vel_z::store(rdram, record, vz);
    player::vel_x::store(rdram, record, vx);
    player::vel_z::store(rdram, record, vz);
}

// Moves player a0's tilt value toward the lean that speed and stick ask for.
GVDA_FUNC(func_8026B004) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t pad = player::controller::load(rdram, record);
    // Speed 20 with stick y 64 gives 256, and the next line flips it to a target of -256. A
    // backward speed reverses the direction.
    const int32_t t =
        trunc_w((player::forward_speed::load(rdram, record) / 5.0f) * controller::stick_processed_y::load(rdram, pad));
    const int16_t x = static_cast<int16_t>(-static_cast<int32_t>(static_cast<int16_t>(t)));
    int32_t v = player::pitch_rate::load(rdram, record);
    // Captures v by reference, so it starts from the value loaded above.
    auto approach = [&](int32_t target, uint32_t up, uint32_t down) {
        return static_cast<int32_t>(
            call_fn(rdram, ctx, fn::func_8037A860, static_cast<uint32_t>(v), static_cast<uint32_t>(target), up, down));
    };
    if (x > 0) {
        // A tilt of the wrong sign first returns toward zero by 64 and may cross to 32 at most:
        // -100 becomes -36, while -10 becomes 32 instead of 54. With the right sign, it grows with
        // step 32 and shrinks with step 64.
        v = v < 0 ? std::min(v + 64, 32) : approach(x, 32, 64);
    } else if (x < 0) {
        // Mirror image of the case above: 10 becomes -32, and the two step sizes swap places.
        v = v > 0 ? std::max(v - 64, -32) : approach(x, 64, 32);
    } else {
        v = approach(0, 64, 64);
    }
    player::pitch_rate::store(rdram, record, static_cast<int16_t>(v));
}

// Step of action 0x0100088C (falling).
GVDA_FUNC(func_8026B9AC) {
    const uint32_t record = gpr(ctx, reg::a0);
    if (input_exit(rdram, ctx, record)) {
        return;
    }
    uint32_t animation = 86; // argument 0, and any argument without an animation of its own
    // The bounce step passes argument 1 when it turns into a long fall, which selects animation
    // 144.
    switch (player::action_argument::load(rdram, record)) {
    case 1: animation = 144; break;
    case 2: animation = 83; break;
    default: break;
    }
    // 0x04000471 is handed over as the action id for func_8026B444 to use; func_80269170 is that
    // action's step.
    call_fn(rdram, ctx, fn::func_8026B444, record, 0x04000471, animation, 1);
    set_gpr(ctx, reg::v0, 0);
}

// Step of action 0x01000887.
GVDA_FUNC(func_8026BCC0) {
    const uint32_t record = gpr(ctx, reg::a0);
    if (input_exit(rdram, ctx, record)) {
        return;
    }
    call_fn(rdram, ctx, fn::func_8025163C, record, 0x04008081, 0);
    const uint32_t outcome = call_fn(rdram, ctx, fn::func_8026B444, record, 0x04000473, 191, 1);
    const uint32_t body = player::object::load(rdram, record);
    if (outcome != 3) {
        // Adds half a circle to the angle as it stands after func_8026B444, so the order matters.
        // Outcome 3 leaves the angle alone.
        object::node_angle_y::store(rdram, body, static_cast<int16_t>(object::node_angle_y::load(rdram, body) + 0x8000));
    }
    if (object::animation_frame::load(rdram, body) == 6) {
        call_fn(rdram, ctx, fn::func_8031EB00, 0x045A8081, body + object::sound_position);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Step of action 0x03000886.
GVDA_FUNC(func_8026BDCC) {
    const uint32_t record = gpr(ctx, reg::a0);
    if (input_exit(rdram, ctx, record)) {
        return;
    }
    set_gpr(ctx, reg::a0, record);
    GVDA_CALL(func_8025118C);
    call_fn(rdram, ctx, fn::func_8026B444, record, 0x04000470, 203, 1);
    set_gpr(ctx, reg::v0, 0);
}

// Step of action 0x03000885 (sliding on the ground after a fall).
GVDA_FUNC(func_8026C880) {
    const uint32_t record = gpr(ctx, reg::a0);
    // Only this exit is tested; bit 0x8000, which input_exit also checks, has no effect during the
    // slide.
    if ((player::input::load(rdram, record) & 0x2000) != 0) {
        change_action(rdram, ctx, record, 0x0188088A);
        return;
    }
    call_fn(rdram, ctx, fn::func_8025163C, record, 0x04008081, 0);
    const float speed = lwc1(rdram, slide_speed_factor) * player::forward_speed::load(rdram, record);
    call_fn(rdram, ctx, fn::func_80251708, record, f32_to_bits(speed));
    // The cases do not return, so the animation and angle work below runs even when one of them
    // changed the action.
    switch (call_fn(rdram, ctx, fn::func_80256B24, record, 0)) {
    case 1:
        // Only a zero answer leads to the ordinary ending. The pitch is cleared before the next
        // action starts.
        if (call_fn(rdram, ctx, fn::func_8026A598, record, 0x00020460) == 0) {
            player::facing_pitch::store(rdram, record, 0);
            // A speed of exactly 0 counts as forward and gives 0x04000470.
            const uint32_t next = player::forward_speed::load(rdram, record) < 0.0f ? 0x00000050 : 0x04000470;
            change_action(rdram, ctx, record, next);
        }
        break;
    case 2: call_fn(rdram, ctx, fn::func_80251708, record, f32_to_bits(0.0f)); break;
    case 6:
        set_gpr(ctx, reg::a0, record);
        GVDA_CALL(func_8026A12C);
        break;
    default: break;
    }
    animate(rdram, ctx, record, 77);
    const uint32_t body = player::object::load(rdram, record);
    object::node_angle_y::store(rdram, body, static_cast<int16_t>(object_word_110::load(rdram, body)));
    set_gpr(ctx, reg::v0, 0);
}

// Step of action 0x0300088E (bouncing off the ground).
GVDA_FUNC(func_8026DE98) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint16_t timer = static_cast<uint16_t>(player::action_timer::load(rdram, record) + 1);
    player::action_timer::store(rdram, record, timer);
    // From the 31st step on, a height of more than 500 above the floor turns the bounce into the
    // falling action.
    if (timer > 30 && player::pos_y::load(rdram, record) - player::floor_height::load(rdram, record) > 500.0f) {
        change_action(rdram, ctx, record, 0x0100088C, 1);
        return;
    }
    set_gpr(ctx, reg::a0, record);
    GVDA_CALL(func_8026A818);
    switch (call_fn(rdram, ctx, fn::func_80256B24, record, 0)) {
    case 1: {
        const float vy = player::vel_y::load(rdram, record);
        // Sub-state 0 allows a single rebound, and only while moving down onto a floor that is
        // flat enough. A vertical speed of -40 becomes 20 and sub-state 1 blocks a second one;
        // otherwise action 0x00840452 follows.
        if (player::action_state::load(rdram, record) == 0 && vy < 0.0f &&
            lwc1(rdram, bounce_normal_limit) <= surface::normal_y::load(rdram, player::floor::load(rdram, record))) {
            player::vel_y::store(rdram, record, vy * -0.5f);
            player::action_state::store(rdram, record, 1);
        } else {
            change_action(rdram, ctx, record, 0x00840452);
        }
        call_fn(rdram, ctx, fn::func_802514AC, record, 0x04088081);
        break;
    }
    case 2:
        // Only upward speed is removed, so a player already moving down keeps that speed.
        if (player::vel_y::load(rdram, record) > 0.0f) {
            player::vel_y::store(rdram, record, 0.0f);
        }
        player::frame_flags::store(rdram, record, player::frame_flags::load(rdram, record) | 0x2);
        change_action(rdram, ctx, record, 0x010208B0);
        break;
    case 6:
        set_gpr(ctx, reg::a0, record);
        GVDA_CALL(func_8026A12C);
        break;
    default: break;
    }
    animate(rdram, ctx, record, 145);
    // Every path through the switch ends with 0 in v0, action change or not.
    set_gpr(ctx, reg::v0, 0);
}
