// Swimming player physics.
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;

namespace {

// Moves a swimming player one step at a time by reading and writing the game's memory and
// registers. Two speed routines, one easing to rest and one for swimming forward, turn forward
// speed, pitch and yaw into the stored velocity, with a vertical drift mixed in. The movement step
// then takes that velocity, adds currents, caps the height near the water surface, resolves walls,
// floor and ceiling, and copies the outcome to the drawn object. Arguments arrive in a0 and a1 and
// results leave in v0 or f0, so routines copy their inputs to locals before calling others.
constexpr uint32_t current_speed_table = 0x8032DD38; // s16
// Tested against the player's state flags; the action_ masks below are tested against the player's
// action word instead.
constexpr uint32_t out_of_water = 0x04;
constexpr uint32_t action_slows = 0x200;
constexpr uint32_t action_no_sinking = 0x400;
constexpr uint32_t action_currents = 0x2000;
constexpr uint32_t action_slow_sinking = 0x20000;
constexpr int16_t current_floor_kind = 14;

using water_level = Field<int16_t, 0x76>;
using object_angles = Field<int16_t, 0x1A>; // player object's display angles
using area_pull_point_1 = Field<uint32_t, 0x2C>;
using area_pull_point_2 = Field<uint32_t, 0x30>;

// The first two floats travel in f12 and f14; the last two must go as raw bits in a2 and a3, as
// the MIPS calling convention expects.
float approach_f32(uint8_t* rdram, velkor_context* ctx, float current, float target, float up, float down) {
    set_f32(ctx, 12, current);
    set_f32(ctx, 14, target);
    set_gpr(ctx, reg::a2, f32_to_bits(up));
    set_gpr(ctx, reg::a3, f32_to_bits(down));
    GVDA_CALL(func_8037A8B4);
    return get_f32(ctx, 0);
}

// Each 16-bit input is sign-extended to a full register so a negative angle stays negative in the
// callee; only the low 16 bits of v0 are kept.
int16_t approach_s16(uint8_t* rdram, velkor_context* ctx, int16_t current, int16_t target, int32_t up, int32_t down) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(current)));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(target)));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(up));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(down));
    GVDA_CALL(func_8037A860);
    return static_cast<int16_t>(gpr(ctx, reg::v0));
}

float square_root(uint8_t* rdram, velkor_context* ctx, float x) {
    set_f32(ctx, 12, x);
    GVDA_CALL(func_80323A50);
    return get_f32(ctx, 0);
}

// The order is z, then x. Pitch is obtained by passing the horizontal distance as z and the height
// difference as x.
int16_t angle_of(uint8_t* rdram, velkor_context* ctx, float z, float x) {
    set_f32(ctx, 12, z);
    set_f32(ctx, 14, x);
    GVDA_CALL(func_8037A9A8);
    return static_cast<int16_t>(gpr(ctx, reg::v0));
}

float drift(uint8_t* rdram, velkor_context* ctx, uint32_t p) {
    set_gpr(ctx, reg::a0, p);
    GVDA_CALL(func_80270234);
    return get_f32(ctx, 0);
}

// Horizontal velocity from the speed along the pitch and facing.
void horizontal_velocity(uint8_t* rdram, uint32_t p, float speed) {
    // The pitch cosine shrinks the horizontal part as the player tilts, and the vertical velocity
    // is left for the caller. Casting to unsigned keeps the same 16-bit angle: -0x4000 is looked
    // up as 0xC000.
    const int16_t pitch = player::facing_pitch::load(rdram, p);
    const int16_t facing = player::facing_yaw::load(rdram, p);
    player::vel_x::store(rdram, p, cosine(rdram, static_cast<uint16_t>(pitch)) * speed * sine(rdram, static_cast<uint16_t>(facing)));
    player::vel_z::store(rdram, p, cosine(rdram, static_cast<uint16_t>(pitch)) * speed * cosine(rdram, static_cast<uint16_t>(facing)));
}

} // namespace

