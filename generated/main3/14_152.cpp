// Burst spawner, debris and rising-platform routines.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

constexpr uint32_t action_table = 0x80330318;
constexpr uint32_t burst_script = 0x13000DB4;
constexpr float debris_distance = 500.0f;

using child_parameter = Field<int32_t, 0xF0>;
using phase = Field<int32_t, 0xF4>;
using phase_angle = Field<int16_t, 0xF6>;
using roll_copy = Field<int32_t, 0xD4>;

// Passes the range as raw float bits in a1, and leaves the object where it stands in height.
void spread_xz(uint8_t* rdram, velkor_context* ctx, uint32_t obj, float range) {
    set_gpr(ctx, reg::a0, obj);
    set_gpr(ctx, reg::a1, f32_to_bits(range));
    GVDA_CALL(func_802A308C);
}

} // namespace

GVDA_FUNC(func_802ADF6C) {
    run_action_table(rdram, ctx, action_table);
}

// Throws out `count` children of a model, scaled by a2, each with parameter a3.
GVDA_FUNC(func_802AE0CC) {
    // The arguments are read before the loop, since its calls overwrite the registers. Count,
    // model and parameter are signed halfwords, so a count of zero or less spawns nothing. The
    // scale stays as raw bits because it is only handed on.
    const int32_t count = static_cast<int16_t>(gpr(ctx, reg::a0));
    const int32_t model = static_cast<int16_t>(gpr(ctx, reg::a1));
    const uint32_t scale = gpr(ctx, reg::a2);
    const int32_t parameter = static_cast<int16_t>(gpr(ctx, reg::a3));
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t child = spawn_child(rdram, ctx, current(rdram), static_cast<uint32_t>(model), burst_script);
        child_parameter::store(rdram, child, parameter);
        object::pos_y::store(rdram, child, object::pos_y::load(rdram, child) + 100.0f);
        object::heading::store(rdram, child, static_cast<int32_t>(random_u16(rdram, ctx)));
        // The same random angle goes into both fields, while rotation_x gets a draw of its own.
        roll_copy::store(rdram, child, object::heading::load(rdram, child));
        object::rotation_x::store(rdram, child, static_cast<int32_t>(random_u16(rdram, ctx)));
        object::vel_y::store(rdram, child, random_spread(rdram, ctx, 50.0f));
        // These two models get a fixed spin about two axes; the others turn about x only.
        if (model == 138 || model == 56) {
            object::angular_speed_x::store(rdram, child, 3840);
            object::angular_speed_y::store(rdram, child, 1280);
        } else {
            object::angular_speed_x::store(rdram, child, trunc_w(random_unit(rdram, ctx) + 50.0f) << 7);
        }
        object::forward_speed::store(rdram, child, 30.0f);
        set_gpr(ctx, reg::a0, child);
        set_gpr(ctx, reg::a1, scale);
        GVDA_CALL(func_8029F404);
    }
}

// Placed at a random point near home, 20 units above the region box, with a random opacity.
GVDA_FUNC(func_802AE238) {
    // The box height is looked up at home, not at the scattered point, so it is the same wherever
    // the object lands.
    set_f32(ctx, 12, object::home_x::load(rdram, current(rdram)));
    set_f32(ctx, 14, object::home_z::load(rdram, current(rdram)));
    GVDA_CALL(func_80381BA0);
    object::pos_y::store(rdram, current(rdram), get_f32(ctx, 0) + 20.0f);
    const float dx = random_spread(rdram, ctx, 150.0f);
    // The offset is added to home and not to the present position, so repeated calls do not let
    // the object drift away.
    object::pos_x::store(rdram, current(rdram), object::home_x::load(rdram, current(rdram)) + dx);
    const float dz = random_spread(rdram, ctx, 150.0f);
    object::pos_z::store(rdram, current(rdram), object::home_z::load(rdram, current(rdram)) + dz);
    const float r = random_unit(rdram, ctx);
    // A unit of 0.5 gives 225, and one just below 1 gives 249.
    object::opacity::store(rdram, current(rdram), trunc_w(r * 50.0f + 200.0f));
}

