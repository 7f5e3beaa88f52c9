// Object routines at 0x802BFA88-0x802C1C44: a rider, a display-variant callback, a sinking
// platform, a flag-mask switch, a pulsing object and a distance countdown.
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

constexpr uint32_t frame_counter = 0x8032D5D4;
constexpr uint32_t variant_masks = 0x80330020;
constexpr uint32_t pulse_scale = 0x80337CF8;   // f64
constexpr uint32_t far_distance = 0x80337D08;  // f32
constexpr uint32_t countdown_divisor = 0x80337D10; // f64
constexpr uint32_t action_table = 0x80330B5C;

using width = Field<float, 0xF4>;
using height = Field<float, 0xF8>;
using phase = Field<uint32_t, 0xFC>;
using phase_angle = Field<uint16_t, 0xFE>;
using ride_state = Field<int32_t, 0x124>;
using node_variant = Field<int16_t, 0x1E>;

int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void advance(uint8_t* rdram) {
    const uint32_t o = current(rdram);
    object::state::store(rdram, o, object::state::load(rdram, o) + 1);
}

} // namespace

// Rides with the object at 0x80361158 by its riding state.
GVDA_FUNC(func_802BFA88) {
    switch (ride_state::load(rdram, current(rdram))) {
    case 0:
        GVDA_CALL(func_802BFA14);
        break;
    case 1:
        call(rdram, ctx, GVDA_SLOT(func_802A01D8), {0, 0});
        if (call(rdram, ctx, GVDA_SLOT(func_802A14FC), {0x130020D8}) != 0) {
            call(rdram, ctx, GVDA_SLOT(func_802A14C4), {current(rdram), 0x130020E8});
        }
        call(rdram, ctx, GVDA_SLOT(func_8029F120), {current(rdram), player_object(rdram)});
        if (divu32(lw(rdram, frame_counter), 30).hi == 0) {
            call(rdram, ctx, GVDA_SLOT(func_8031EB00), {0x90450081, player_object(rdram) + object::sound_position});
        }
        break;
    case 2:
        set_f32(ctx, 12, 0.0f);
        set_f32(ctx, 14, 0.0f);
        set_gpr(ctx, reg::a2, 0);
        GVDA_CALL(func_802A0380);
        break;
    case 3:
        GVDA_CALL(func_802A0474);
        break;
    default:
        break;
    }
}