// Surface flag: sets a1 in the frame flags at the surface and plays the surfacing sound when
// the flag changes.
GVDA_FUNC(func_80270110) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t bits = gpr(ctx, reg::a1);
    // With a water level of 1000 the flag is set from y = 870 upward.
    const int16_t flag = player::pos_y::load(rdram, p) >= static_cast<float>(water_level::load(rdram, p) - 130) ? 1 : 0;
    if (flag != 0) {
        player::frame_flags::store(rdram, p, player::frame_flags::load(rdram, p) | bits);
        // The global still holds the flag of the previous call, so the sound starts only on a
        // change from below to at the surface. It must be stored after this test, and on both
        // outcomes, or the next surfacing would go unnoticed.
        if (lh(rdram, global::surface_flag) != flag) {
            set_gpr(ctx, reg::a0, 0x04316081);
            set_gpr(ctx, reg::a1, player::object::load(rdram, p) + object::sound_position);
            GVDA_CALL(func_8031EB00);
        }
    }
    sh(rdram, global::surface_flag, static_cast<uint16_t>(flag));
}

// v0 = 1 while the player swims within 400 of the surface line.
GVDA_FUNC(func_802701CC) {
    const uint32_t p = gpr(ctx, reg::a0);
    if ((player::state_flags::load(rdram, p) & out_of_water) != 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // With a water level of 1000 the line is 920, so any y above 520 counts. A player above the
    // line gives a negative distance and counts too.
    const float below = static_cast<float>(water_level::load(rdram, p) - 80) - player::pos_y::load(rdram, p);
    set_gpr(ctx, reg::v0, below < 400.0f ? 1 : 0);
}

// f0 = the vertical drift of the swimming player.
GVDA_FUNC(func_80270234) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t action = player::action::load(rdram, p);
    float value;
    if ((player::state_flags::load(rdram, p) & out_of_water) != 0) {
        value = (action & action_slow_sinking) != 0 ? -2.0f : -18.0f;
    } else {
        // a0 still holds the player here, which is why it isn't set again before the call.
        GVDA_CALL(func_802701CC);
        if (gpr(ctx, reg::v0) == 1) {
            // Near the surface the player floats upward whatever the action bits say; deeper down
            // it sinks at 2 unless the action forbids sinking.
            value = 1.25f;
        } else {
            value = (action & action_no_sinking) == 0 ? -2.0f : 0.0f;
        }
    }
    set_f32(ctx, 0, value);
}