// A debris piece: thrown out at its first frame, spinning, gone after eight frames.
GVDA_FUNC(func_802AE534) {
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        object::opacity::store(rdram, current(rdram), 100);
        // angle_x chooses between two throws: a non-zero value starts lower and flies upward, zero
        // starts behind the object and flies off along its heading.
        if (object::angle_x::load(rdram, current(rdram)) != 0) {
            spread_xz(rdram, ctx, current(rdram), 600.0f);
            const uint32_t obj = current(rdram);
            // Works out at 300 units down.
            object::pos_y::store(rdram, obj, object::pos_y::load(rdram, obj) - (debris_distance - 200.0f));
            object::vel_y::store(rdram, current(rdram), random_unit(rdram, ctx) * 30.0f + 50.0f);
            object::heading::store(rdram, current(rdram), static_cast<int32_t>(random_u16(rdram, ctx)));
            object::forward_speed::store(rdram, current(rdram), 10.0f);
        } else {
            spread_xz(rdram, ctx, current(rdram), 900.0f);
            // Half a turn added to the heading points backward: heading 0 becomes 0x8000 and puts
            // the piece 500 units back along z. It must be worked out before the heading is varied
            // below.
            const uint32_t away = static_cast<uint32_t>(object::heading::load(rdram, current(rdram)) + 0x8000);
            add_f32(rdram, object::pos_x::at(current(rdram)), sine(rdram, away) * debris_distance);
            const float lift = random_spread(rdram, ctx, 200.0f) + 80.0f;
            add_f32(rdram, object::pos_y::at(current(rdram)), lift);
            add_f32(rdram, object::pos_z::at(current(rdram)), cosine(rdram, away) * debris_distance);
            const float turn = random_spread(rdram, ctx, 4000.0f);
            // The turn is added as a float to the old heading, so the piece leaves in roughly the
            // old direction.
            object::heading::store(rdram, current(rdram),
                                   trunc_w(static_cast<float>(object::heading::load(rdram, current(rdram))) + turn));
            object::forward_speed::store(rdram, current(rdram), random_unit(rdram, ctx) * 70.0f + 50.0f);
        }
        set_gpr(ctx, reg::a0, current(rdram));
        GVDA_CALL(func_802A19AC);
        set_scale(rdram, ctx, 1.0f);
    }
    // The test is strict, so the piece survives timer 8 and goes at 9. The lines below still run
    // in that frame and use the record after its removal.
    if (object::state_timer::load(rdram, current(rdram)) > 8) {
        remove_object(rdram, ctx, current(rdram));
    }
    // Each axis gets its own draw, from 4000 up to about 6000 a frame, so the piece tumbles
    // unevenly; a unit of 0.5 adds 5000.
    const int32_t roll = trunc_w(random_unit(rdram, ctx) * 2000.0f + 4000.0f);
    object::rotation_x::store(rdram, current(rdram), object::rotation_x::load(rdram, current(rdram)) + roll);
    const int32_t roll_2 = trunc_w(random_unit(rdram, ctx) * 2000.0f + 4000.0f);
    roll_copy::store(rdram, current(rdram), roll_copy::load(rdram, current(rdram)) + roll_2);
    GVDA_CALL(func_802A2644);
}

GVDA_FUNC(func_802AEB74) {
    GVDA_CALL(func_8029F6BC);
}

// Bobbing on the phase +0xF6.
GVDA_FUNC(func_802AECDC) {
    const uint32_t obj = current(rdram);
    // The phase is a 32-bit word whose low halfword is the angle, so it wraps by itself. At 256 a
    // frame one cycle takes 256 frames.
    const float wave = sine(rdram, static_cast<uint16_t>(phase_angle::load(rdram, obj)));
    if (object::parameter::load(rdram, obj) != 0) {
        if (object::state_timer::load(rdram, obj) == 0) {
            add_f32(rdram, object::pos_y::at(obj), -300.0f);
        }
        // The wave is added to the height and so acts as a speed, not as an offset. Starting at
        // phase 0 the object climbs about 570 units in the first 128 frames and loses them again
        // in the next 128.
        add_f32(rdram, object::pos_y::at(obj), wave * 7.0f);
    } else {
        // The opposite sign makes these objects sink first, by about 244 units.
        add_f32(rdram, object::pos_y::at(obj), -(wave * 3.0f));
    }
    phase::store(rdram, obj, phase::load(rdram, obj) + 256);
}

// Platform that rises 140 frames once stood on, waits 60 and sinks 140.
GVDA_FUNC(func_802AFF30) {
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        if (object::standing_on::load(rdram, player_object(rdram)) == current(rdram)) {
            object::state::store(rdram, current(rdram), 1);
        }
        break;
    case 1:
        object_sound_2(rdram, ctx, 0x40020001);
        add_f32(rdram, object::pos_y::at(current(rdram)), 5.0f);
        // Rising and sinking use the same limit and the same 5 units a frame, so the platform
        // comes back to its starting height. Changing only one of them would shift it with each
        // trip.
        if (object::state_timer::load(rdram, current(rdram)) > 140) {
            object::state::store(rdram, current(rdram), 2);
        }
        break;
    case 2:
        if (object::state_timer::load(rdram, current(rdram)) > 60) {
            object::state::store(rdram, current(rdram), 3);
        }
        break;
    case 3:
        object_sound_2(rdram, ctx, 0x40020001);
        add_f32(rdram, object::pos_y::at(current(rdram)), -5.0f);
        if (object::state_timer::load(rdram, current(rdram)) > 140) {
            // Back in state 0 the platform can be started again by standing on it.
            object::state::store(rdram, current(rdram), 0);
        }
        break;
    default:
        break;
    }
    // Runs in all states, so the platform can also go in the middle of a trip.
    remove_when_parent_done(rdram, ctx);
}

// Sets the yaw to the angle; 1 once the timer is past a1.
GVDA_FUNC(func_802B0B9C) {
    // Only the low 16 bits are kept, without sign: an angle of -0x4000 is stored as 0xC000.
    object::heading::store(rdram, current(rdram), static_cast<int32_t>(gpr(ctx, reg::a0) & 0xFFFF));
    // The comparison is signed and strict, so with a1 at 30 the result turns to 1 when the timer
    // reads 31.
    set_gpr(ctx, reg::v0, object::state_timer::load(rdram, current(rdram)) > gpr_s(ctx, reg::a1) ? 1 : 0);
}
