// Rumble in state handlers, first group: landings, the spin, the dive, the ceiling
// stop and two slides. A handler that ends with its state change returns the change's
// result (1); one that changes the state on the way returns 0, and the new state runs on
// the next frame.
#include "10_140.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch::rumble;

namespace {

// Address of a byte that func_8026B814 tests before any input bit. A nonzero value there sends the
// landing to 0x030008AF whatever is pressed.
constexpr uint32_t stop_byte = global::data_8032dd94;

uint32_t state_code(uint8_t* rdram, uint32_t r) { return player::action::load(rdram, r); }
uint16_t input(uint8_t* rdram, uint32_t r) { return player::input::load(rdram, r); }

// The air step of the landings; a light rumble when it left the record in `landing`.
void landing_step(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t landing, uint32_t animation,
                  uint32_t step_flags) {
    call_fn(rdram, ctx, fn::func_8026B444, r, landing, animation, step_flags);
    // The code is read again after the step because the step may have changed the state. A record
    // that has moved on gets no rumble from here.
    if (state_code(rdram, r) == landing) {
        rumble(rdram, ctx, 5, 40);
    }
}

// The half R+0xAE lowered by 10, never below 255.
void lower_gauge(uint8_t* rdram, uint32_t r) {
    // 300 becomes 290. 260 would become 250 and is stored as 255. A value already under 255 is
    // raised to 255, so the call can also increase the field.
    const int16_t lowered = static_cast<int16_t>(player::display_value::load(rdram, r) - 10);
    player::display_value::store(rdram, r, lowered > 255 ? lowered : static_cast<int16_t>(255));
}

} // namespace

// Landing with the state check: the stop byte and the input can change the state first.
GVDA_FUNC(func_8026B814) {
    const uint32_t r = gpr(ctx, reg::a0);
    // The order of the three tests is a priority: the stop byte beats input bit 0x2000, which
    // beats 0x8000. Each hit returns before the landing step, so no second state change or rumble
    // follows in that frame.
    if (lbu(rdram, stop_byte) != 0) {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x030008AF, 0));
        return;
    }
    const uint16_t h = input(rdram, r);
    if ((h & 0x2000) != 0) {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x0188088A, 0));
        return;
    }
    if ((h & 0x8000) != 0) {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x008008A9, 0));
        return;
    }
    call_fn(rdram, ctx, fn::func_8025163C, r, 0x04008081, 0);
    landing_step(rdram, ctx, r, 0x04000478, 0xC1, 0);
    call_fn(rdram, ctx, fn::func_80269F40, r, 2, 8, 20);
    set_gpr(ctx, reg::v0, 0);
}

// A shorter relative of func_8026B814: only input bit 0x8000 can leave early, with the change's
// result in v0. Otherwise the landing step runs with its own code and animation, and v0 is 0.
GVDA_FUNC(func_8026B90C) {
    const uint32_t r = gpr(ctx, reg::a0);
    if ((input(rdram, r) & 0x8000) != 0) {
        set_gpr(ctx, reg::v0, change_state(rdram, ctx, r, 0x008008A9, 0));
        return;
    }
    call_fn(rdram, ctx, fn::func_8025163C, r, 0x04008081, 0x24008081);
    landing_step(rdram, ctx, r, 0x0400047A, 4, 0);
    call_fn(rdram, ctx, fn::func_80269F40, r, 2, 3, 17);
    set_gpr(ctx, reg::v0, 0);
}

