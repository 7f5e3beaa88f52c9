// Timed action steps: spinning rise, shaking launch and action selection.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t saved_angle = 0xF8;         // s32
constexpr uint32_t launch_range = 0x80337AAC;  // f32 of the game image
constexpr uint32_t action_handlers = 0x8033043C;
constexpr uint32_t exhaust_script = 0x130017F4;

} // namespace

// Back to the saved point and angle, at rest, in action 1.
GVDA_FUNC(func_802B3830) {
    GVDA_CALL(func_802A05D4);
    const uint32_t o = active(rdram);
    object::forward_speed::store(rdram, o, 0.0f);
    object::heading::store(rdram, o, lw_s(rdram, o + saved_angle));
    object::rotation_x::store(rdram, o, 0);
    object::rotation_z::store(rdram, o, 0);
    object::move_status::store(rdram, o, 0);
    GVDA_CALL(func_802A184C);
    set_action(rdram, 1);
}

// Action 2 when facing the primary object at a middle distance.
GVDA_FUNC(func_802B38B8) {
    uint32_t o = active(rdram);
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::reference_angle::load(rdram, o)));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(object::heading::load(rdram, o)));
    GVDA_CALL(func_802A11A8);
    const int16_t d = static_cast<int16_t>(gpr(ctx, reg::v0));
    o = active(rdram);
    const float distance = object::reference_distance::load(rdram, o);
    if (d < 0x2000 && distance > 400.0f && distance < lwc1(rdram, launch_range)) {
        set_action(rdram, 2);
    }
}

// The shaking launch: a creep, a shake, then a fast run toward the primary object.
GVDA_FUNC(func_802B394C) {
    const int32_t t = timer(rdram);
    if (t < 40) {
        object::forward_speed::store(rdram, active(rdram), 3.0f);
        return;
    }
    if (t < 50) {
        object::forward_speed::store(rdram, active(rdram), (t & 1) ? 3.0f : -3.0f);
        return;
    }
    if (t > 70) {
        GVDA_CALL(func_802A2320);
    }
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, 150);
    set_gpr(ctx, reg::a2, exhaust_script);
    GVDA_CALL(func_8029EDCC);
    object::forward_speed::store(rdram, active(rdram), 30.0f);
    if (object::reference_distance::load(rdram, active(rdram)) > 300.0f) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::reference_angle::load(rdram, active(rdram))));
        set_gpr(ctx, reg::a1, 256);
        GVDA_CALL(func_8029E5EC);
    }
    if (t == 50) {
        CALL_A0(func_802CA1E0, 0x501A5081);
        CALL_A0(func_802A50FC, 1);
    }
    if (t > 150 || (object::move_status::load(rdram, active(rdram)) & 0x200u) != 0) {
        set_action(rdram, 3);
        GVDA_CALL(func_802A37AC);
    }
}

// The spinning rise; back to action 0 after 90 frames.
GVDA_FUNC(func_802B3B24) {
    if (timer(rdram) == 0) {
        object::forward_speed::store(rdram, active(rdram), -30.0f);
        GVDA_CALL(func_802A05B4);
    }
    const uint32_t o = active(rdram);
    object::rotation_x::store(rdram, o, object::rotation_x::load(rdram, o) + 4096);
    object::rotation_z::store(rdram, o, object::rotation_z::load(rdram, o) + 4096);
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + 20.0f);
    if (timer(rdram) > 90) {
        set_action(rdram, 0);
    }
}

// The handler of the current action, then action 4 on a hit.
GVDA_FUNC(func_802B3BE0) {
    CALL_A0(func_802A3E30, action_handlers);
    if (CALL_V0(func_802A54D8) != 0) {
        set_action(rdram, 4);
    }
}

// Back to action 0 after 30 frames.
GVDA_FUNC(func_802B3CDC) {
    if (timer(rdram) > 30) {
        set_action(rdram, 0);
    }
}

// Releases the parent when it reaches action 19.
GVDA_FUNC(func_802B3D10) {
    const uint32_t parent = object::parent::load(rdram, active(rdram));
    if (object::state::load(rdram, parent) == 19) {
        object::overlap_off::store(rdram, parent, -1);
        set_action(rdram, 0);
    }
    GVDA_CALL(func_802A05B4);
}

// Counts landings at the counter a0 and makes dust, a shake and a sound for the first three.
GVDA_FUNC(func_802B41FC) {
    const uint32_t counter = gpr(ctx, reg::a0);
    if ((object::move_status::load(rdram, active(rdram)) & 0x1u) == 0) {
        return;
    }
    const int32_t count = lw_s(rdram, counter) + 1;
    sw(rdram, counter, static_cast<uint32_t>(count));
    if (count < 4) {
        set_gpr(ctx, reg::a0, active(rdram));
        set_gpr(ctx, reg::a1, 8);
        GVDA_CALL(func_802A1930);
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, f32_to_bits(60.0f));
        GVDA_CALL(func_802AAE8C);
        CALL_A0(func_802CA1E0, 0x50030081);
    }
}

// v0 = 1 at the end of animation 14; the speed stops at its frame 20.
GVDA_FUNC(func_802B4368) {
    CALL_A0(func_8029F4B4, 14);
    if (CALL_A0(func_802A0008, 20) != 0) {
        object::forward_speed::store(rdram, active(rdram), 0.0f);
    }
    set_gpr(ctx, reg::v0, CALL_V0(func_8029FF04) != 0 ? 1 : 0);
}

// The next action by the state other objects set, or the variant.
GVDA_FUNC(func_802B43DC) {
    const uint32_t o = active(rdram);
    const int32_t state = object::variable_0::load(rdram, o);
    int32_t next;
    if (state == 0) {
        next = 5;
    } else if (state == 1) {
        next = 6;
    } else if (object::parameter::load(rdram, o) == 1) {
        next = 13;
    } else {
        next = 0;
    }
    set_action(rdram, next);
}

// Stops, plays animation 12 and chooses the next action.
GVDA_FUNC(func_802B4478) {
    object::forward_speed::store(rdram, active(rdram), 0.0f);
    CALL_A0(func_8029F4B4, 12);
    GVDA_CALL(func_802B43DC);
}

// Action 13.
GVDA_FUNC(func_802B4A1C) { set_action(rdram, 13); }
