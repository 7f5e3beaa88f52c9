// Object steering toward a target point, bounds and floor placement.
#include "gvda/game.h"
#include "gvda/records.h"
#include "15_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main4;

namespace {

constexpr uint32_t move_counter = 0xF4; // s32
constexpr uint32_t call_counter = 0xF8; // s32

struct Offset {
    float dx, dy, dz;
};

uint32_t turned(uint8_t* rdram, velkor_context* ctx, uint32_t current, uint32_t target, uint32_t step) {
    set_gpr(ctx, reg::a0, current);
    set_gpr(ctx, reg::a1, target);
    set_gpr(ctx, reg::a2, step);
    return CALL_V0(func_8029E530);
}

// Turns +0xC8 toward the bearing and +0xC4 toward the elevation of the target point; gives the
// offset to it.
Offset aim(uint8_t* rdram, velkor_context* ctx, uint32_t bearing_step, uint32_t elevation_step) {
    const uint32_t o = active(rdram);
    const Offset d{object::home_x::load(rdram, o) - object::pos_x::load(rdram, o),
                   object::home_y::load(rdram, o) - object::pos_y::load(rdram, o),
                   object::home_z::load(rdram, o) - object::pos_z::load(rdram, o)};
    set_f32(ctx, 12, d.dz);
    set_f32(ctx, 14, d.dx);
    const uint32_t bearing = CALL_V0(func_8037A9A8);
    set_f32(ctx, 12, d.dz * d.dz + d.dx * d.dx);
    GVDA_CALL(func_80323A50);
    set_f32(ctx, 12, get_f32(ctx, 0));
    set_f32(ctx, 14, -d.dy);
    const uint32_t elevation = CALL_V0(func_8037A9A8);
    sw(rdram, active(rdram) + object::heading::offset,
       turned(rdram, ctx, static_cast<uint32_t>(object::heading::load(rdram, active(rdram))), bearing, bearing_step));
    sw(rdram, active(rdram) + object::angle_x::offset,
       turned(rdram, ctx, static_cast<uint32_t>(object::angle_x::load(rdram, active(rdram))), elevation, elevation_step));
    return d;
}

void turn_at_primary(uint8_t* rdram, velkor_context* ctx, uint32_t slot, uint32_t step) {
    set_gpr(ctx, reg::a0, active(rdram));
    set_gpr(ctx, reg::a1, lw(rdram, global::reference_object));
    set_gpr(ctx, reg::a2, slot);
    set_gpr(ctx, reg::a3, step);
    GVDA_CALL(func_8029E714);
}

void add_to(uint8_t* rdram, uint32_t at, float value) { swc1(rdram, at, lwc1(rdram, at) + value); }

float magnitude(uint8_t* rdram, velkor_context* ctx, float value) {
    set_f32(ctx, 12, value);
    GVDA_CALL(func_802E3F68);
    return get_f32(ctx, 0);
}

} // namespace

// Five-state hover machine; the movement step and the call counter follow every state.
GVDA_FUNC(func_802E89D4) {
    switch (static_cast<uint32_t>(action(rdram))) {
    case 0: {
        const uint32_t o = active(rdram);
        set_f32(ctx, 12, object::home_x::load(rdram, o));
        set_f32(ctx, 14, object::home_y::load(rdram, o));
        set_gpr(ctx, reg::a2, f32_to_bits(object::home_z::load(rdram, o)));
        set_gpr(ctx, reg::a3, 800);
        if (CALL_V0(func_802E5208) == 1) {
            set_action(rdram, 1);
            object::node_flags::store(rdram, active(rdram), object::node_flags::load(rdram, active(rdram)) & ~0x10u);
        }
        break;
    }
    case 1: GVDA_CALL(func_802E84CC); break;
    case 2:
        GVDA_CALL(func_802E8618);
        CALL_A0(func_802CA190, 0x60034001);
        break;
    case 3: GVDA_CALL(func_802E885C); break;
    case 4: GVDA_CALL(func_802E8920); break;
    default: break;
    }
    GVDA_CALL(func_802E4E90);
    const uint32_t o = active(rdram);
    sw(rdram, o + call_counter, lw(rdram, o + call_counter) + 1);
}

// Turns toward a point ahead of the primary object: its position moved by the counter for the
// bearing, and raised for the elevation, then put back.
GVDA_FUNC(func_802E9278) {
    // (counter x 5 + bias) / 4, truncated toward zero.
    auto quarter = [&](uint32_t bias) {
        const uint32_t t = lw(rdram, active(rdram) + move_counter);
        return static_cast<float>(static_cast<int32_t>(div32(static_cast<int32_t>(t * 5 + bias), 4).lo));
    };
    auto ahead = [&] { return quarter(0); };
    float a = ahead();
    uint32_t p = lw(rdram, global::reference_object);
    add_to(rdram, object::pos_x::at(p), a);
    add_to(rdram, object::pos_z::at(p), a);
    turn_at_primary(rdram, ctx, 16, 768);
    a = ahead();
    p = lw(rdram, global::reference_object);
    add_to(rdram, object::pos_x::at(p), -a);
    add_to(rdram, object::pos_z::at(p), -a);
    const float c = quarter(256);
    add_to(rdram, object::pos_y::at(lw(rdram, global::reference_object)), c);
    turn_at_primary(rdram, ctx, 15, 1280);
    add_to(rdram, object::pos_y::at(lw(rdram, global::reference_object)), -c);
}

