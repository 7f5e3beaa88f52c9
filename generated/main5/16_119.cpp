// Player ground movement: walking speed, slope push, sliding and walk animation.
#include "gvda/game.h"
#include "gvda/records.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;

namespace {

// Friction pairs (factor, base) by floor class.
constexpr uint32_t friction_class_19 = 0x80336A80;
constexpr uint32_t friction_class_20 = 0x80336A88;
constexpr uint32_t friction_class_0 = 0x80336A90;
constexpr uint32_t friction_class_21 = 0x80336A98;
constexpr uint32_t steer_factor_x = 0x80336AA0;
constexpr uint32_t steer_factor_z = 0x80336AA4;
constexpr uint32_t speed_step_start = 0x80336AC8;
constexpr uint32_t speed_step = 0x80336ACC;
constexpr uint32_t braking_normal_limit = 0x80336AD0;

// Angles count 65536 to a full turn, so 512 is about 2.8 degrees, 2048 is 11.25 and 5461 is about
// 30.
constexpr int32_t slide_turn = 512;
constexpr int32_t walk_turn = 2048;
constexpr int32_t tilt_limit = 5461;

float normal_x(uint8_t* rdram, uint32_t floor) { return surface::normal_x::load(rdram, floor); }
float normal_z(uint8_t* rdram, uint32_t floor) { return surface::normal_z::load(rdram, floor); }

// Callers pass the z part first and the x part second, which matches the convention here that yaw
// 0 points along +z. The result is cut to a signed 16-bit angle.
int16_t angle_of(uint8_t* rdram, velkor_context* ctx, float a, float b) {
    set_f32(ctx, 12, a);
    set_f32(ctx, 14, b);
    GVDA_CALL(func_8037A9A8);
    return static_cast<int16_t>(gpr(ctx, reg::v0));
}

// For routines that take the state in a0 and answer in v0. The answer can be ignored when the call
// is made for its effect.
uint32_t ask(uint8_t* rdram, velkor_context* ctx, velkor_func_t* routine, uint32_t state) {
    set_gpr(ctx, reg::a0, state);
    routine(rdram, ctx);
    return gpr(ctx, reg::v0);
}

// The same step goes in for both directions of change, so a value rises and falls at one rate.
int32_t approach(uint8_t* rdram, velkor_context* ctx, int32_t current, int32_t target, int32_t step) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(current));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(target));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(step));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(step));
    GVDA_CALL(func_8037A860);
    return gpr_s(ctx, reg::v0);
}

// The answers are dropped, unlike in func_80255A34, which uses them to choose its path. Callers
// store the velocity first, since a later store would overwrite anything these routines had put
// there.
void apply_floor_currents(uint8_t* rdram, velkor_context* ctx, uint32_t state) {
    ask(rdram, ctx, callee_slots[fn::func_8025570C], state);
    ask(rdram, ctx, callee_slots[fn::func_8025580C], state);
}

void set_state(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t code) {
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, code);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_80252CF4);
}

// The facing difference from the slide direction closes on 0 or on half a turn.
int32_t turn_with_slide(int32_t d) {
    // Within a quarter turn the difference shrinks and stops at 0 without crossing it: 0x300
    // becomes 0x100, and 0x100 becomes 0.
    if (d > 0 && d <= 0x4000) {
        return d - slide_turn < 0 ? 0 : d - slide_turn;
    }
    if (d > -0x4000 && d < 0) {
        return d + slide_turn > 0 ? 0 : d + slide_turn;
    }
    // Past a quarter turn the difference grows, so the character ends up facing backward along the
    // slide. The result can be 0x8000, which does not fit in 16 signed bits, so the caller must
    // keep it in an int32_t.
    if (d > 0x4000 && d <= 0x7FFF) {
        return d + slide_turn > 0x8000 ? 0x8000 : d + slide_turn;
    }
    if (d > -0x8000 && d < -0x4000) {
        return d - slide_turn < -0x8000 ? -0x8000 : d - slide_turn;
    }
    // Of the 16-bit inputs, 0, -0x4000 and -0x8000 match no branch and come back unchanged.
    return d;
}

