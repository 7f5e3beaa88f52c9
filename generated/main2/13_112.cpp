// Pelbo's moving-action routines.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

constexpr uint32_t player_transforms = 0x8033B2C0; // 64 bytes per player index
constexpr uint32_t level_surface = 0x8032DAF8;     // ground record of the level surface

// f32 of the game image.
constexpr uint32_t start_acceleration = 0x80336AB4;
// Gain per update while the speed is at or below the target, before a loss of a 58th of the speed
// is taken off.
constexpr uint32_t acceleration = 0x80336AB8;
// Compared with the ground record's slope value when the speed is above the target; a ground value
// at or above this lets the speed fall.
constexpr uint32_t slowing_slope = 0x80336ABC;
constexpr uint32_t deceleration_19 = 0x80336AC0;
constexpr uint32_t deceleration_20 = 0x80336AC4;
constexpr uint32_t stop_slope = 0x80336AD4;

using ground_type = Field<int16_t, 0x00>;
using ground_slope = Field<float, 0x20>;
using ground_height = Field<float, 0x28>;
using surface_height = Field<int16_t, 0x76>;
using body_tilt = Field<int32_t, 0x110>;

// Both step arguments are 2048, so raising and lowering the tilt get the same limit. A target of 0
// brings the body level again.
void approach_tilt(uint8_t* rdram, velkor_context* ctx, uint32_t obj, uint32_t target) {
    const uint32_t tilt =
        call(rdram, ctx, GVDA_SLOT(func_8037A860), {static_cast<uint32_t>(body_tilt::load(rdram, obj)), target, 2048, 2048});
    // The result is cut to 16 bits and sign-extended into the 32-bit field, so the field and the
    // node angle below hold the same value.
    body_tilt::store(rdram, obj, static_cast<int16_t>(tilt));
    object::node_angle_x::store(rdram, obj, static_cast<int16_t>(body_tilt::load(rdram, obj)));
}

// func_80250B04(m, animation, rate) then func_80263EE4(m, a, b).
void play_animation(uint8_t* rdram, velkor_context* ctx, uint32_t m, uint32_t animation, int32_t rate, uint32_t a,
                    uint32_t b) {
    call(rdram, ctx, GVDA_SLOT(func_80250B04), {m, animation, static_cast<uint32_t>(rate)});
    call(rdram, ctx, GVDA_SLOT(func_80263EE4), {m, a, b});
}

// Turns a speed into an animation rate in which 65536 stands for 1.0. A speed of 4 gives 65536 and
// a speed of 8 gives 131072.
int32_t quarter_rate(float v) { return trunc_w(v * 0.25f * 65536.0f); }

} // namespace

// Stands Pelbo on the ground and aligns his transform to it.
GVDA_FUNC(func_80264024) {
    const uint32_t m = gpr(ctx, reg::a0);
    // The height goes in before the transform is built, because the call below receives the
    // address of the position and not its values.
    player::pos_y::store(rdram, m, player::floor_height::load(rdram, m));
    // The halfword at offset 0 is the player index; index 1 gives 0x8033B300.
    const uint32_t transform = player_transforms + 64 * static_cast<uint32_t>(lhu(rdram, m + 0x00));
    call(rdram, ctx, GVDA_SLOT(func_80379AA4),
         {transform, player::pos_x::at(m), static_cast<uint32_t>(static_cast<int32_t>(player::facing_yaw::load(rdram, m))),
          f32_to_bits(40.0f)});
    // The object keeps the address of the table entry, so a later change to that entry also
    // reaches the object.
    object::draw_matrix::store(rdram, player::object::load(rdram, m), transform);
}