// a0 mode 1: the node's display variant from the frame counter (3 while the object at
// 0x8032DF00 of script 0x13002088 moves faster than 5); v0 0.
GVDA_FUNC(func_802BFBAC) {
    const uint32_t mode = gpr(ctx, reg::a0), node = gpr(ctx, reg::a1);
    if (mode == 1) {
        const uint32_t t = divu32(lw(rdram, frame_counter), 50).hi;
        int16_t variant = 1;
        if (t <= 42) {
            variant = 0;
        } else if (t <= 44) {
            variant = 1;
        } else if (t <= 46) {
            variant = 2;
        }
        node_variant::store(rdram, node, variant);
        const uint32_t script = call(rdram, ctx, GVDA_SLOT(func_80277F50), {0x13002088});
        const uint32_t o = lw(rdram, global::display_ancestor_24);
        if (script == object::behaviour_script::load(rdram, o) && object::forward_speed::load(rdram, o) > 5.0f) {
            node_variant::store(rdram, node, 3);
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// Runs the action table 0x80330B5C.
GVDA_FUNC(func_802BFF3C) { run_action_table(rdram, ctx, action_table); }

// Sinks for 132 frames when stepped on, waits 110 and rises back to its home height.
GVDA_FUNC(func_802C08A8) {
    uint32_t o = current(rdram);
    object::vel_y::store(rdram, o, 0.0f);
    switch (object::state::load(rdram, o)) {
    case 0:
        GVDA_CALL(func_802A3CFC);
        if (gpr(ctx, reg::v0) != 0) {
            advance(rdram);
        }
        break;
    case 1:
        object::vel_y::store(rdram, o, -20.0f);
        object::pos_y::store(rdram, o, object::vel_y::load(rdram, o) + object::pos_y::load(rdram, o));
        object_sound_2(rdram, ctx, 0x400D0001);
        if (timer(rdram) > 132) {
            advance(rdram);
        }
        break;
    case 2:
        if (timer(rdram) > 110) {
            advance(rdram);
        }
        break;
    case 3:
        object::vel_y::store(rdram, o, 10.0f);
        add_f32(rdram, object::pos_y::at(o), object::vel_y::load(rdram, o));
        object_sound_2(rdram, ctx, 0x400D0001);
        o = current(rdram);
        if (object::pos_y::load(rdram, o) >= object::home_y::load(rdram, o)) {
            object::pos_y::store(rdram, o, object::home_y::load(rdram, o));
            advance(rdram);
        }
        break;
    default:
        GVDA_CALL(func_802A3CFC);
        if (gpr(ctx, reg::v0) == 0) {
            object::state::store(rdram, current(rdram), 0);
        }
        break;
    }
}

// Spawns its companion first; state 2 once the variant's flag is set or a parameter is given.
GVDA_FUNC(func_802C13EC) {
    GVDA_CALL(func_802A05B4);
    if (timer(rdram) == 0) {
        spawn_child(rdram, ctx, current(rdram), 132, 0x1300227C);
        call(rdram, ctx, GVDA_SLOT(func_802A04C0), {131});
    }
    GVDA_CALL(func_8027A16C);
    const uint32_t mask = gpr(ctx, reg::v0);
    const uint32_t o = current(rdram);
    const uint32_t variant = static_cast<uint32_t>(object::parameter::load(rdram, o));
    if ((mask & lw(rdram, variant_masks + 4 * variant)) != 0 || (object::parameter_word::load(rdram, o) >> 24) != 0) {
        object::state::store(rdram, o, 2);
        call(rdram, ctx, GVDA_SLOT(func_802A04C0), {137});
    }
}

// Three size factors pulsing with one angle; state 4 at frame 7.
GVDA_FUNC(func_802C15B8) {
    GVDA_CALL(func_802A2644);
    const uint32_t o = current(rdram);
    if (object::vel_y::load(rdram, o) < 0.0f) {
        object::vel_y::store(rdram, o, 0.0f);
        object::gravity::store(rdram, o, 0.0f);
    }
    auto s = [&] { return static_cast<double>(sine(rdram, phase_angle::load(rdram, o))); };
    height::store(rdram, o, static_cast<float>(ldc1(rdram, pulse_scale) * (s() + 1.0) + 0.0));
    width::store(rdram, o, static_cast<float>((-s() + 1.0) * 0.5 + 1.0));
    object::vertical_offset::store(rdram, o, static_cast<float>((-s() + 1.0) * 26.0));
    phase::store(rdram, o, phase::load(rdram, o) + 4096);
    object::scale_x::store(rdram, o, width::load(rdram, o) * 2.0f);
    object::scale_y::store(rdram, o, height::load(rdram, o) * 2.0f);
    object::scale_z::store(rdram, o, width::load(rdram, o) * 2.0f);
    if (object::state_timer::load(rdram, o) == 7) {
        object::state::store(rdram, o, 4);
    }
}

// The countdown from the distance: 140 when far, else in proportion.
GVDA_FUNC(func_802C1C44) {
    const uint32_t o = current(rdram);
    const float d = object::reference_distance::load(rdram, o);
    if (lwc1(rdram, far_distance) < d) {
        object::opacity::store(rdram, o, 140);
    } else {
        object::opacity::store(rdram, o, trunc_w(static_cast<double>(d * 140.0f) / ldc1(rdram, countdown_divisor)));
    }
    GVDA_CALL(func_8029F66C);
}
