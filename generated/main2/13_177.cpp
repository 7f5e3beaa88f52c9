// Pushed movers, a moving object and its timeout (0x802F5068-0x802F60D8).
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

constexpr uint32_t mover_parameters = 0x803327A8;
constexpr uint32_t start_170 = 0x80338900, start_174 = 0x80338904; // f32 words
constexpr uint32_t start_scale = 0x80338908;                       // f32

using timeout_on = Field<int32_t, 0xF4>;
using timeout_count = Field<int32_t, 0xFC>;
using moved = Field<int32_t, 0x100>;
using running = Field<int32_t, 0xF0>;
using word_170 = Field<uint32_t, 0x170>;
using word_174 = Field<uint32_t, 0x174>;

void deactivate(uint8_t* rdram) { object::active::store(rdram, current(rdram), 0); }

void set_blink(uint8_t* rdram, bool on) {
    const uint32_t o = current(rdram);
    const uint16_t f = object::node_flags::load(rdram, o);
    object::node_flags::store(rdram, o, static_cast<uint16_t>(on ? (f | 0x10) : (f & ~0x10)));
}

void end_object(uint8_t* rdram, velkor_context* ctx) { call(rdram, ctx, GVDA_SLOT(func_802EAF84), {130, 0x13004218, 3000}); }

// Whether the vector at v blocks direction k: k 1 or 2 with a z, k 3 or 4 with an x, that truncates to non-zero.
bool blocks(uint8_t* rdram, uint32_t v, int8_t k) {
    if (k == 1 || k == 2) {
        return trunc_w(lwc1(rdram, v + 8)) != 0;
    }
    if (k == 3 || k == 4) {
        return trunc_w(lwc1(rdram, v)) != 0;
    }
    return false;
}

void push(uint8_t* rdram, velkor_context* ctx, uint32_t v, int8_t k) {
    if (blocks(rdram, v, k)) {
        call(rdram, ctx, GVDA_SLOT(func_802F5010), {static_cast<uint32_t>(k)});
        return;
    }
    const uint32_t o = current(rdram);
    add_f32(rdram, object::pos_x::at(o), lwc1(rdram, v));
    add_f32(rdram, object::pos_z::at(o), lwc1(rdram, v + 8));
}

} // namespace

// Shifts the current object by A and/or B (a2, the fifth argument) as the flags at a1 allow,
// unless the move is blocked on direction k (a0); out of reach of the reference object it starts over.
GVDA_FUNC(func_802F5068) {
    const int8_t k = static_cast<int8_t>(gpr(ctx, reg::a0));
    const uint32_t flags = gpr(ctx, reg::a1);
    const uint32_t a = gpr(ctx, reg::a2);
    const uint32_t b = lw(rdram, gpr(ctx, reg::sp) + 0x10);
    const uint8_t f0 = lbu(rdram, flags), f1 = lbu(rdram, flags + 1), f2 = lbu(rdram, flags + 2);
    if (f1 == 1 || (f0 == 1 && f2 == 1)) {
        call(rdram, ctx, GVDA_SLOT(func_802F5010), {static_cast<uint32_t>(k)});
    } else {
        if (f0 == 1) {
            push(rdram, ctx, a, k);
        }
        if (f2 == 1) {
            push(rdram, ctx, b, k);
        }
    }
    uint32_t o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o));
    set_gpr(ctx, reg::a2, lw(rdram, object::pos_z::at(o)));
    set_gpr(ctx, reg::a3, 400);
    GVDA_CALL(func_802E5208);
    if (gpr(ctx, reg::v0) == 0) {
        sb(rdram, global::hit_count, 6);
        o = current(rdram);
        moved::store(rdram, o, 1);
        object::state_timer::store(rdram, o, 0);
    }
}

GVDA_FUNC(func_802F5CD4) {
    uint32_t o = current(rdram);
    object::gravity::store(rdram, o, 2.5f);
    word_170::store(rdram, o, lw(rdram, start_170));
    word_174::store(rdram, o, lw(rdram, start_174));
    set_scale(rdram, ctx, lwc1(rdram, start_scale));
    call(rdram, ctx, GVDA_SLOT(func_802A34A4), {current(rdram), mover_parameters});
    o = current(rdram);
    running::store(rdram, o, 1);
    object::active_u16::store(rdram, o, static_cast<uint16_t>(object::active_u16::load(rdram, o) | 0x200));
}

// An effect child placed at a random offset in [-40, 40) on x and z.
GVDA_FUNC(func_802F5D78) {
    const uint32_t o = spawn_child(rdram, ctx, current(rdram), 150, 0x13003588);
    add_f32(rdram, object::pos_x::at(o), static_cast<float>(trunc_w(random_unit(rdram, ctx) * 80.0f) - 40));
    add_f32(rdram, object::pos_z::at(o), static_cast<float>(trunc_w(random_unit(rdram, ctx) * 80.0f) - 40));
}

// Moves and reacts to the motion status: sounds on the floor, effects when fast, a burst at a wall.
GVDA_FUNC(func_802F5E44) {
    GVDA_CALL(func_802E4E90);
    const int16_t f = static_cast<int16_t>(gpr(ctx, reg::v0));
    call(rdram, ctx, GVDA_SLOT(func_802A513C), {current(rdram)});
    if (f == 1) {
        object_sound(rdram, ctx, 0x32240081);
    }
    if ((f & 1) != 0 && object::forward_speed::load(rdram, current(rdram)) > 20.0f) {
        object_sound(rdram, ctx, 0x40130001);
        GVDA_CALL(func_802F5D78);
    }
    if ((f & 2) != 0) {
        GVDA_CALL(func_802A37AC);
        call(rdram, ctx, GVDA_SLOT(func_802AE0CC), {20, 138, f32_to_bits(0.7f), 3});
        call(rdram, ctx, GVDA_SLOT(func_802E5760), {current(rdram), 3});
        set_gpr(ctx, reg::a0, 0x3041C081);
        GVDA_CALL(func_802CA144);
        deactivate(rdram);
    }
    call(rdram, ctx, GVDA_SLOT(func_802E5A80), {static_cast<uint32_t>(f), lw(rdram, global::last_floor_80361450)});
}

// Blinks from count 811 on and ends the object at count 901.
GVDA_FUNC(func_802F5F48) {
    const uint32_t o = current(rdram);
    timeout_count::store(rdram, o, timeout_count::load(rdram, o) + 1);
    const int32_t n = timeout_count::load(rdram, o);
    if (n > 810) {
        set_blink(rdram, (n & 1) != 0);
    }
    if (n > 900) {
        end_object(rdram, ctx);
        deactivate(rdram);
    }
}

// Moves (0), sinks away (100) or ends (101); the timeout while it runs.
GVDA_FUNC(func_802F6014) {
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        GVDA_CALL(func_802F5E44);
        break;
    case 100:
        GVDA_CALL(func_802E5B18);
        break;
    case 101:
        deactivate(rdram);
        end_object(rdram, ctx);
        break;
    default:
        break;
    }
    if (timeout_on::load(rdram, current(rdram)) == 1) {
        GVDA_CALL(func_802F5F48);
    }
}

GVDA_FUNC(func_802F60D8) {
    GVDA_CALL(func_802A05D4);
    GVDA_CALL(func_8029F620);
    GVDA_CALL(func_802A0474);
    set_blink(rdram, false);
    const uint32_t o = current(rdram);
    object::secondary_state::store(rdram, o, 0);
    timeout_on::store(rdram, o, 1);
    timeout_count::store(rdram, o, 0);
}