// Moves the player to a1's position against walls, floor and ceiling; v0 = 0 moved, 1 onto
// the floor, 2 under the ceiling, 3 blocked, 4 moved along a wall.
GVDA_FUNC(func_80270304) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t n = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 0x38);
    const uint32_t floor_slot = frame.slot(0x2C);
    const uint32_t ceiling_slot = frame.slot(0x28);

    // The wall query runs first and the coordinates are read from a1's memory afterwards, so a
    // shift it makes to that point carries into the floor and ceiling queries.
    set_gpr(ctx, reg::a0, n);
    set_gpr(ctx, reg::a1, f32_to_bits(10.0f));
    set_gpr(ctx, reg::a2, f32_to_bits(110.0f));
    GVDA_CALL(func_80251A48);
    const uint32_t wall = gpr(ctx, reg::v0);

    const float nx = lwc1(rdram, n), ny = lwc1(rdram, n + 4), nz = lwc1(rdram, n + 8);
    set_f32(ctx, 12, nx);
    set_f32(ctx, 14, ny);
    set_gpr(ctx, reg::a2, f32_to_bits(nz));
    set_gpr(ctx, reg::a3, floor_slot);
    GVDA_CALL(func_80381900);
    const float floor_y = get_f32(ctx, 0);
    set_gpr(ctx, reg::a0, n);
    set_gpr(ctx, reg::a1, f32_to_bits(floor_y));
    set_gpr(ctx, reg::a2, ceiling_slot);
    GVDA_CALL(func_80251AFC);
    const float ceiling_y = get_f32(ctx, 0);
    // The floor query hands back the height in f0 and the surface's address through the stack
    // slot; a zero address means there is no floor.
    const uint32_t floor = lw(rdram, floor_slot);

    // The player needs 160 units of headroom. With floor 0 and ceiling 300, y = 100 is kept, y =
    // 200 is lowered to 140 (result 2), and y = -20 is raised to 0 (result 1). With the ceiling at
    // 150 the gap is too small and the move is blocked. A wall is reported only when the height
    // needs no correction.
    uint32_t result;
    float y = ny;
    if (floor == 0) {
        result = 3;
    } else if (floor_y <= ny) {
        if (ceiling_y - ny >= 160.0f) {
            result = wall != 0 ? 4 : 0;
        } else if (ceiling_y - floor_y < 160.0f) {
            result = 3;
        } else {
            y = ceiling_y - 160.0f;
            result = 2;
        }
    } else if (ceiling_y - floor_y < 160.0f) {
        result = 3;
    } else {
        y = floor_y;
        result = 1;
    }
    // A blocked move leaves position, floor and floor height untouched, so the three stay
    // consistent with each other.
    if (result != 3) {
        player::pos_x::store(rdram, p, nx);
        player::pos_y::store(rdram, p, y);
        player::pos_z::store(rdram, p, nz);
        player::floor::store(rdram, p, floor);
        player::floor_height::store(rdram, p, floor_y);
    }
    set_gpr(ctx, reg::v0, result);
}

// Adds the floor current and the area's pull points to the velocity at a1.
GVDA_FUNC(func_80270500) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t v = gpr(ctx, reg::a1);
    float limit = 2000.0f;

    const uint32_t floor = player::floor::load(rdram, p);
    if (surface::kind::load(rdram, floor) == current_floor_kind) {
        const int16_t parameter = surface::kind_parameter::load(rdram, floor);
        // The low byte of the parameter is the direction in 256ths of a turn and the high byte
        // picks the speed entry. For 0x0140 the angle is 0x4000, which pushes along +x, and the
        // speed is the second table value.
        const uint16_t angle = static_cast<uint16_t>(parameter << 8);
        const float speed = static_cast<float>(lh(rdram, current_speed_table + 2 * (parameter >> 8)));
        swc1(rdram, v, lwc1(rdram, v) + sine(rdram, angle) * speed);
        swc1(rdram, v + 8, lwc1(rdram, v + 8) + cosine(rdram, angle) * speed);
    }

    for (const uint32_t field : {area_pull_point_1::offset, area_pull_point_2::offset}) {
        const uint32_t point = lw(rdram, lw(rdram, global::area_record) + field);
        if (point == 0) {
            continue;
        }
        // Stays zero when the player is out of range, so the additions at the end of the loop then
        // change nothing.
        float pull = 0.0f;
        // A point is four 16-bit values: x, y, z and strength. The differences run from player to
        // point, so positive strength draws the player in and negative strength pushes it away.
        const float dx = static_cast<float>(lh(rdram, point + 0)) - player::pos_x::load(rdram, p);
        const float dy = static_cast<float>(lh(rdram, point + 2)) - player::pos_y::load(rdram, p);
        const float dz = static_cast<float>(lh(rdram, point + 4)) - player::pos_z::load(rdram, p);
        const int16_t strength = lh(rdram, point + 6);
        const float h = square_root(rdram, ctx, dx * dx + dz * dz);
        const float d = square_root(rdram, ctx, h * h + dy * dy);
        const int16_t pitch = angle_of(rdram, ctx, h, dy);
        int16_t yaw = angle_of(rdram, ctx, dz, dx);
        // Turns the pull away from the straight line so the player circles the point, more sharply
        // the closer it is: 8192 (an eighth of a turn) at distance 0, 4096 at 1000 and 2730 at
        // 2000.
        yaw = static_cast<int16_t>(yaw - static_cast<int16_t>(trunc_w(8192000.0f / (d + 1000.0f))));
        if (strength < 0) {
            if (d < 2000.0f) {
                // The push fades linearly to zero at 2000: strength -20 at distance 500 gives -15.
                pull = (1.0f - d / 2000.0f) * static_cast<float>(strength);
            }
        } else {
            if (lh(rdram, global::level_number) == 23 && lh(rdram, global::current_area_number) == 2) {
                limit = 4000.0f;
            }
            // Closer than 26 units there is no pull at all. Strength 20 at distance 1000 gives 10
            // with the usual limit and 15 with the limit of 4000.
            if (26.0f <= d && d < limit) {
                pull = (1.0f - d / limit) * static_cast<float>(strength);
            }
        }
        const float cp = cosine(rdram, static_cast<uint16_t>(pitch));
        swc1(rdram, v, lwc1(rdram, v) + cp * pull * sine(rdram, static_cast<uint16_t>(yaw)));
        swc1(rdram, v + 4, lwc1(rdram, v + 4) + sine(rdram, static_cast<uint16_t>(pitch)) * pull);
        swc1(rdram, v + 8, lwc1(rdram, v + 8) + cp * pull * cosine(rdram, static_cast<uint16_t>(yaw)));
    }
}

