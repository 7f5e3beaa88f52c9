// Timed action end, waiting spawner, home-bound chaser and group spawner.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t watched = 0xF8;        // u32: the object found
constexpr uint32_t wall_heading = 0x1B4;  // s32
constexpr uint32_t home_heading = 0x1BC;  // s32
constexpr uint32_t chase_limit = 0x80337D3C;  // f32 of the game image
constexpr uint32_t group_offsets = 0x80330C84; // three {s16 x, y, z}

uint32_t spawn(uint8_t* rdram, velkor_context* ctx, uint32_t model, uint32_t script) {
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, model);
    set_gpr(ctx, reg::a2, script);
    GVDA_CALL(func_8029EDCC);
    return gpr(ctx, reg::v0);
}

void turn_toward(uint8_t* rdram, velkor_context* ctx, uint32_t yaw, uint32_t step) {
    set_gpr(ctx, reg::a0, yaw);
    set_gpr(ctx, reg::a1, step);
    GVDA_CALL(func_8029E5EC);
}

} // namespace

// Action routine: action 2 after 300 frames.
GVDA_FUNC(func_802C1988) {
    if (timer(rdram) > 300) {
        set_action(rdram, 2);
    }
}

// Per-frame routine: waits for an object of one kind to reach its action 2, then stays until
// hit (spawning a replacement) or until it has blinked out.
GVDA_FUNC(func_802C22B8) {
    switch (action(rdram)) {
    case 0:
        GVDA_CALL(func_8029F66C);
        GVDA_CALL(func_802A05B4);
        sw(rdram, active(rdram) + watched, CALL_A0(func_8029F95C, 0x13002568));
        if (lw(rdram, active(rdram) + watched) != 0) {
            set_action(rdram, 1);
        }
        break;
    case 1:
        if (object::state::load(rdram, lw(rdram, active(rdram) + watched)) == 2) {
            set_action(rdram, 2);
        }
        break;
    case 2:
        GVDA_CALL(func_8029F620);
        GVDA_CALL(func_802A05D4);
        if (object::interaction::load(rdram, active(rdram)) & 0x8000u) {
            spawn(rdram, ctx, 149, 0x13000A14);
            deactivate_active(rdram, ctx);
        }
        set_gpr(ctx, reg::a0, 200);
        set_gpr(ctx, reg::a1, 20);
        if (CALL_V0(func_802A36A4) != 0) {
            deactivate_active(rdram, ctx);
        }
        break;
    default:
        break;
    }
    object::interaction::store(rdram, active(rdram), 0);
}

// Action routine of a chaser that stays near its home: chases the primary object while it is
// within the range of the behaviour parameter, else goes home.
GVDA_FUNC(func_802C2FBC) {
    const float range = static_cast<float>(object::parameter::load(rdram, active(rdram)) * 100);
    sw(rdram, active(rdram) + home_heading, CALL_V0(func_802A2748));
    CALL_A0(func_802CA190, 0x40050001);
    GVDA_CALL(func_802A15AC);
    const float from_home = get_f32(ctx, 0);
    if (range > from_home && object::sub_state::load(rdram, active(rdram)) == 0) {
        object::forward_speed::store(rdram, active(rdram), 20.0f);
        turn_toward(rdram, ctx, static_cast<uint32_t>(object::reference_angle::load(rdram, active(rdram))), 512);
        set_gpr(ctx, reg::a0, 0x8033789C);
        set_gpr(ctx, reg::a1, 0);
        GVDA_CALL(func_802CA5B8);
        if (player::action::load(rdram, player::address) == 0x108008A4) {
            object::sub_state::store(rdram, active(rdram), object::sub_state::load(rdram, active(rdram)) + 1);
        }
    } else {
        object::forward_speed::store(rdram, active(rdram), 20.0f);
        turn_toward(rdram, ctx, lw(rdram, active(rdram) + home_heading), 512);
        GVDA_CALL(func_802A1634);
        if (get_f32(ctx, 0) < 200.0f) {
            set_action(rdram, 2);
        }
    }
    if (lwc1(rdram, chase_limit) < object::reference_distance::load(rdram, active(rdram))) {
        set_action(rdram, 2);
    }
    GVDA_CALL(func_802A2320);
    uint32_t o = active(rdram);
    if (object::move_status::load(rdram, o) & 0x200u) {
        object::heading::store(rdram, o, lw_s(rdram, o + wall_heading));
    }
    CALL_A0(func_802A2348, 60);
    set_f32(ctx, 12, 1.0f);
    GVDA_CALL(func_802C2CE8);
    spawn(rdram, ctx, 159, 0x13002634);
}

// Per-frame routine: collision values once, then the action table.
GVDA_FUNC(func_802C329C) {
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, 0x80330C58);
    GVDA_CALL(func_802A34A4);
    CALL_A0(func_802A3E30, 0x80330C68);
    object::interaction::store(rdram, active(rdram), 0);
}

// Spawns a group of three at their offsets with random headings once the count reaches 12;
// else ends the object.
GVDA_FUNC(func_802C3684) {
    if (lh(rdram, global::data_8033b264) >= 12) {
        StackFrame frame(ctx, 0x28);
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t record = group_offsets + 6 * i;
            set_gpr(ctx, reg::a0, 1);
            set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, record + 0))));
            set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, record + 2))));
            set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, record + 4))));
            sw(rdram, frame.outgoing_arg(0), active(rdram));
            sw(rdram, frame.outgoing_arg(1), 84);
            sw(rdram, frame.outgoing_arg(2), 0x13002804);
            GVDA_CALL(func_8029EF64);
            const uint32_t child = gpr(ctx, reg::v0);
            object::heading::store(rdram, child, static_cast<int32_t>(CALL_V0(func_80383BB0)));
        }
    } else {
        deactivate_active(rdram, ctx);
    }
}