void walk_animation(uint8_t* rdram, velkor_context* ctx, uint32_t state, uint32_t number, float speed,
                    uint32_t frame1, uint32_t frame2) {
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, number);
    // The speed is passed as 16.16 fixed point, so 2.0 goes in as 131072.
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(trunc_w(speed * 65536.0f)));
    GVDA_CALL(func_80250B04);
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, frame1);
    set_gpr(ctx, reg::a2, frame2);
    GVDA_CALL(func_80263EE4);
}

} // namespace

// v0 = the head pitch from the floor's slope along the facing and the speed.
GVDA_FUNC(func_80263E60) {
    const uint32_t state = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_80252000);
    const float slope = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::v0)));
    // The division by 40 scales the product of speed and slope, and the sign is flipped at the
    // end. Speed 32 on a slope angle of 1000 gives 800, so the pitch returned is -800.
    const int32_t t = trunc_w(player::forward_speed::load(rdram, state) * slope / 40.0f);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(-t))));
}

// Enters the stopping state that fits the flags and speed.
GVDA_FUNC(func_80264340) {
    const uint32_t state = gpr(ctx, reg::a0);
    uint32_t code;
    // The flag wins over the speed, so a fast character with 0x08 set still gets the first code. A
    // speed of exactly 20 takes the last one.
    if ((player::state_flags::load(rdram, state) & 0x08) != 0) {
        code = 0x03000894;
    } else if (player::forward_speed::load(rdram, state) > 20.0f) {
        code = 0x01000882;
    } else {
        code = 0x03000880;
    }
    set_state(rdram, ctx, state, code);
}

// One frame of sliding down the floor's slope: acceleration a1, decay a2 (f32 bits).
GVDA_FUNC(func_8026440C) {
    // The arguments are copied out first because the calls below share the same registers and may
    // overwrite them.
    const uint32_t state = gpr(ctx, reg::a0);
    const float accel = bits_to_f32(gpr(ctx, reg::a1));
    const float decay = bits_to_f32(gpr(ctx, reg::a2));
    const uint32_t floor = player::floor::load(rdram, state);
    const float nx = normal_x(rdram, floor);
    const float nz = normal_z(rdram, floor);
    // The horizontal part of a floor's normal leans toward the low side, so its angle is the
    // downhill direction. Its length, taken next, is 0 on level ground and grows with the slope,
    // so a flat floor adds no push.
    const uint16_t downhill = static_cast<uint16_t>(angle_of(rdram, ctx, nz, nx));
    const float steep = std::sqrt(nx * nx + nz * nz);
    float fx = player::forward_vel_x::load(rdram, state) + accel * steep * sine(rdram, downhill);
    float fz = player::forward_vel_z::load(rdram, state) + accel * steep * cosine(rdram, downhill);
    // The decay comes after the push, so it also reduces the speed gained in this call.
    fx *= decay;
    fz *= decay;
    player::forward_vel_x::store(rdram, state, fx);
    player::forward_vel_z::store(rdram, state, fz);
    // The slide direction comes from the updated velocity, not from the floor, so a slide can
    // cross a slope or climb it until the push turns it.
    const int16_t direction = angle_of(rdram, ctx, fz, fx);
    player::slide_yaw::store(rdram, state, direction);
    // The 16-bit cast wraps the difference to the short way round. With direction 0x1000 and
    // facing 0x1800, d goes from 0x800 to 0x600 and the new facing is 0x1600.
    const int32_t d = turn_with_slide(static_cast<int16_t>(player::facing_yaw::load(rdram, state) - direction));
    player::facing_yaw::store(rdram, state, static_cast<int16_t>(direction + d));
    player::vel_x::store(rdram, state, fx);
    player::vel_y::store(rdram, state, 0.0f);
    player::vel_z::store(rdram, state, fz);
    apply_floor_currents(rdram, ctx, state);
    float speed = std::sqrt(fx * fx + fz * fz);
    player::forward_speed::store(rdram, state, speed);
    // The limit applies to forward_vel_x and forward_vel_z, which the next call starts from. The
    // velocity and forward_speed already stored keep the values from before it: a slide of 120
    // along x leaves 100 in forward_vel_x and 120 in forward_speed.
    if (speed > 100.0f) {
        player::forward_vel_x::store(rdram, state, fx * (100.0f / speed));
        player::forward_vel_z::store(rdram, state, fz * (100.0f / speed));
    }
    // More than a quarter turn between facing and slide means the character moves backward, which
    // is recorded as a negative forward speed.
    if (d < -0x4000 || d > 0x4000) {
        player::forward_speed::store(rdram, state, -speed);
    }
}

