// Action group 0x0C0: level-surface routines and handlers 0x080042F0-0x44F3.
#include "13_115.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;
using namespace gvda::main2::c0;

namespace {

constexpr uint32_t walk_rise = 0x80336E48;   // f32, added to a speed at or below 0
constexpr uint32_t walk_gain = 0x80336E4C;   // f32
constexpr uint32_t walk_slope = 0x80336E50;  // f32, compared with the floor record's +0x20
constexpr uint32_t steer_gain = 0x80336E54;  // f32
constexpr uint32_t carry_scale = 0x80336E58; // f32

using floor_factor = Field<float, 0x20>; // of the floor record at +0x68

// The velocity from the forward speed along the heading.
void speed_components(uint8_t* rdram, uint32_t m) {
    const float speed = player::forward_speed::load(rdram, m);
    const uint16_t heading = static_cast<uint16_t>(player::facing_yaw::load(rdram, m));
    player::forward_vel_x::store(rdram, m, speed * sine(rdram, heading));
    player::forward_vel_z::store(rdram, m, speed * cosine(rdram, heading));
}

// The walking handlers 0x44F2 and 0x44F3 after their leave tests.
void walk(uint8_t* rdram, velkor_context* ctx, Handler& h, float divisor, uint32_t animation, uint32_t leave_to) {
    const uint32_t m = h.m();
    int32_t rate = trunc_w(player::forward_speed::load(rdram, m) / divisor * 65536.0f);
    if (rate < 4096) {
        rate = 4096;
    }
    call(rdram, ctx, GVDA_SLOT(func_80250B04), {m, animation, static_cast<uint32_t>(rate)});
    h.run(GVDA_SLOT(func_802735A4));
    h.run(GVDA_SLOT(func_80273618));
    const uint32_t k = call(rdram, ctx, GVDA_SLOT(func_80255D88), {m});
    if (k == 0) {
        h.drop(leave_to, 1);
    } else if (k == 2) {
        player::forward_speed::store(rdram, m, 0.0f);
    }
}

} // namespace

// The footstep sound of the level surface (a1 selects the second one), marked in the
// frame flags unless the state flags hold it already.
GVDA_FUNC(func_80273518) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t second = gpr(ctx, reg::a1);
    if ((player::state_flags::load(rdram, m) & 0x10000) == 0) {
        player::frame_flags::store(rdram, m, player::frame_flags::load(rdram, m) | 0x10000);
    }
    call(rdram, ctx, GVDA_SLOT(func_80251120), {m, second != 0 ? 0x04519081u : 0x04509081u, 0x10000});
}

// A step sound on frames 10 and 49 of the walk.
GVDA_FUNC(func_802735A4) {
    const uint32_t m = gpr(ctx, reg::a0);
    if (call(rdram, ctx, GVDA_SLOT(func_80250D38), {m, 10}) != 0 ||
        call(rdram, ctx, GVDA_SLOT(func_80250D38), {m, 49}) != 0) {
        play_at_pelbo(rdram, ctx, m, 0x04529081);
        player::frame_flags::store(rdram, m, player::frame_flags::load(rdram, m) | 0x1);
    }
}

// Walking on the level surface: the speed, the heading eased toward the target and the
// velocity from them.
GVDA_FUNC(func_80273618) {
    const uint32_t m = gpr(ctx, reg::a0);
    const float q = player::intended_magnitude::load(rdram, m) / 1.5f;
    const float s = player::forward_speed::load(rdram, m);
    if (s <= 0.0f) {
        player::forward_speed::store(rdram, m, s + lwc1(rdram, walk_rise));
    } else if (q >= s) {
        player::forward_speed::store(rdram, m, (lwc1(rdram, walk_gain) - s / 43.0f) + s);
    } else if (lwc1(rdram, walk_slope) <= floor_factor::load(rdram, player::floor::load(rdram, m))) {
        player::forward_speed::store(rdram, m, s - 1.0f);
    }
    if (player::forward_speed::load(rdram, m) > 32.0f) {
        player::forward_speed::store(rdram, m, 32.0f);
    }
    const int16_t target = player::intended_yaw::load(rdram, m);
    const int16_t d = static_cast<int16_t>(target - player::facing_yaw::load(rdram, m));
    const int32_t e = static_cast<int32_t>(
        call(rdram, ctx, GVDA_SLOT(func_8037A860), {static_cast<uint32_t>(static_cast<int32_t>(d)), 0, 2048, 2048}));
    player::facing_yaw::store(rdram, m, static_cast<int16_t>(player::intended_yaw::load(rdram, m) - e));
    speed_components(rdram, m);
    player::vel_x::store(rdram, m, player::forward_vel_x::load(rdram, m));
    player::vel_y::store(rdram, m, 0.0f);
    player::vel_z::store(rdram, m, player::forward_vel_z::load(rdram, m));
}

