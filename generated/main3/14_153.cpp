// Sliding, carried and ring-spawning object routines.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

constexpr uint32_t slider_actions = 0x803303E8;
constexpr uint32_t other_contacts = 0x78; // movement-result bits besides the floor

using angle_112 = Field<int16_t, 0x112>;
using landings = Field<int32_t, 0xF8>;
using ridden = Field<int32_t, 0x110>;
using platform_under = Field<uint32_t, 0x214>; // of the player's object
using behaviour_words = Field<uint32_t, 0xF4>;

constexpr uint32_t ring_spin_angle = 0x80361280; // s16
constexpr uint32_t ring_spawn_behaviour = 0x13002AF0;
constexpr uint32_t ring_spawner = 0x802B2BC8; // its own address names its division break

// Spawns a child at an offset from `parent` (func_8029EF64).
void spawn_at_offset(uint8_t* rdram, velkor_context* ctx, uint32_t parameter, int32_t x, int32_t y, int32_t z,
                     uint32_t parent, uint32_t model, uint32_t behaviour) {
    StackFrame frame(ctx, 0x20);
    sw(rdram, frame.outgoing_arg(0), parent);
    sw(rdram, frame.outgoing_arg(1), model);
    sw(rdram, frame.outgoing_arg(2), behaviour);
    set_gpr(ctx, reg::a0, parameter);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(x));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(y));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(z));
    GVDA_CALL(func_8029EF64);
}

// Plays animation `number`; true once it has ended.
bool animation_ended(uint8_t* rdram, velkor_context* ctx, uint32_t number) {
    set_gpr(ctx, reg::a0, number);
    GVDA_CALL(func_802A5288);
    return gpr(ctx, reg::v0) != 0;
}

void set_action(uint8_t* rdram, int32_t value) { object::state::store(rdram, current(rdram), value); }

void animation(uint8_t* rdram, velkor_context* ctx, uint32_t number) {
    set_gpr(ctx, reg::a0, number);
    GVDA_CALL(func_8029F4B4);
}

} // namespace

// Sliding object: runs its action, moves, pulls down and stops on contact, and goes to action 3
// when struck.
GVDA_FUNC(func_802B2154) {
    GVDA_CALL(func_802A2320);
    run_action_table(rdram, ctx, slider_actions);
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(-78));
    GVDA_CALL(func_802A2348);
    const bool contact = (object::move_status::load(rdram, current(rdram)) & other_contacts) != 0;
    object::vertical_offset::store(rdram, current(rdram), contact ? -15.0f : 0.0f);
    if (object::forward_speed::load(rdram, current(rdram)) > 3.0f) {
        object_sound_2(rdram, ctx, 0x60064001);
    }
    if (object::state::load(rdram, current(rdram)) != 0 &&
        (object::move_status::load(rdram, current(rdram)) & other_contacts) != 0) {
        set_action(rdram, 0);
    }
    const uint32_t o = current(rdram);
    if ((object::interaction::load(rdram, o) & 0x800) != 0) {
        object::interaction::store(rdram, o, 0);
        object::variable_0::store(rdram, o, 1);
        set_action(rdram, 3);
    }
}

// Child that follows its parent and takes its interaction from the parent's state.
GVDA_FUNC(func_802B4080) {
    const uint32_t p = object::parent::load(rdram, current(rdram));
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, p);
    GVDA_CALL(func_8029F0E0);
    const uint32_t o = current(rdram);
    if (object::state::load(rdram, p) == 4) {
        object::interaction_kind::store(rdram, o, object::sub_state::load(rdram, p) == 11 ? 0 : 0x800000);
    } else {
        object::interaction_kind::store(rdram, o, 8);
        object::overlap_off::store(rdram, o, object::opacity::load(rdram, p) >= 100 ? 0 : -1);
    }
    if (object::secondary_state::load(rdram, p) != 0) {
        object::overlap_off::store(rdram, o, -1);
    }
    object::interaction::store(rdram, o, 0);
}

// Animation 12, then back to action 0 at its end.
GVDA_FUNC(func_802B4BAC) {
    if (animation_ended(rdram, ctx, 12)) {
        set_action(rdram, 0);
    }
}

// Platform with two riders hanging 75 and 150 below it; it sinks while the player stands on it.
GVDA_FUNC(func_802B25AC) {
    set_gpr(ctx, reg::a0, 181);
    GVDA_CALL(func_802A04C0);
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        const uint32_t first = spawn_child(rdram, ctx, current(rdram), 182, 0x13001634);
        object::pos_y::store(rdram, first, object::pos_y::load(rdram, first) - 75.0f);
        const uint32_t second = spawn_child(rdram, ctx, current(rdram), 183, 0x13002A48);
        object::pos_y::store(rdram, second, object::pos_y::load(rdram, second) - 150.0f);
    }
    const uint32_t o = current(rdram);
    if (platform_under::load(rdram, player_object(rdram)) == o) {
        ridden::store(rdram, o, 1);
    } else {
        ridden::store(rdram, o, 0);
        object::pos_y::store(rdram, o, object::home_y::load(rdram, o));
    }
    GVDA_CALL(func_802550B0);
}