// Steering and friction of a slide; v0 = 1 when it stopped below the speed a1 (f32 bits).
GVDA_FUNC(func_80264740) {
    const uint32_t state = gpr(ctx, reg::a0);
    const float stop = bits_to_f32(gpr(ctx, reg::a1));
    const uint16_t d = static_cast<uint16_t>(player::intended_yaw::load(rdram, state) - player::slide_yaw::load(rdram, state));
    // c is 1 with the stick along the slide and -1 against it, and it adjusts the decay. s is the
    // sideways part, and it steers.
    float c = cosine(rdram, d);
    const float s = sine(rdram, d);
    const float speed = player::forward_speed::load(rdram, state);
    // Holding against the slide works at half strength near speed 0 and at full strength at 100.
    // With c = -1 and speed 50 the factor is 0.75, so c becomes -0.75.
    if (c < 0.0f && speed >= 0.0f) {
        c = c * (0.5f + 0.5f * speed / 100.0f);
    }
    float accel;
    uint32_t pair;
    switch (ask(rdram, ctx, callee_slots[fn::func_8025177C], state)) {
    case 19: accel = 10.0f; pair = friction_class_19; break;
    case 20: accel = 8.0f; pair = friction_class_20; break;
    case 21: accel = 5.0f; pair = friction_class_21; break;
    default: accel = 7.0f; pair = friction_class_0; break;
    }
    // A magnitude of 32 counts as 1. With no stick input the decay is just the pair's base value
    // and both steering terms vanish.
    const float intent = player::intended_magnitude::load(rdram, state) / 32.0f;
    const float decay = lwc1(rdram, pair + 4) + lwc1(rdram, pair) * c * intent;
    float fx = player::forward_vel_x::load(rdram, state);
    float fz = player::forward_vel_z::load(rdram, state);
    const float old_speed = std::sqrt(fx * fx + fz * fz);
    fx += lwc1(rdram, steer_factor_x) * s * fz * intent;
    // This line uses the fx changed just above, so swapping the two steering lines would give a
    // different result.
    fz -= lwc1(rdram, steer_factor_z) * s * fx * intent;
    const float new_speed = std::sqrt(fx * fx + fz * fz);
    // Scaling back to the old length lets steering turn the slide without speeding it up: if
    // steering took 30 to 31, both parts are multiplied by 30/31. The test for zero lengths avoids
    // a division by 0 and a meaningless scale.
    if (old_speed > 0.0f && new_speed > 0.0f) {
        fx = fx * (old_speed / new_speed);
        fz = fz * (old_speed / new_speed);
    }
    // These must be stored before func_8026440C runs, because it reads the slide velocity from the
    // state and not from arguments.
    player::forward_vel_x::store(rdram, state, fx);
    player::forward_vel_z::store(rdram, state, fz);
    set_gpr(ctx, reg::a0, state);
    set_gpr(ctx, reg::a1, f32_to_bits(accel));
    set_gpr(ctx, reg::a2, f32_to_bits(decay));
    GVDA_CALL(func_8026440C);
    const float after = player::forward_speed::load(rdram, state);
    // Squares are compared so that a backward slide, whose speed is negative, is judged by its
    // size: -3 against a stop speed of 4 is 9 < 16. A nonzero answer from func_80251CFC keeps the
    // slide going at any speed.
    if (ask(rdram, ctx, callee_slots[fn::func_80251CFC], state) == 0 && after * after < stop * stop) {
        set_gpr(ctx, reg::a0, state);
        set_gpr(ctx, reg::a1, f32_to_bits(0.0f));
        GVDA_CALL(func_80251708);
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}

// The push of a sloped floor on the forward speed, then the velocity from it.
GVDA_FUNC(func_80264B54) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t floor = player::floor::load(rdram, state);
    const float nx = normal_x(rdram, floor);
    const float nz = normal_z(rdram, floor);
    const float steep = std::sqrt(nx * nx + nz * nz);
    const int32_t d = static_cast<int16_t>(player::floor_yaw::load(rdram, state) - player::facing_yaw::load(rdram, state));
    if (ask(rdram, ctx, callee_slots[fn::func_80251CFC], state) != 0) {
        const uint32_t code = player::action::load(rdram, state);
        // These two action codes are treated as class 0 whatever the floor, so the class lookup is
        // skipped for them.
        const uint32_t floor_class =
            code == 0x00020464 || code == 0x00020465 ? 0 : ask(rdram, ctx, callee_slots[fn::func_8025177C], state);
        float k;
        switch (floor_class) {
        case 19: k = lwc1(rdram, global::class_19); break;
        case 20: k = lwc1(rdram, global::class_20); break;
        // Class 21 gives no push, so the forward speed is unchanged by the slope.
        case 21: k = 0.0f; break;
        default: k = lwc1(rdram, global::class_0); break;
        }
        const float speed = player::forward_speed::load(rdram, state);
        // Facing within 0x3FFF of the floor's yaw counts as downhill and gains speed; an exact
        // quarter turn or more loses it. If k were 2 and steep 0.5, a speed of 20 would become 21
        // downhill or 19 uphill.
        player::forward_speed::store(rdram, state, d < -0x3FFF || d > 0x3FFF ? speed - k * steep : speed + k * steep);
    }
    const int16_t yaw = player::facing_yaw::load(rdram, state);
    // The speed is read again because the slope branch may just have changed it.
    const float speed = player::forward_speed::load(rdram, state);
    // Walking goes where the character faces, so the slide direction is reset to the facing. A
    // slide that starts later then begins from the walking direction.
    player::slide_yaw::store(rdram, state, yaw);
    player::forward_vel_x::store(rdram, state, speed * sine(rdram, static_cast<uint16_t>(yaw)));
    player::forward_vel_z::store(rdram, state, speed * cosine(rdram, static_cast<uint16_t>(yaw)));
    player::vel_x::store(rdram, state, player::forward_vel_x::load(rdram, state));
    player::vel_y::store(rdram, state, 0.0f);
    player::vel_z::store(rdram, state, player::forward_vel_z::load(rdram, state));
    apply_floor_currents(rdram, ctx, state);
}

