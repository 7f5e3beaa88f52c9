// Player motion routines: standing step, gravity, velocity and small tests.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// These constants are addresses in game memory, not the gravities themselves. func_8025661C reads
// the float behind them when it needs it, so a change to that memory takes effect on the next
// call.
constexpr uint32_t slide_gravity = 0x803366B0; // f32
constexpr uint32_t metal_gravity = 0x803366B4; // f32
constexpr uint32_t stand_sound = 0x043E8081;

// The limit is negative, so a velocity below it is raised to it and a rising one passes through.
// With limit -75, a step from -74 to -78 ends at -75.
float at_most_falling(float vy, float limit) { return vy < limit ? limit : vy; }

} // namespace

// Stands the character still on its floor, unless the floor pushes it.
GVDA_FUNC(func_80255A34) {
    const uint32_t state = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a1, f32_to_bits(0.0f));
    GVDA_CALL(func_80251708);
    set_gpr(ctx, reg::a0, state);
    GVDA_CALL(func_8025570C);
    uint32_t pushed = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, state);
    GVDA_CALL(func_8025580C);
    // Both floor routines run even when the first already answered yes, because the results are
    // combined afterwards and not short-circuited.
    pushed |= gpr(ctx, reg::v0);
    if (pushed != 0) {
        // On this path v0 is whatever func_80255D88 leaves there, and the snap to the floor below
        // is skipped.
        set_gpr(ctx, reg::a0, state);
        GVDA_CALL(func_80255D88);
        return;
    }
    // The height must be stored before the position's address is handed to func_80378800 for the
    // object, or that call would see the old height.
    player::pos_y::store(rdram, state, player::floor_height::load(rdram, state));
    const uint32_t body = player::object::load(rdram, state);
    set_gpr(ctx, reg::a0, object::node_pos_x::at(body));
    set_gpr(ctx, reg::a1, player::pos_x::at(state));
    GVDA_CALL(func_80378800);
    set_gpr(ctx, reg::a0, object::node_angle_x::at(body));
    set_gpr(ctx, reg::a1, 0);
    // The 16-bit yaw is sign-extended to fill the register, so a negative angle stays negative.
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(player::facing_yaw::load(rdram, state))));
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8037897C);
    set_gpr(ctx, reg::v0, 1);
}

// Gravity on the vertical velocity by state.
GVDA_FUNC(func_8025661C) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t code = player::action::load(rdram, state);
    float vy = player::vel_y::load(rdram, state);
    // a0 still holds the state here, so the call needs no setup. The local vy is dropped, and this
    // routine stores nothing on this path.
    if (code == 0x108008A4 && vy < 0.0f) {
        GVDA_CALL(func_802564E0);
        return;
    }
    if (code == 0x00880898) {
        vy = at_most_falling(vy - 1.0f, -75.0f);
    } else if (code == 0x03000888 || code == 0x018008AA || code == 0x00001535) {
        vy = at_most_falling(vy - 2.0f, -75.0f);
    } else if (code == 0x010208B7 || code == 0x00001904) {
        vy = at_most_falling(vy - lwc1(rdram, slide_gravity), -65.0f);
    } else if (code == 0x010208B8) {
        vy = at_most_falling(vy - player::fall_rate::load(rdram, state), -75.0f);
    } else {
        set_gpr(ctx, reg::a0, state);
        GVDA_CALL(func_80256584);
        // A yes here quarters the velocity and subtracts no gravity, so 40 becomes 10, then 2.5 on
        // the next call.
        if (gpr(ctx, reg::v0) != 0) {
            vy = vy / 4.0f;
        } else if ((code & 0x4000) != 0) {
            vy = at_most_falling(vy - lwc1(rdram, metal_gravity), -16.0f);
        } else if ((player::state_flags::load(rdram, state) & 0x08) != 0 && vy < 0.0f &&
                   (player::input::load(rdram, state) & 0x0080) != 0) {
            player_body::field_07::store(rdram, player::body_state::load(rdram, state), 1);
            // Slow fall while the input bit is set. Above the limit the fall gains 2 a call;
            // beyond it the net change is 2 upward, stopping at -37.5. So -60 becomes -58, and
            // -37.5 goes to -39.5, then -35.5, and is set back to -37.5.
            vy -= 2.0f;
            if (vy < -37.5f) {
                vy += 4.0f;
                if (vy > -37.5f) {
                    vy = -37.5f;
                }
            }
        } else {
            vy = at_most_falling(vy - 4.0f, -75.0f);
        }
    }
    player::vel_y::store(rdram, state, vy);
}

// Velocity from the forward speed, pitch and yaw.
GVDA_FUNC(func_80256CD8) {
    const uint32_t state = gpr(ctx, reg::a0);
    const float s = player::forward_speed::load(rdram, state);
    // Angles become unsigned 16-bit values for the sine and cosine helpers, so -0x4000 is looked
    // up as 0xC000, the same direction.
    const uint16_t p = static_cast<uint16_t>(player::facing_pitch::load(rdram, state));
    const uint16_t y = static_cast<uint16_t>(player::facing_yaw::load(rdram, state));
    // The pitch leaves cos(pitch) of the speed for the ground plane, and the yaw splits that
    // between x and z. Yaw 0 therefore moves along +z, and the three parts together keep the
    // length of s.
    player::vel_x::store(rdram, state, cosine(rdram, p) * s * sine(rdram, y));
    player::vel_y::store(rdram, state, s * sine(rdram, p));
    player::vel_z::store(rdram, state, cosine(rdram, p) * s * cosine(rdram, y));
}

// Width in pixels of the zero-terminated string a0: 4 a space, 7 any other byte.
GVDA_FUNC(func_80256E00) {
    uint32_t at = gpr(ctx, reg::a0);
    uint32_t width = 0;
    // The terminator is tested before anything is added, so an empty string gives 0. "A B" gives 7
    // + 4 + 7 = 18.
    for (uint8_t c = lbu(rdram, at); c != 0; c = lbu(rdram, ++at)) {
        width += c == ' ' ? 4 : 7;
    }
    set_gpr(ctx, reg::v0, width);
}

// Flag 0x20 off, 0x10 on, and the character's sound.
GVDA_FUNC(func_80257548) {
    const uint32_t state = gpr(ctx, reg::a0);
    player::state_flags::store(rdram, state, (player::state_flags::load(rdram, state) & ~0x20u) | 0x10u);
    set_gpr(ctx, reg::a0, stand_sound);
    set_gpr(ctx, reg::a1, player::object::load(rdram, state) + object::sound_position);
    GVDA_CALL(func_8031EB00);
}

// v0 = 1 while the player is in a state that objects may act on.
GVDA_FUNC(func_802575A8) {
    const uint32_t code = player::action::load(rdram, lw(rdram, global::player_state_pointer));
    const uint32_t group = code & 0x1C0;
    // 0x0000130A has group 0x100 and would fail the group test, so it is admitted by its full
    // code. 0x0C000227 has group 0 and neither of the 0x00030000 bits, so it has to be refused by
    // its full code.
    const bool state_ok = code == 0x0000130A || group == 0 || group == 0x040;
    set_gpr(ctx, reg::v0, state_ok && (code & 0x00030000) == 0 && code != 0x0C000227 ? 1 : 0);
}