// The forward speed and heading of running on the ground at the surface height.
GVDA_FUNC(func_80264E18) {
    const uint32_t m = gpr(ctx, reg::a0);
    const float surface = static_cast<float>(surface_height::load(rdram, m));
    // Below the surface height, the surface itself becomes the ground. Height, record pointer and
    // the height inside the record are set together, and the type and slope read further down then
    // come from that record.
    if (player::floor_height::load(rdram, m) < surface) {
        player::floor_height::store(rdram, m, surface);
        player::floor::store(rdram, m, level_surface);
        ground_height::store(rdram, level_surface, static_cast<float>(surface_height::load(rdram, m)));
    }
    const uint32_t ground = player::floor::load(rdram, m);
    // Ground of type 9 caps the target speed at 48 instead of 64.
    const float limit = ground != 0 && ground_type::load(rdram, ground) == 9 ? 48.0f : 64.0f;
    // The target is twice the stick magnitude, held between 24 and the cap. A magnitude of 30
    // gives 60, or 48 on type 9; a magnitude of 5 gives 10 and is raised to 24.
    float t = player::intended_magnitude::load(rdram, m) * 2.0f;
    if (t > limit) {
        t = limit;
    }
    if (t < 24.0f) {
        t = 24.0f;
    }
    float s = player::forward_speed::load(rdram, m);
    if (s <= 0.0f) {
        s = s + lwc1(rdram, start_acceleration);
    } else if (t >= s) {
        // The loss grows with speed, so the gain shrinks as he gets faster: at 58 exactly 1.0 is
        // taken off the acceleration.
        s = (lwc1(rdram, acceleration) - s / 58.0f) + s;
    } else if (lwc1(rdram, slowing_slope) <= ground_slope::load(rdram, ground)) {
        s = s - 1.0f;
    }
    player::forward_speed::store(rdram, m, s);
    // The final cap covers the acceleration branches too, which can step past the target.
    if (player::forward_speed::load(rdram, m) > 64.0f) {
        player::forward_speed::store(rdram, m, 64.0f);
    }
    // Cutting the difference to 16 bits picks the short way round. Intended 0x7000 and facing
    // -0x7000 differ by 0xE000, which becomes -0x2000.
    const int16_t turn = static_cast<int16_t>(player::intended_yaw::load(rdram, m) - player::facing_yaw::load(rdram, m));
    const uint32_t r = call(rdram, ctx, GVDA_SLOT(func_8037A860), {static_cast<uint32_t>(static_cast<int32_t>(turn)), 0, 2048, 2048});
    // The call returns the turn still left, which is taken off the intended yaw. If 2952 is left
    // of a turn of 5000, the facing has moved by 2048.
    player::facing_yaw::store(rdram, m, static_cast<int16_t>(static_cast<uint32_t>(player::intended_yaw::load(rdram, m)) - r));
    call(rdram, ctx, GVDA_SLOT(func_80264B54), {m});
}

// Slows Pelbo down by a1 scaled by the ground class; v0 1 when he has stopped.
GVDA_FUNC(func_80265080) {
    const uint32_t m = gpr(ctx, reg::a0);
    const float deceleration = bits_to_f32(gpr(ctx, reg::a1));
    const int32_t k = static_cast<int32_t>(call(rdram, ctx, GVDA_SLOT(func_8025177C), {m}));
    float step;
    // Classes 19 to 21 have their own factor and the rest use 2. With a1 at 2.0, class 21 gives a
    // step of 6.0 and an unlisted class 4.0.
    if (k == 21) {
        step = deceleration * 3.0f;
    } else if (k == 20) {
        step = deceleration * lwc1(rdram, deceleration_20);
    } else if (k == 19) {
        step = deceleration * lwc1(rdram, deceleration_19);
    } else {
        step = deceleration * 2.0f;
    }
    // Float arguments follow the MIPS convention: the first two in f12 and f14, the later ones as
    // bit patterns in a2 and a3, with the result in f0.
    set_f32(ctx, 12, player::forward_speed::load(rdram, m));
    set_f32(ctx, 14, 0.0f);
    set_gpr(ctx, reg::a2, f32_to_bits(step));
    set_gpr(ctx, reg::a3, f32_to_bits(step));
    GVDA_CALL(func_8037A8B4);
    player::forward_speed::store(rdram, m, get_f32(ctx, 0));
    // Kept in a local until after the next call, since that call may write v0 itself.
    const uint32_t stopped = player::forward_speed::load(rdram, m) == 0.0f ? 1 : 0;
    call(rdram, ctx, GVDA_SLOT(func_80264B54), {m});
    set_gpr(ctx, reg::v0, stopped);
}