// Walking speed toward the stick's intent, the turn toward its angle, then the slope push.
GVDA_FUNC(func_80265244) {
    const uint32_t state = gpr(ctx, reg::a0);
    const uint32_t floor = player::floor::load(rdram, state);
    const float top = floor != 0 && surface::kind::load(rdram, floor) == 9 ? 24.0f : 32.0f;
    const float intent = player::intended_magnitude::load(rdram, state);
    float target = top <= intent ? top : intent;
    const float tiredness = player::floor_gauge::load(rdram, state);
    // The factor drops from about 0.625 just above 10 and keeps falling as the gauge rises. At
    // 12.5 it is one half, so a target of 32 becomes 16.
    if (tiredness > 10.0f) {
        target = static_cast<float>(static_cast<double>(target) * (6.25 / static_cast<double>(tiredness)));
    }
    float speed = player::forward_speed::load(rdram, state);
    // From rest or backward motion the speed rises by a fixed step. Below the target the step
    // shrinks by speed / 43, so gains taper off. Above the target it loses 1 a call, but on floors
    // whose normal_y is under the limit it is left alone.
    if (speed <= 0.0f) {
        speed += lwc1(rdram, speed_step_start);
    } else if (target >= speed) {
        speed += lwc1(rdram, speed_step) - speed / 43.0f;
    } else if (surface::normal_y::load(rdram, floor) >= lwc1(rdram, braking_normal_limit)) {
        speed -= 1.0f;
    }
    // Only the upper side is limited here, so a negative speed passes through.
    if (speed > 48.0f) {
        speed = 48.0f;
    }
    player::forward_speed::store(rdram, state, speed);
    const int16_t intended = player::intended_yaw::load(rdram, state);
    const int32_t d = static_cast<int16_t>(intended - player::facing_yaw::load(rdram, state));
    // What is eased toward 0 is the wrapped difference, not the angle itself, so the turn takes
    // the short way across the 16-bit seam. Facing 0 with intended 12288 gives d = 12288; if one
    // step leaves 10240, the new facing is 2048.
    player::facing_yaw::store(rdram, state, static_cast<int16_t>(intended - approach(rdram, ctx, d, 0, walk_turn)));
    // This comes last because func_80264B54 builds the velocity from the speed and facing stored
    // above.
    set_gpr(ctx, reg::a0, state);
    GVDA_CALL(func_80264B54);
}