// Steers toward the target point, moves, and snaps onto it once closer than 12 at the start.
GVDA_FUNC(func_802E9548) {
    const Offset d = aim(rdram, ctx, 2048, 80);
    CALL_A0(func_802E9018, 7);
    if (d.dx * d.dx + d.dy * d.dy + d.dz * d.dz < 144.0f) {
        CALL_A0(func_8029F464, 1);
        set_action(rdram, 0);
        const uint32_t o = active(rdram);
        object::pos_x::store(rdram, o, object::home_x::load(rdram, o));
        object::pos_y::store(rdram, o, object::home_y::load(rdram, o));
        object::pos_z::store(rdram, o, object::home_z::load(rdram, o));
    }
}

// f12 = fallback x, a2 = fallback z (f32 bits): pushes the object out of walls, keeps it within
// 8000 and 125 above the floor, and back at the fallback where there is no floor.
GVDA_FUNC(func_802E9F60) {
    const float x0 = get_f32(ctx, 12);
    const float z0 = bits_to_f32(gpr(ctx, reg::a2));
    StackFrame frame(ctx, 0x50);
    const uint32_t query = frame.slot(0x20); // five f32, then the count and four walls
    const uint32_t floor_slot = frame.slot(0x48);
    uint32_t o = active(rdram);
    swc1(rdram, query + 0x00, object::pos_x::load(rdram, o));
    swc1(rdram, query + 0x04, object::pos_y::load(rdram, o));
    swc1(rdram, query + 0x08, object::pos_z::load(rdram, o));
    swc1(rdram, query + 0x0C, 10.0f);
    swc1(rdram, query + 0x10, 50.0f);
    if (CALL_A0(func_80380E8C, query) != 0) {
        o = active(rdram);
        object::pos_x::store(rdram, o, lwc1(rdram, query + 0x00));
        object::pos_y::store(rdram, o, lwc1(rdram, query + 0x04));
        object::pos_z::store(rdram, o, lwc1(rdram, query + 0x08));
        const uint32_t p = lw(rdram, global::reference_object);
        object::interaction::store(rdram, p, object::interaction::load(rdram, p) | 0x80u);
    }
    o = active(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
    set_gpr(ctx, reg::a3, floor_slot);
    GVDA_CALL(func_803814B8);
    const float floor = get_f32(ctx, 0);
    if (lw(rdram, floor_slot) != 0) {
        if (magnitude(rdram, ctx, object::pos_x::load(rdram, active(rdram))) > 8000.0f) {
            object::pos_x::store(rdram, active(rdram), x0);
        }
        if (magnitude(rdram, ctx, object::pos_z::load(rdram, active(rdram))) > 8000.0f) {
            object::pos_z::store(rdram, active(rdram), z0);
        }
        if (floor + 125.0f > object::pos_y::load(rdram, active(rdram))) {
            object::pos_y::store(rdram, active(rdram), floor + 125.0f);
        }
    } else {
        object::pos_x::store(rdram, active(rdram), x0);
        object::pos_z::store(rdram, active(rdram), z0);
    }
}

// Turns toward the target point by at most 320 in both angles.
GVDA_FUNC(func_802EA3F0) { aim(rdram, ctx, 320, 320); }

// Set-up: the movement parameter and two words of the game image.
GVDA_FUNC(func_802EA6A8) {
    const uint32_t o = active(rdram);
    object::gravity::store(rdram, o, 2.5f);
    sw(rdram, o + 0x170, lw(rdram, 0x80338578));
    sw(rdram, o + 0x174, lw(rdram, 0x8033857C));
}

// Ends the object once above the level height there, leaving a child 5 above it when the
// word at 0x80361150 is set.
GVDA_FUNC(func_802EA934) {
    uint32_t o = active(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_z::load(rdram, o));
    GVDA_CALL(func_80381BA0);
    const float level = get_f32(ctx, 0);
    o = active(rdram);
    if (object::pos_y::load(rdram, o) > level) {
        if (lw(rdram, global::free_object_list) != 0) {
            set_gpr(ctx, reg::a0, o);
            set_gpr(ctx, reg::a1, 0);
            set_gpr(ctx, reg::a2, 165);
            set_gpr(ctx, reg::a3, 0x13002CB0);
            GVDA_CALL(func_8029ED20);
            const uint32_t child = gpr(ctx, reg::v0);
            o = active(rdram);
            object::pos_x::store(rdram, child, object::pos_x::load(rdram, o));
            object::pos_y::store(rdram, child, object::pos_y::load(rdram, o) + 5.0f);
            object::pos_z::store(rdram, child, object::pos_z::load(rdram, o));
        }
        object::active::store(rdram, active(rdram), 0);
    }
}

// Lowered by 300 and scaled by 10.
GVDA_FUNC(func_802EABF0) {
    const uint32_t o = active(rdram);
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) - 300.0f);
    set_f32(ctx, 12, 10.0f);
    GVDA_CALL(func_8029F430);
}