// Swimming movement step; v0 = the result of the collision move.
GVDA_FUNC(func_80270918) {
    const uint32_t p = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x40);
    const uint32_t velocity = frame.slot(0x30);
    const uint32_t next = frame.slot(0x24);

    // Currents are added to a velocity in the stack frame, so they shift this step without
    // building up in the player's stored velocity.
    set_gpr(ctx, reg::a0, velocity);
    set_gpr(ctx, reg::a1, player::vel_x::at(p));
    GVDA_CALL(func_80378800);
    if ((player::action::load(rdram, p) & action_currents) != 0) {
        set_gpr(ctx, reg::a0, p);
        set_gpr(ctx, reg::a1, velocity);
        GVDA_CALL(func_80270500);
    }
    swc1(rdram, next, player::pos_x::load(rdram, p) + lwc1(rdram, velocity));
    swc1(rdram, next + 4, player::pos_y::load(rdram, p) + lwc1(rdram, velocity + 4));
    swc1(rdram, next + 8, player::pos_z::load(rdram, p) + lwc1(rdram, velocity + 8));
    // The height is capped before the collision move so that the move tests the capped point. With
    // a water level of 1000, a target of 935 becomes 920 and the stored upward speed is dropped.
    const float top = static_cast<float>(water_level::load(rdram, p) - 80);
    if (lwc1(rdram, next + 4) > top) {
        swc1(rdram, next + 4, top);
        player::vel_y::store(rdram, p, 0.0f);
    }
    set_gpr(ctx, reg::a0, p);
    set_gpr(ctx, reg::a1, next);
    GVDA_CALL(func_80270304);
    // Kept in a local because the angle call below may overwrite v0.
    const uint32_t result = gpr(ctx, reg::v0);

    const uint32_t obj = player::object::load(rdram, p);
    // Taken from the player, not from the target point, since the collision move may have
    // corrected the height or refused the move.
    object::node_pos_x::store(rdram, obj, player::pos_x::load(rdram, p));
    object::node_pos_y::store(rdram, obj, player::pos_y::load(rdram, p));
    object::node_pos_z::store(rdram, obj, player::pos_z::load(rdram, p));
    set_gpr(ctx, reg::a0, object_angles::at(obj));
    // The drawn pitch has the opposite sign to the facing pitch: swimming upward at 0x1000 is
    // passed on as -0x1000.
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(-static_cast<int32_t>(player::facing_pitch::load(rdram, p))));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(player::facing_yaw::load(rdram, p))));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(player::facing_roll::load(rdram, p))));
    GVDA_CALL(func_8037897C);
    set_gpr(ctx, reg::v0, result);
}

