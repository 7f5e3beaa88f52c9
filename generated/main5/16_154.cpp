// Carried-object dispatcher, rising bubbles and small spawners.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t active_room = global::watched_value;   // s16 0x80361250
constexpr uint32_t game_flags = global::frame_counter;    // word 0x8032D5D4, bit 0 tested
constexpr uint32_t o_step_x = 0xFC, o_step_y = 0x100; // after the two phases at 0xF4 and 0xF8
constexpr uint32_t o_carry = 0x124;
constexpr uint32_t o_status = 0x134;
constexpr uint32_t o_interaction = 0x190;

void add_f32(uint8_t* rdram, uint32_t object, uint32_t offset, float d) {
    set_object_f32(rdram, object, offset, object_f32(rdram, object, offset) + d);
}

// Spawns a child of the current object at offset (x, y, z).
void spawn_at(uint8_t* rdram, velkor_context* ctx, int16_t x, int16_t y, int16_t z, uint32_t model, uint32_t behaviour) {
    StackFrame frame(ctx, 0x28);
    set_args(ctx, {0, static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z)});
    sw(rdram, frame.outgoing_arg(0), current(rdram));
    sw(rdram, frame.outgoing_arg(1), model);
    sw(rdram, frame.outgoing_arg(2), behaviour);
    GVDA_CALL(func_8029EF64);
}

void spawn_child(uint8_t* rdram, velkor_context* ctx, uint32_t model, uint32_t behaviour) {
    STRETCH16_CALL(func_8029EDCC, current(rdram), model, behaviour);
}

// The bubble rises 5, drifts by up to 2 and wobbles.
void rise(uint8_t* rdram, velkor_context* ctx) {
    add_f32(rdram, current(rdram), 0xA4, 5.0f);
    STRETCH16_CALL(func_802A308C, current(rdram), f32_to_bits(4.0f));
    GVDA_CALL(func_802A8A38);
}

int32_t random_step(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return trunc_w(get_f32(ctx, 0) * 2048.0f) + 2048;
}

} // namespace

// The carry dispatcher of an object the player can pick up.
GVDA_FUNC(func_802A8064) {
    uint32_t o = current(rdram);
    sw(rdram, o + o_interaction, lw(rdram, o + o_interaction) | 0x4);
    switch (object_s32(rdram, o, o_carry)) {
    case 0:
        GVDA_CALL(func_802A7FBC);
        break;
    case 1:
        STRETCH16_CALL(func_802A01D8, 6, 1);
        break;
    case 2:
    case 3:
        set_f32(ctx, 12, 20.0f);
        set_f32(ctx, 14, 50.0f);
        set_gpr(ctx, reg::a2, 4);
        GVDA_CALL(func_802A0380);
        GVDA_CALL(func_802A05B4);
        add_f32(rdram, current(rdram), 0xA4, 20.0f);
        break;
    default:
        break;
    }
    sw(rdram, current(rdram) + o_status, 0);
}

// Model 101 with a child of model 102 at (0, 97, -77).
GVDA_FUNC(func_802A816C) {
    STRETCH16_CALL(func_802A04C0, 101);
    GVDA_CALL(func_80383BB0);
    set_object_s32(rdram, current(rdram), 0xC8, 0);
    spawn_at(rdram, ctx, 0, 97, -77, 102, 0x1300029C);
}

// A post that pushes the player out to 200.
GVDA_FUNC(func_802A81E8) {
    set_f32(ctx, 12, 200.0f);
    set_f32(ctx, 14, 200.0f);
    GVDA_CALL(func_802A390C);
}

// A lid that opens a quarter turn when the player comes within 300 of its parent.
GVDA_FUNC(func_802A821C) {
    const uint32_t o = current(rdram);
    switch (object::state::load(rdram, o)) {
    case 0:
        STRETCH16_CALL(func_8029E2F8, object::parent::load(rdram, o), player_object(rdram));
        if (get_f32(ctx, 0) < 300.0f) {
            object::state::store(rdram, current(rdram), object::state::load(rdram, current(rdram)) + 1);
        }
        break;
    case 1:
        if (object::state_timer::load(rdram, o) == 0) {
            spawn_at(rdram, ctx, 0, -80, 120, 168, 0x130003BC);
            STRETCH16_CALL(func_8031EB00, 0x31228081, current(rdram) + object::sound_position);
        }
        {
            const uint32_t c = current(rdram);
            const int32_t pitch = object::rotation_x::load(rdram, c) - 1024;
            object::rotation_x::store(rdram, c, pitch);
            if (pitch < -0x4000) {
                object::state::store(rdram, c, object::state::load(rdram, c) + 1);
            }
        }
        break;
    default:
        break;
    }
}

// The bubble's set-up: random wobble steps of 2048..4095.
GVDA_FUNC(func_802A8630) {
    set_object_s32(rdram, current(rdram), o_step_x, random_step(rdram, ctx));
    set_object_s32(rdram, current(rdram), o_step_y, random_step(rdram, ctx));
    STRETCH16_CALL(func_802CA1E0, 0x300B0081);
}

// The bubble rises; past the water height it bursts.
GVDA_FUNC(func_802A8BC0) {
    const uint32_t o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_z::load(rdram, o));
    GVDA_CALL(func_80381BA0);
    const float water = get_f32(ctx, 0);
    rise(rdram, ctx);
    const uint32_t c = current(rdram);
    if (water < object::pos_y::load(rdram, c) && object::state_timer::load(rdram, c) != 0) {
        STRETCH16_CALL(func_802A0568, c);
        StackFrame frame(ctx, 0x18);
        set_args(ctx, {5, f32_to_bits(0.0f), current(rdram), 165});
        sw(rdram, frame.outgoing_arg(0), 0x13002D28);
        GVDA_CALL(func_8029EE24);
    }
}

// The bubble rises.
GVDA_FUNC(func_802A8C88) { rise(rdram, ctx); }

// A spawner for rooms 15 and 7 while the game flag's bit 0 is set.
GVDA_FUNC(func_802A8CDC) {
    const int16_t room = lh(rdram, active_room);
    if ((room == 15 || room == 7) && (lw(rdram, game_flags) & 1) != 0) {
        spawn_child(rdram, ctx, 164, 0x1300046C);
    }
}

// Three children of model 164.
GVDA_FUNC(func_802A8D48) {
    for (int i = 0; i < 3; ++i) {
        spawn_child(rdram, ctx, 164, 0x13000400);
    }
}
