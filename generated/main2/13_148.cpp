// Object routines at 0x802AE4C0-0x802AF9CC: spawners, a turn, a flag-mask state change, a
// bobbing motion and a growing ring.
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

constexpr uint32_t bob_depth = 0x803379F0; // f64
constexpr uint32_t ring_factors = 0x80330380; // four f32
constexpr uint32_t action_table = 0x80330370;
constexpr uint32_t frame_counter = 0x8032D5D4;

using phase = Field<uint32_t, 0xF4>;
using phase_angle = Field<uint16_t, 0xF6>;
using ring_radius = Field<float, 0xF4>;
using angle_c4 = Field<int32_t, 0xC4>;

int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }
void advance_state(uint8_t* rdram) {
    const uint32_t o = current(rdram);
    object::state::store(rdram, o, object::state::load(rdram, o) + 1);
}

} // namespace

// Three children with the angles a0 (+0xC4) and a1 (+0xC8).
GVDA_FUNC(func_802AE4C0) {
    const int32_t a = static_cast<int16_t>(gpr(ctx, reg::a0)), b = static_cast<int16_t>(gpr(ctx, reg::a1));
    for (int i = 0; i < 3; ++i) {
        const uint32_t child = spawn_child(rdram, ctx, current(rdram), 142, 0x13000E70);
        object::heading::store(rdram, child, b);
        angle_c4::store(rdram, child, a);
    }
}

// Turns; state 2 unless +0x88 is 1.
GVDA_FUNC(func_802AEAB8) {
    const uint32_t o = current(rdram);
    if (object::variable_0::load(rdram, o) != 1) {
        object::state::store(rdram, o, 2);
    }
    object::heading::store(rdram, o, object::heading::load(rdram, o) + 2048);
    GVDA_CALL(func_803839CC);
}

// Moves; state 3 once a flag of mask 9 is set.
GVDA_FUNC(func_802AEB1C) {
    GVDA_CALL(func_802A2320);
    call(rdram, ctx, GVDA_SLOT(func_802A2348), {78});
    const uint32_t o = current(rdram);
    if ((object::move_status::load(rdram, o) & 9) != 0) {
        object::state::store(rdram, o, 3);
    }
}

// Runs the action table 0x80330370.
GVDA_FUNC(func_802AEB9C) { run_action_table(rdram, ctx, action_table); }

// Bobs by the sine of the phase at +0xF6; the phase advances by 256.
GVDA_FUNC(func_802AEC40) {
    const uint32_t o = current(rdram);
    const double s = sine(rdram, phase_angle::load(rdram, o));
    object::pos_y::store(rdram, o,
                         static_cast<float>(static_cast<double>(object::pos_y::load(rdram, o)) - ldc1(rdram, bob_depth) * s));
    phase::store(rdram, o, phase::load(rdram, o) + 256);
}

// Sinks by 100 and spawns one child per state 0-7.
GVDA_FUNC(func_802AEDC0) {
    call(rdram, ctx, GVDA_SLOT(func_8029E27C), {current(rdram), player_object(rdram)});
    object::reference_distance::store(rdram, current(rdram), get_f32(ctx, 0));
    add_f32(rdram, object::pos_y::at(current(rdram)), -100.0f);
    const uint32_t state = static_cast<uint32_t>(object::state::load(rdram, current(rdram)));
    if (state < 8) {
        spawn_child(rdram, ctx, current(rdram), 144, 0x130010B8);
        advance_state(rdram);
    } else if (state == 9) {
        advance_state(rdram);
    }
}

// A ring growing with the timer; flags the object at 0x80361158 when its distance lies in
// one of the ring's two bands.
GVDA_FUNC(func_802AF7C4) {
    const float radius = static_cast<float>(timer(rdram) * 10);
    ring_radius::store(rdram, current(rdram), radius);
    set_scale(rdram, ctx, radius);
    uint32_t o = current(rdram);
    if (divu32(lw(rdram, frame_counter), 3).hi != 0) {
        object::opacity::store(rdram, o, object::opacity::load(rdram, o) - 1);
    }
    if (timer(rdram) > 70) {
        o = current(rdram);
        object::opacity::store(rdram, o, object::opacity::load(rdram, o) - 5);
    }
    if (object::opacity::load(rdram, current(rdram)) < 1) {
        remove_object(rdram, ctx, current(rdram));
    }
    if (timer(rdram) < 70) {
        GVDA_CALL(func_802A0114);
        if (gpr(ctx, reg::v0) == 0) {
            o = current(rdram);
            const float r = ring_radius::load(rdram, o);
            const float a = r * lwc1(rdram, ring_factors), b = r * lwc1(rdram, ring_factors + 4);
            const float c = r * lwc1(rdram, ring_factors + 8), d = r * lwc1(rdram, ring_factors + 12);
            const float distance = object::reference_distance::load(rdram, o);
            if ((a < distance && distance < b) || (c < distance && distance < d)) {
                const uint32_t other = player_object(rdram);
                object::interaction::store(rdram, other, object::interaction::load(rdram, other) | 0x10);
            }
        }
    }
}

// A child of model 148 with the current object's size.
GVDA_FUNC(func_802AF9CC) {
    const uint32_t o = current(rdram);
    call(rdram, ctx, GVDA_SLOT(func_8029EEB8), {o, 148, 0x13001254, f32_to_bits(object::scale_x::load(rdram, o))});
}