// Lifts the drawn player by its pitch and flattens the drawn pitch.
GVDA_FUNC(func_80270A74) {
    const uint32_t obj = player::object::load(rdram, gpr(ctx, reg::a0));
    int32_t pitch = object_angles::load(rdram, obj);
    if (pitch > 0) {
        // The squared sine makes the lift start gently and reach 60 units at a quarter turn; an
        // eighth of a turn gives about 30. It uses the pitch before the scaling below.
        const float s = sine(rdram, static_cast<uint16_t>(pitch));
        object::node_pos_y::store(rdram, obj, object::node_pos_y::load(rdram, obj) + 60.0f * (s * s));
    }
    if (pitch < 0) {
        // -1000 becomes -600. The result can't turn positive, so the enlargement below applies
        // only to pitches that began positive, such as 1000 becoming 1250.
        pitch = pitch * 6 / 10;
        object_angles::store(rdram, obj, static_cast<int16_t>(pitch));
    }
    pitch = object_angles::load(rdram, obj);
    if (pitch > 0) {
        object_angles::store(rdram, obj, static_cast<int16_t>(pitch * 10 / 8));
    }
}

// Eases the swimming player to rest.
GVDA_FUNC(func_80270B4C) {
    const uint32_t p = gpr(ctx, reg::a0);
    const float sink = drift(rdram, ctx, p);
    player::pitch_rate::store(rdram, p, 0);
    player::heading_rate::store(rdram, p, 0);
    player::forward_speed::store(rdram, p, approach_f32(rdram, ctx, player::forward_speed::load(rdram, p), 0.0f, 1.0f, 1.0f));
    // Vertical speed heads for the drift value, not zero, so a resting player still floats or
    // sinks.
    player::vel_y::store(rdram, p, approach_f32(rdram, ctx, player::vel_y::load(rdram, p), sink, 2.0f, 1.0f));
    player::facing_pitch::store(rdram, p, approach_s16(rdram, ctx, player::facing_pitch::load(rdram, p), 0, 512, 512));
    player::facing_roll::store(rdram, p, approach_s16(rdram, ctx, player::facing_roll::load(rdram, p), 0, 256, 256));
    // Runs last so the velocity reflects the speed and pitch just eased; the yaw is kept.
    horizontal_velocity(rdram, p, player::forward_speed::load(rdram, p));
}

// Swimming forward speed toward the target a1 (f32 bits), and the velocity from it.
GVDA_FUNC(func_80270C94) {
    const uint32_t p = gpr(ctx, reg::a0);
    // Read before the drift call, which reuses the registers.
    const float target = bits_to_f32(gpr(ctx, reg::a1));
    const float sink = drift(rdram, ctx, p);
    float speed = player::forward_speed::load(rdram, p);
    if ((player::action::load(rdram, p) & action_slows) != 0) {
        speed -= 2.0f;
    }
    if (speed < 0.0f) {
        speed = 0.0f;
    }
    if (speed > 28.0f) {
        speed = 28.0f;
    }
    // Speed is only ever reduced here; a target above it has no effect. Starting from 30 with the
    // slowing bit set and a target of 16, it goes to 28, passes the cap, and is stored as 27.5.
    if (speed > target) {
        speed -= 0.5f;
    }
    player::forward_speed::store(rdram, p, speed);
    const int16_t pitch = player::facing_pitch::load(rdram, p);
    horizontal_velocity(rdram, p, speed);
    // The drift is added on top of the climb or dive from the pitch, so a level swimmer moves
    // vertically by the drift alone.
    player::vel_y::store(rdram, p, sink + speed * sine(rdram, static_cast<uint16_t>(pitch)));
}
