// Object condition tests, floor-kind lookup and state dispatch.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t held_action = 0x0080023C;
constexpr uint32_t copied_halfwords = global::get_function; // six s16, 0x8033D2C0..0x8033D2CA
constexpr uint32_t action_handlers = 0x8033006C;

// The floor under (x, y, z): f0 the height, *slot the surface (0 when none).
float find_floor(uint8_t* rdram, velkor_context* ctx, float x, float y, float z, uint32_t slot) {
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    set_gpr(ctx, reg::a3, slot);
    GVDA_CALL(func_80381900);
    return get_f32(ctx, 0);
}

} // namespace

// v0 = 1 when the primary object holds the active one in the holding action.
GVDA_FUNC(func_802A3754) {
    const uint32_t primary = lw(rdram, global::reference_object);
    const bool held = object::standing_on::load(rdram, primary) == active(rdram) &&
                      player::action::load(rdram, player::address) == held_action;
    set_gpr(ctx, reg::v0, held ? 1 : 0);
}

// v0 = 1 when the player's forward speed is above a0, or its action has bit 0x800.
GVDA_FUNC(func_802A404C) {
    const float limit = static_cast<float>(gpr_s(ctx, reg::a0));
    uint32_t result = 0;
    if (player::forward_speed::load(rdram, player::address) > limit) {
        result = 1;
    } else if (player::action::load(rdram, player::address) & 0x800u) {
        result = 1;
    }
    set_gpr(ctx, reg::v0, result);
}

// The floor kind under the active object (+0x1A0), -1 on a level without floor kinds.
GVDA_FUNC(func_802A4120) {
    StackFrame frame(ctx, 0x28);
    const uint32_t floor_slot = frame.slot(0x1C);
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(lh(rdram, global::level_number)));
    set_gpr(ctx, reg::a1, global::signed_byte_list);
    GVDA_CALL(func_802A40B8);
    if (gpr(ctx, reg::v0) == 0) {
        object::floor_room::store(rdram, active(rdram), -1);
        return;
    }
    uint32_t o = active(rdram);
    const float x = object::pos_x::load(rdram, o), z = object::pos_z::load(rdram, o);
    const float height = find_floor(rdram, ctx, x, object::pos_y::load(rdram, o), z, floor_slot);
    swc1(rdram, frame.slot(0x18), height);
    uint32_t floor = lw(rdram, floor_slot);
    if (floor == 0) {
        return;
    }
    if (surface::room_s8::load(rdram, floor) != 0) {
        object::floor_room::store(rdram, active(rdram), surface::room_s8::load(rdram, floor));
        return;
    }
    find_floor(rdram, ctx, x, lwc1(rdram, frame.slot(0x18)) - 100.0f, z, floor_slot);
    floor = lw(rdram, floor_slot);
    if (floor != 0) {
        object::floor_room::store(rdram, active(rdram), surface::room_s8::load(rdram, floor));
    }
}

// Display callback: on code 1 copies six halfwords into the record that a1's word +8 points
// at; v0 = 0.
GVDA_FUNC(func_802A462C) {
    sw(rdram, gpr(ctx, reg::sp) + 8, gpr(ctx, reg::a2));
    if (gpr(ctx, reg::a0) == 1) {
        const uint32_t r = lw(rdram, gpr(ctx, reg::a1) + 8);
        for (uint32_t i = 0; i < 6; ++i) {
            sh(rdram, r + 0x18 + 2 * i, lhu(rdram, copied_halfwords + 2 * i));
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// v0 = 1 when the active object was grabbed (contact bits 0x8000 and 0x4000, or held); clears
// its contact flags.
GVDA_FUNC(func_802A51AC) {
    uint32_t result = 0;
    if ((object::interaction::load(rdram, active(rdram)) & 0xC000u) == 0xC000u) {
        result = 1;
    } else {
        GVDA_CALL(func_802A3754);
        if (gpr(ctx, reg::v0) == 1) {
            result = 1;
        }
    }
    object::interaction::store(rdram, active(rdram), 0);
    set_gpr(ctx, reg::v0, result);
}

// v0 = 1 once per rise of the stick above 40.0 (re-armed below 30.0), or on the button 0x8000.
GVDA_FUNC(func_802A5358) {
    uint32_t result = 0;
    const uint32_t pad = lw(rdram, global::main_controller);
    const float magnitude = controller::stick_magnitude::load(rdram, pad);
    if (magnitude < 30.0f) {
        sw(rdram, global::latch_word, 0);
    }
    if (lw(rdram, global::latch_word) == 0 && magnitude > 40.0f) {
        sw(rdram, global::latch_word, 1);
        result = 1;
    }
    if (controller::buttons_pressed::load(rdram, pad) & 0x8000u) {
        result = 1;
    }
    set_gpr(ctx, reg::v0, result);
}

// Runs the handler of the active object's action.
GVDA_FUNC(func_802A5AA0) {
    set_gpr(ctx, reg::a0, action_handlers);
    GVDA_CALL(func_802A3E30);
}
