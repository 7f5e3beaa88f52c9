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
    set_gpr(ctx, reg::a0, 12);
    GVDA_CALL(func_802A5288);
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