// Walking animation by gait and speed, with its footstep frames.
GVDA_FUNC(func_80265B1C) {
    const uint32_t state = gpr(ctx, reg::a0);
    const float intent = player::intended_magnitude::load(rdram, state);
    const float speed = player::forward_speed::load(rdram, state);
    // Taking the larger of the two lets the legs respond to the stick before the speed has built
    // up. The minimum of 2 keeps the animation from stalling.
    float v = intent > speed ? intent : speed;
    if (v < 2.0f) {
        v = 2.0f;
    }
    // The gait is kept in the action timer between calls, so each call starts from the last gait
    // played.
    int32_t gait = player::action_timer_s16::load(rdram, state);
    for (int pass = 0; pass < 4; ++pass) { // three gaits; anything else starts nothing
        if (gait == 0) {
            // The thresholds overlap so that a speed near a limit does not flip the gait back and
            // forth: 0 gives way to 1 above 6, but 1 returns to 0 below 3. At v = 5, whichever of
            // the two was playing goes on. The same holds between 8 and 11 for gaits 1 and 2.
            if (v > 6.0f) {
                gait = 1;
                continue;
            }
            player::action_timer_s16::store(rdram, state, static_cast<int16_t>(gait));
            walk_animation(rdram, ctx, state, 24, v, 12, 62);
            return;
        }
        if (gait == 1) {
            if (v < 3.0f) {
                gait = 0;
                continue;
            }
            // A change of gait goes round the loop again without starting an animation, so a jump
            // in speed can pass through this one. From gait 0 with v = 20 the passes go 0, 1, 2,
            // and only animation 23 starts.
            if (v > 11.0f) {
                gait = 2;
                continue;
            }
            player::action_timer_s16::store(rdram, state, static_cast<int16_t>(gait));
            walk_animation(rdram, ctx, state, 22, v, 12, 62);
            return;
        }
        if (gait == 2) {
            if (v < 8.0f) {
                gait = 1;
                continue;
            }
            player::action_timer_s16::store(rdram, state, static_cast<int16_t>(gait));
            // This gait plays at half the rate for its speed: v = 20 is passed as 10.0.
            walk_animation(rdram, ctx, state, 23, v / 2.0f, 10, 49);
            return;
        }
        return;
    }
}

// Body pitch and roll while running (animations 72 and 114) against reference angle a1.
GVDA_FUNC(func_80266038) {
    const uint32_t state = gpr(ctx, reg::a0);
    const int16_t reference = static_cast<int16_t>(gpr(ctx, reg::a1));
    const uint32_t body = player::body_state::load(rdram, state);
    const int16_t animation = object::animation_id::load(rdram, player::object::load(rdram, state));
    // Any other animation clears both tilts at once instead of easing them, so no lean carries
    // over into it.
    if (animation != 72 && animation != 114) {
        player_body::pitch::store(rdram, body, 0);
        player_body::roll::store(rdram, body, 0);
        return;
    }
    const float speed = player::forward_speed::load(rdram, state);
    const int32_t d = static_cast<int16_t>(player::facing_yaw::load(rdram, state) - reference);
    // The roll opposes the turn and grows with speed: speed 32 with d = 2048 gives 5461 after
    // truncation, so the roll is -5461, right at the limit.
    int32_t roll = -static_cast<int16_t>(trunc_w(speed * static_cast<float>(d) / 12.0f));
    int32_t pitch = static_cast<int16_t>(trunc_w(speed * 170.0f));
    roll = roll > tilt_limit ? tilt_limit : roll < -tilt_limit ? -tilt_limit : roll;
    // Roll is limited on both sides, but pitch cannot go below 0, so moving backward gives none.
    // Speed 32 gives 5440, and 48 gives 8160, which is cut to 5461.
    pitch = pitch > tilt_limit ? tilt_limit : pitch < 0 ? 0 : pitch;
    // The stored tilt moves toward its target by a step of 1024 instead of jumping there, so the
    // old value has to be read before the new one is written.
    const int32_t new_roll = approach(rdram, ctx, player_body::roll::load(rdram, body), roll, 1024);
    player_body::roll::store(rdram, body, static_cast<int16_t>(new_roll));
    const int32_t new_pitch = approach(rdram, ctx, player_body::pitch::load(rdram, body), pitch, 1024);
    player_body::pitch::store(rdram, body, static_cast<int16_t>(new_pitch));
}