// Ring spawner: a0 children on a circle of radius a1, rising by a2 each, the ring's phase
// then turned by a3 x 256.
GVDA_FUNC(func_802B2BC8) {
    const int32_t n = gpr_s(ctx, reg::a0);
    const float radius = bits_to_f32(gpr(ctx, reg::a1));
    const int32_t rise = gpr_s(ctx, reg::a2);
    const int32_t spin = gpr_s(ctx, reg::a3);
    division_guard(0x10000, n, ring_spawner, 0); // 0x10000 / -1 cannot overflow
    const int16_t step = static_cast<int16_t>(div32(0x10000, n).lo);
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t angle = static_cast<uint16_t>(step * i + lh(rdram, ring_spin_angle));
        spawn_at_offset(rdram, ctx, 0, trunc_w(sine(rdram, angle) * radius), rise * (i + 1),
                        trunc_w(cosine(rdram, angle) * radius), current(rdram), 0, ring_spawn_behaviour);
    }
    sh(rdram, ring_spin_angle, static_cast<uint16_t>(lh(rdram, ring_spin_angle) + spin * 256));
}

// Keeps its parent's collision on while the player touches the parent, and sets action 2 then.
GVDA_FUNC(func_802B3C2C) {
    const uint32_t p = object::parent::load(rdram, current(rdram));
    GVDA_CALL(func_802A05D4);
    set_scale(rdram, ctx, 1.0f);
    if (object::state::load(rdram, p) == 19) {
        object::overlap_off::store(rdram, p, -1);
        return;
    }
    set_gpr(ctx, reg::a0, p);
    set_gpr(ctx, reg::a1, player_object(rdram));
    GVDA_CALL(func_802A1424);
    if (gpr(ctx, reg::v0) != 0) {
        object::overlap_off::store(rdram, p, 0);
        set_action(rdram, 2);
    } else {
        object::overlap_off::store(rdram, p, -1);
    }
}

// Stands still with a sound at its first frame; animation 6, then back to action 0.
GVDA_FUNC(func_802B4CA4) {
    object::forward_speed::store(rdram, current(rdram), 0.0f);
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        object_sound(rdram, ctx, 0x50080081);
    }
    if (animation_ended(rdram, ctx, 6)) {
        set_action(rdram, 0);
    }
}

// Attack animation: frames 25 to 35 sound and spawn a hit each, the last with parameter 1;
// back to action 0 at the animation's end.
GVDA_FUNC(func_802B5104) {
    animation(rdram, ctx, 11);
    const int16_t f = object::animation_frame::load(rdram, current(rdram));
    if (f >= 25 && f <= 35) {
        object_sound_2(rdram, ctx, 0x60000001);
        spawn_at_offset(rdram, ctx, f == 35 ? 1 : 0, 0, 400, 100, current(rdram), 144, 0x13001984);
    }
    GVDA_CALL(func_8029FF04);
    if (gpr(ctx, reg::v0) != 0) {
        set_action(rdram, 0);
    }
    const uint32_t o = current(rdram);
    behaviour_words::store(rdram, o, behaviour_words::load(rdram, o) | 0x20000);
}

// Knock-back: thrown back at the first frame, three landings, then up again.
GVDA_FUNC(func_802B5218) {
    uint32_t o = current(rdram);
    if (object::state_timer::load(rdram, o) == 0) {
        object::forward_speed::store(rdram, o, -400.0f);
        object::vel_y::store(rdram, o, 100.0f);
        object::heading::store(rdram, o, angle_112::load(rdram, o) + 0x8000);
        object::kind_halfword_2::store(rdram, o, 1);
    }
    switch (object::sub_state::load(rdram, current(rdram))) {
    case 0:
        animation(rdram, ctx, 25);
        object::sub_state::store(rdram, current(rdram), 1);
        landings::store(rdram, current(rdram), 0);
        break;
    case 1:
        animation(rdram, ctx, 25);
        GVDA_CALL(func_8029FEA4);
        set_gpr(ctx, reg::a0, landings::at(current(rdram)));
        GVDA_CALL(func_802B41FC);
        if (landings::load(rdram, current(rdram)) > 2) {
            animation(rdram, ctx, 26);
            o = current(rdram);
            object::vel_y::store(rdram, o, 0.0f);
            object::forward_speed::store(rdram, o, 0.0f);
            object::sub_state::store(rdram, o, 2);
        }
        break;
    case 2:
        GVDA_CALL(func_8029FF04);
        if (gpr(ctx, reg::v0) != 0) {
            o = current(rdram);
            set_action(rdram, object::interaction_value_1::load(rdram, o) == 1 ? 3 : 0);
            object::kind_halfword_2::store(rdram, current(rdram), 0);
        }
        break;
    default: break;
    }
}