GVDA_FUNC(func_8026BE78) {
    const uint32_t r = gpr(ctx, reg::a0);
    // Read before the calls below, so the animation choice at the end rests on the value the frame
    // began with. slide_end() raises the same model word by 3 per call, and zero here selects
    // animation 0x13.
    const uint32_t w = object_field::scratch_110::load(rdram, model_of(rdram, r));
    call_fn(rdram, ctx, fn::func_8025163C, r, 0x04008081, 0x24048081);
    // The action state serves as a once-only latch: the extra sound for floor type 0x38 needs it
    // at 0, and storing 1 keeps later frames from repeating it.
    if (floor_type(rdram, r) == 0x38 && player::action_state::load(rdram, r) == 0) {
        sound(rdram, ctx, r, 0x240C8081);
        player::action_state::store(rdram, r, 1);
    }
    landing_step(rdram, ctx, r, 0x0479, w == 0 ? 0x13 : 0x14, 1);
    set_gpr(ctx, reg::v0, 0);
}

// The spin: turns faster with the button, pulses every frame.
GVDA_FUNC(func_8026C034) {
    const uint32_t r = gpr(ctx, reg::a0);
    // The angle before this frame's turn, kept for the wrap test below.
    const int16_t s = state::spin_angle::load(rdram, r);
    // The rate moves by at most 0x200 per frame. From 0 it takes 16 frames to reach 0x2000 with
    // the bit held, or 12 to reach 0x1800 without it. Letting go at 0x2000 brings it back down by
    // the same step.
    const int32_t speed = approach(rdram, ctx, player::heading_rate::load(rdram, r),
                                   (input(rdram, r) & 0x80) != 0 ? 0x2000 : 0x1800, 0x200, 0x200);
    player::heading_rate::store(rdram, r, static_cast<int16_t>(speed));
    state::spin_angle::store(rdram, r, static_cast<int16_t>(s + static_cast<int16_t>(speed)));
    animate(rdram, ctx, r, player::action_argument::load(rdram, r) == 0 ? 0x95 : 0x94);
    // Animation 0x95 plays while the argument is 0. Once this call returns nonzero the argument
    // becomes 1, and 0x94 is chosen from the next frame on.
    if (call_fn(rdram, ctx, fn::func_8025097C, r) != 0) {
        player::action_argument::store(rdram, r, 1);
    }
    // With a positive rate the 16-bit angle gets smaller only when it wraps, which gives one sound
    // per full turn. For example, 0x7000 plus 0x2000 is 0x9000, which reads as -28672 and is below
    // 28672.
    if (state::spin_angle::load(rdram, r) < s) {
        sound(rdram, ctx, r, 0x04388081);
    }
    call_fn(rdram, ctx, fn::func_8026ACD8, r);
    switch (move(rdram, ctx, r)) {
    case 1:
        change_state(rdram, ctx, r, 0x18800238, 0);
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
    // Done after the move, so the spin is added to whatever yaw the model has by then. The
    // record's facing is not touched here.
    const uint32_t m = model_of(rdram, r);
    object::node_angle_y::store(rdram, m,
                                static_cast<int16_t>(object::node_angle_y::load(rdram, m) + state::spin_angle::load(rdram, r)));
    pulse(rdram, ctx);
    set_gpr(ctx, reg::v0, 0);
}

// The dive: pitches down while falling; a head-first landing in soft ground rumbles.
// v0 is 1 only when an interaction took over; the landings and the wall return 0.
GVDA_FUNC(func_8026C1E0) {
    const uint32_t r = gpr(ctx, reg::a0);
    if (player::action_argument::load(rdram, r) != 0) {
        call_fn(rdram, ctx, fn::func_8025163C, r, 0x04008081, 0);
    } else {
        call_fn(rdram, ctx, fn::func_8025163C, r, 0x04358081, 0x24038081);
    }
    animate(rdram, ctx, r, 0x88);
    // An interaction ends the handler only if it changed the state. While the record still carries
    // 0x0188088A, the dive goes on to its movement below.
    if (call_fn(rdram, ctx, fn::func_8024CC7C, r) != 0) {
        call_fn(rdram, ctx, fn::func_8024C66C, r);
        sb(rdram, player::body_state::load(rdram, r) + 0x0A, 1);
        if (state_code(rdram, r) != 0x0188088A) {
            set_gpr(ctx, reg::v0, 1);
            return;
        }
    }
    call_fn(rdram, ctx, fn::func_8026AA48, r);
    switch (move(rdram, ctx, r)) {
    case 0: {
        int32_t p = player::facing_pitch::load(rdram, r);
        // Each falling frame takes 512 off the pitch, and the clamp makes the last step end
        // exactly on -10922. From 0 the pitch reaches -10240 after 20 frames, then -10752, then
        // -10410 - 512 = -10922, which fails the range test and stays.
        if (!(player::vel_y::load(rdram, r) >= 0.0f) && p >= -10921) {
            p = (p > -10410 ? p : -10410) - 512;
            player::facing_pitch::store(rdram, r, static_cast<int16_t>(p));
        }
        object::node_angle_x::store(rdram, model_of(rdram, r), static_cast<int16_t>(-p));
        break;
    }
    case 1:
        // 0xD556 is -10922 as a signed half, the end value of the pitching above, so only a fully
        // pitched dive takes this branch. A shallower one goes on to func_8026A224 even when
        // func_8026A494 returned nonzero.
        if (call_fn(rdram, ctx, fn::func_8026A494, r) != 0 &&
            player::facing_pitch::load(rdram, r) == static_cast<int16_t>(0xD556)) {
            rumble(rdram, ctx, 5, 80);
            sound(rdram, ctx, r, 0x240BD081);
            set_bits(rdram, player::frame_flags::at(r), 0x10000);
            call_fn(rdram, ctx, fn::func_80253178, r, 0x0002033A, 0);
        } else if (call_fn(rdram, ctx, fn::func_8026A224, r, 0x00020461) == 0) {
            change_state(rdram, ctx, r, player::held_object::load(rdram, r) != 0 ? 0x0385 : 0x00880456, 0);
        }
        // Cleared only after the landing test has read it, so the pitch of the dive is not left in
        // the record for the next state.
        player::facing_pitch::store(rdram, r, 0);
        break;
    case 2:
        call_fn(rdram, ctx, fn::func_802552FC, r, 1);
        player::facing_pitch::store(rdram, r, 0);
        stop_rising(rdram, r);
        set_bits(rdram, player::frame_flags::at(r), 0x2);
        call_fn(rdram, ctx, fn::func_80253178, r, 0x010208B0, 0);
        break;
    case 6:
        call_fn(rdram, ctx, fn::func_8026A12C, r);
        break;
    default:
        break;
    }
    set_gpr(ctx, reg::v0, 0);
}

// Rising to the ceiling, then falling with a landing rumble.
GVDA_FUNC(func_8026C9FC) {
    const uint32_t r = gpr(ctx, reg::a0);
    call_fn(rdram, ctx, fn::func_80251120, r, 0x04358081, 0x10000);
    // Action state 0 is the rise and anything else the fall. The rise stores 1 at its end, so the
    // fall begins on the next frame.
    if (player::action_state::load(rdram, r) != 0) {
        animate(rdram, ctx, r, 0x3D);
        switch (move(rdram, ctx, r)) {
        case 2:
            set_speed(rdram, ctx, r, -16.0f);
            stop_rising(rdram, r);
            set_bits(rdram, player::frame_flags::at(r), 0x2);
            change_state(rdram, ctx, r, 0x010208B0, 0);
            break;
        case 1:
            if (call_fn(rdram, ctx, fn::func_8026A494, r) != 0) {
                rumble(rdram, ctx, 5, 80);
                sound(rdram, ctx, r, 0x240BD081);
                set_bits(rdram, player::frame_flags::at(r), 0x10000);
                change_state(rdram, ctx, r, 0x0002033B, 0);
            } else {
                call_fn(rdram, ctx, fn::func_80251574, r, 0x04608081);
                if (call_fn(rdram, ctx, fn::func_8026A224, r, 0x00020460) == 0) {
                    set_bits(rdram, player::frame_flags::at(r), 0x00010010);
                    change_state(rdram, ctx, r, 0x0080023C, 0);
                }
            }
            call_fn(rdram, ctx, fn::func_8027F590, 2);
            break;
        default:
            break;
        }
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const int16_t t = player::action_timer_s16::load(rdram, r);
    // The steps shrink from 20 to 2 over ten frames, 110 units in total. A step that would bring
    // the height to within 160 of the ceiling is skipped, while the timer still advances.
    if (t < 10) {
        const float y = player::pos_y::load(rdram, r) + static_cast<float>(20 - 2 * t);
        if (y + 160.0f < player::ceiling_height::load(rdram, r)) {
            player::reference_height::store(rdram, r, y);
            player::pos_y::store(rdram, r, y);
            // The rise makes no move() call, so the new position is copied to the model by hand.
            copy_vector(rdram, ctx, model_of(rdram, r) + 0x20, player::pos_x::at(r));
        }
    }
    player::vel_y::store(rdram, r, -50.0f);
    set_speed(rdram, ctx, r, 0.0f);
    animate(rdram, ctx, r, player::action_argument::load(rdram, r) == 0 ? 0x3C : 0x3B);
    if (t == 0) {
        sound(rdram, ctx, r, 0x04378081);
    }
    player::action_timer::store(rdram, r, static_cast<uint16_t>(t + 1));
    // Read after animate(), so the count belongs to the animation just selected. With a count of
    // 15 the rise ends when t is 18, since 18 + 1 >= 15 + 4.
    const int16_t frames = lh(rdram, object::animation::load(rdram, model_of(rdram, r)) + 0x08);
    if (t + 1 >= frames + 4) {
        sound(rdram, ctx, r, 0x24228081);
        player::action_state::store(rdram, r, 1);
    }
    set_gpr(ctx, reg::v0, 0);
}

namespace {

// The two slides: the landing, the animation, the slide flag and the gauge; a pulse.
void slide(uint8_t* rdram, velkor_context* ctx, uint32_t r, uint32_t animation) {
    // Passing the current speed back in leaves it as it is and rebuilds the horizontal velocity
    // from it before the move.
    set_speed(rdram, ctx, r, player::forward_speed::load(rdram, r));
    if (move(rdram, ctx, r) == 1) {
        call_fn(rdram, ctx, fn::func_802514AC, r, 0x04088081);
        change_state(rdram, ctx, r, 0x00020449, 0);
    }
    animate(rdram, ctx, r, animation);
    set_bits(rdram, player::frame_flags::at(r), 0x800);
}

// Runs after slide() in both handlers, even in a frame where slide() has changed the state;
// func_8026CD0C puts its sound between the two.
void slide_end(uint8_t* rdram, velkor_context* ctx, uint32_t r) {
    const uint32_t m = model_of(rdram, r);
    object_field::scratch_110::store(rdram, m, object_field::scratch_110::load(rdram, m) + 3);
    lower_gauge(rdram, r);
    pulse(rdram, ctx);
}

} // namespace

GVDA_FUNC(func_8026CD0C) {
    const uint32_t r = gpr(ctx, reg::a0);
    // Taken before slide(), which may change the state with argument 0, so sound and animation
    // follow the same value throughout the frame.
    const bool argument = player::action_argument::load(rdram, r) != 0;
    call_fn(rdram, ctx, fn::func_8025163C, r, 0x04008081, argument ? 0xFFFFFFFF : 0);
    slide(rdram, ctx, r, argument ? 0x29 : 0x4D);
    sound(rdram, ctx, r, 0x14100001);
    slide_end(rdram, ctx, r);
    set_gpr(ctx, reg::v0, 0);
}

// Same path as func_8026CD0C, but with one fixed animation and no sounds of its own.
GVDA_FUNC(func_8026CE50) {
    const uint32_t r = gpr(ctx, reg::a0);
    slide(rdram, ctx, r, 0x56);
    slide_end(rdram, ctx, r);
    set_gpr(ctx, reg::v0, 0);
}