// Drops a held object and chooses the action after a stop; v0 1.
GVDA_FUNC(func_80265620) {
    const uint32_t m = gpr(ctx, reg::a0);
    call(rdram, ctx, GVDA_SLOT(func_8024C6C0), {m});
    uint32_t action;
    // In state 1 the action argument carries a yaw, which he takes on before the action changes.
    if (player::action_state::load(rdram, m) == 1) {
        player::facing_yaw::store(rdram, m, static_cast<int16_t>(player::action_argument::load(rdram, m)));
        action = 0x0C400209;
    } else if (player::forward_speed::load(rdram, m) >= 16.0f) {
        action = lwc1(rdram, stop_slope) <= ground_slope::load(rdram, player::floor::load(rdram, m)) ? 0x04000445 : 0x0400044A;
    } else {
        action = 0x0400044A;
    }
    set_gpr(ctx, reg::v0, set_action(rdram, ctx, m, action));
}

// Chooses and plays the walking or running animation by speed, and tilts Pelbo's body.
GVDA_FUNC(func_80265700) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t body = player::object::load(rdram, m);
    uint32_t tilt = 0;
    // The larger of stick magnitude and speed drives both the choice and the rate, with 4 as the
    // minimum.
    float v = player::intended_magnitude::load(rdram, m) > player::forward_speed::load(rdram, m)
                  ? player::intended_magnitude::load(rdram, m)
                  : player::forward_speed::load(rdram, m);
    if (v < 4.0f) {
        v = 4.0f;
    }
    // Off the floor by more than 50, one fixed animation plays, and the zeroed timer makes the
    // next choice start again from state 0.
    if (player::floor_gauge::load(rdram, m) > 50.0f) {
        play_animation(rdram, ctx, m, 120, quarter_rate(v), 19, 93);
        player::action_timer::store(rdram, m, 0);
    } else {
        // The action timer holds the animation state 0 to 3 here, not a count of updates.
        uint16_t s = player::action_timer::load(rdram, m);
        if (s > 3) {
            s = 0; // the game's loop never ends for such a state
        }
        // Moves between states until one accepts the speed; from state 0 a speed of 30 passes
        // through 2 to 3. The limits overlap to prevent flicker: 3 is entered above 22 but left
        // below 18, so a speed of 20 keeps either 2 or 3.
        for (bool settled = false; !settled;) {
            switch (s) {
            case 0:
                if (v > 8.0f) {
                    s = 2;
                    break;
                }
                {
                    int32_t q = quarter_rate(v);
                    play_animation(rdram, ctx, m, 202, q < 4096 ? 4096 : q, 7, 22);
                }
                if (call(rdram, ctx, GVDA_SLOT(func_80250D38), {m, 23}) != 0) {
                    // The new state is stored for the next call; this call still ends with
                    // animation 202.
                    s = 2;
                }
                settled = true;
                break;
            case 1:
                if (v > 8.0f) {
                    s = 2;
                    break;
                }
                {
                    int32_t q = trunc_w(v * 65536.0f);
                    play_animation(rdram, ctx, m, 146, q < 4096 ? 4096 : q, 14, 72);
                }
                settled = true;
                break;
            case 2:
                if (v < 5.0f) {
                    s = 1;
                    break;
                }
                if (v > 22.0f) {
                    s = 3;
                    break;
                }
                play_animation(rdram, ctx, m, 72, quarter_rate(v), 10, 49);
                settled = true;
                break;
            default:
                if (v < 18.0f) {
                    s = 2;
                    break;
                }
                play_animation(rdram, ctx, m, 114, quarter_rate(v), 9, 45);
                // State 3 is the one case that asks for a tilt; the others leave 0, which eases
                // the body back.
                tilt = call(rdram, ctx, GVDA_SLOT(func_80263E60), {m});
                settled = true;
                break;
            }
        }
        player::action_timer::store(rdram, m, s);
    }
    approach_tilt(rdram, ctx, body, tilt);
}

// Plays animation 187 at the target speed.
GVDA_FUNC(func_80265D90) {
    const uint32_t m = gpr(ctx, reg::a0);
    // The full magnitude sets the rate here, four times what quarter_rate would give.
    play_animation(rdram, ctx, m, 187, trunc_w(player::intended_magnitude::load(rdram, m) * 65536.0f), 26, 79);
}