// A step on the level surface; v0 1 (and nothing changed) when the player rises above
// it.
GVDA_FUNC(func_802737F4) {
    const uint32_t m = gpr(ctx, reg::a0);
    const float limit = static_cast<float>(level_height::load(rdram, m) - 100);
    if (player::vel_y::load(rdram, m) > 0.0f && player::pos_y::load(rdram, m) > limit) {
        result(ctx, 1);
        return;
    }
    if ((player::input::load(rdram, m) & 0x0001) != 0) {
        const uint16_t w = static_cast<uint16_t>(player::intended_yaw::load(rdram, m) - player::facing_yaw::load(rdram, m));
        player::forward_speed::store(rdram, m,
                                     player::forward_speed::load(rdram, m) + cosine(rdram, w) * lwc1(rdram, steer_gain));
        player::facing_yaw::store(
            rdram, m,
            static_cast<int16_t>(trunc_w(sine(rdram, w) * 512.0f + static_cast<float>(player::facing_yaw::load(rdram, m)))));
    } else {
        set_f32(ctx, 12, player::forward_speed::load(rdram, m));
        set_f32(ctx, 14, 0.0f);
        set_gpr(ctx, reg::a2, f32_to_bits(0.25f));
        set_gpr(ctx, reg::a3, f32_to_bits(0.25f));
        GVDA_CALL(func_8037A8B4);
        player::forward_speed::store(rdram, m, get_f32(ctx, 0));
    }
    if (player::forward_speed::load(rdram, m) > 16.0f) {
        player::forward_speed::store(rdram, m, player::forward_speed::load(rdram, m) - 1.0f);
    }
    if (player::forward_speed::load(rdram, m) < 0.0f) {
        player::forward_speed::store(rdram, m, player::forward_speed::load(rdram, m) + 2.0f);
    }
    speed_components(rdram, m);
    player::vel_x::store(rdram, m, player::forward_vel_x::load(rdram, m));
    player::vel_z::store(rdram, m, player::forward_vel_z::load(rdram, m));
    result(ctx, 0);
}

// Action 0x080042F0: standing on the level surface.
GVDA_FUNC(func_80273A2C) {
    Handler h(rdram, ctx);
    const uint32_t m = h.m();
    if ((!h.on_surface_side() && h.set(0x380022C0)) || ((h.input() & 0x0002) != 0 && h.set(0x44F8)) ||
        ((h.input() & 0x0001) != 0 && h.set(0x44F2))) {
        return h.finish();
    }
    const uint16_t state = player::action_state::load(rdram, m);
    if (state <= 2) {
        h.animate(195 + state);
    }
    if (h.animation_ended()) {
        player::action_state::store(rdram, m, static_cast<uint16_t>(state + 1));
        if (player::action_state::load(rdram, m) == 3) {
            player::action_state::store(rdram, m, 0);
        }
    }
    h.run(GVDA_SLOT(func_802559B0));
    if (player::pos_y::load(rdram, m) >= static_cast<float>(level_height::load(rdram, m) - 150)) {
        player::frame_flags::store(rdram, m, player::frame_flags::load(rdram, m) | 0x80);
    }
    h.finish();
}

// Action 0x080042F1: standing on the level surface, holding an object.
GVDA_FUNC(func_80273BD4) {
    Handler h(rdram, ctx);
    if ((h.object_hit() && h.set_releasing(0x080042F0)) || (!h.on_surface_side() && h.set(0x380022C1)) ||
        ((h.input() & 0x0002) != 0 && h.set(0x44F9)) || ((h.input() & 0x0001) != 0 && h.set(0x44F3))) {
        return h.finish();
    }
    h.run(GVDA_SLOT(func_802559B0));
    h.animate(63);
    h.finish();
}

// Action 0x44F2: walking on the level surface.
GVDA_FUNC(func_80273CD0) {
    Handler h(rdram, ctx);
    const uint16_t input = h.input();
    if ((!h.on_surface_side() && h.set(0x380022C0)) || ((input & 0x0010) != 0 && h.set(0x080042F0)) ||
        ((input & 0x0002) != 0 && h.set(0x44F8)) || ((input & 0x0020) != 0 && h.set(0x080042F0))) {
        return h.finish();
    }
    walk(rdram, ctx, h, 4.0f, 72, 0x42F4);
    h.finish();
}

// Action 0x44F3: walking on the level surface, holding an object.
GVDA_FUNC(func_80273E74) {
    Handler h(rdram, ctx);
    const uint32_t m = h.m();
    const uint16_t input = h.input();
    if ((h.object_hit() && h.set_releasing(0x44F2)) || (!h.on_surface_side() && h.set(0x380022C1)) ||
        ((input & 0x0002) != 0 && h.set(0x44F9)) || ((input & 0x0020) != 0 && h.set(0x080042F1))) {
        return h.finish();
    }
    player::intended_magnitude::store(rdram, m, lwc1(rdram, carry_scale) * player::intended_magnitude::load(rdram, m));
    walk(rdram, ctx, h, 2.0f, 23, 0x42F5);
    h.finish();
}
