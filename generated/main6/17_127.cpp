// Object script commands that write the current object's fields: variables, random values,
// extents, physics constants, home position and collision data.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t pick_entries = 17; // the local list of the random pick

uint32_t pointer(uint8_t* rdram) { return lw(rdram, global::current_object_script); }
uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }
uint32_t word(uint8_t* rdram, uint32_t index) { return lw(rdram, pointer(rdram) + 4 * index); }
int32_t hi(uint32_t w) { return static_cast<int16_t>(w >> 16); }
int32_t lo(uint32_t w) { return static_cast<int16_t>(w); }
uint32_t byte_i(uint8_t* rdram) { return (word(rdram, 0) >> 16) & 0xFF; }
int32_t operand_k(uint8_t* rdram) { return lo(word(rdram, 0)); }

// Address of variable i of object o.
uint32_t variable(uint32_t o, uint32_t i) { return o + object::variable(i); }
uint32_t current_variable(uint8_t* rdram) { return variable(current(rdram), byte_i(rdram)); }

// Advances P and returns 0.
void next(uint8_t* rdram, velkor_context* ctx, uint32_t advance) {
    sw(rdram, global::current_object_script, pointer(rdram) + advance);
    set_gpr(ctx, reg::v0, 0);
}

float random_float(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}
uint32_t random_u16(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383BB0);
    return gpr(ctx, reg::v0) & 0xFFFF;
}

// The three variable numbers a, b, c of a three-variable command.
struct Three {
    uint32_t a, b, c;
};
Three three(uint8_t* rdram) {
    const uint32_t w = word(rdram, 0);
    return {(w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF};
}

// Stores hi and lo of a word of P as two f32 fields of the object.
void store_pair(uint8_t* rdram, uint32_t field_hi, uint32_t field_lo, uint32_t w) {
    const uint32_t o = current(rdram);
    swc1(rdram, o + field_hi, static_cast<float>(hi(w)));
    swc1(rdram, o + field_lo, static_cast<float>(lo(w)));
}

bool runs_behaviour(uint8_t* rdram, velkor_context* ctx, uint32_t behaviour) {
    set_gpr(ctx, reg::a0, behaviour);
    GVDA_CALL(func_802A14FC);
    return gpr(ctx, reg::v0) != 0;
}

} // namespace

// V[i] = (f32) k.
GVDA_FUNC(func_803846D0) {
    swc1(rdram, current_variable(rdram), static_cast<float>(operand_k(rdram)));
    next(rdram, ctx, 4);
}

// V[i] = (s32) k.
GVDA_FUNC(func_8038475C) {
    sw(rdram, current_variable(rdram), static_cast<uint32_t>(operand_k(rdram)));
    next(rdram, ctx, 4);
}

// V[i] = (s32) lo(w1).
GVDA_FUNC(func_803847D4) {
    sw(rdram, current_variable(rdram), static_cast<uint32_t>(lo(word(rdram, 1))));
    next(rdram, ctx, 8);
}

// V[i] = k + hi(w1) * random, as f32.
GVDA_FUNC(func_80384854) {
    const float r = random_float(rdram, ctx);
    const float v = static_cast<float>(operand_k(rdram)) + static_cast<float>(hi(word(rdram, 1))) * r;
    swc1(rdram, current_variable(rdram), v);
    next(rdram, ctx, 8);
}

// V[i] = k + trunc(hi(w1) * random), as s32.
GVDA_FUNC(func_80384928) {
    const float r = random_float(rdram, ctx);
    const int32_t v = operand_k(rdram) + trunc_w(static_cast<float>(hi(word(rdram, 1))) * r);
    sw(rdram, current_variable(rdram), static_cast<uint32_t>(v));
    next(rdram, ctx, 8);
}

// V[i] = k + (random u16 >> hi(w1)).
GVDA_FUNC(func_803849F8) {
    const uint32_t r = random_u16(rdram, ctx);
    const uint32_t v = static_cast<uint32_t>(operand_k(rdram)) + (r >> (static_cast<uint32_t>(hi(word(rdram, 1))) & 31));
    sw(rdram, current_variable(rdram), v);
    next(rdram, ctx, 8);
}

// V[i] = (k + V[i]) + hi(w1) * random, as f32.
GVDA_FUNC(func_80384AB4) {
    const float r = random_float(rdram, ctx);
    const uint32_t at = current_variable(rdram);
    const float v = (static_cast<float>(operand_k(rdram)) + lwc1(rdram, at)) + static_cast<float>(hi(word(rdram, 1))) * r;
    swc1(rdram, at, v);
    next(rdram, ctx, 8);
}

// V[i] = (random u16 >> hi(w1)) + (k + V[i]), as s32.
GVDA_FUNC(func_80384B90) {
    const uint32_t r = random_u16(rdram, ctx);
    const uint32_t at = current_variable(rdram);
    const uint32_t v = (r >> (static_cast<uint32_t>(hi(word(rdram, 1))) & 31)) +
                       (static_cast<uint32_t>(operand_k(rdram)) + lw(rdram, at));
    sw(rdram, at, v);
    next(rdram, ctx, 8);
}

// V[i] += (f32) k.
GVDA_FUNC(func_80384C5C) {
    const uint32_t at = current_variable(rdram);
    swc1(rdram, at, lwc1(rdram, at) + static_cast<float>(operand_k(rdram)));
    next(rdram, ctx, 4);
}

// V[i] += k.
GVDA_FUNC(func_80384CF0) {
    const uint32_t at = current_variable(rdram);
    sw(rdram, at, lw(rdram, at) + static_cast<uint32_t>(operand_k(rdram)));
    next(rdram, ctx, 4);
}

// V[i] |= m.
GVDA_FUNC(func_80384D70) {
    const uint32_t at = current_variable(rdram);
    sw(rdram, at, lw(rdram, at) | (word(rdram, 0) & 0xFFFF));
    next(rdram, ctx, 4);
}

// V[i] &= m ^ 0xFFFF (the upper half is cleared too).
GVDA_FUNC(func_80384E04) {
    const uint32_t at = current_variable(rdram);
    sw(rdram, at, lw(rdram, at) & ((word(rdram, 0) & 0xFFFF) ^ 0xFFFF));
    next(rdram, ctx, 4);
}

// V[i] = w1.
GVDA_FUNC(func_80384E9C) {
    sw(rdram, current_variable(rdram), word(rdram, 1));
    next(rdram, ctx, 8);
}

// Starts animation i of the object's animation table.
GVDA_FUNC(func_80384F08) {
    const uint32_t i = byte_i(rdram);
    const uint32_t o = current(rdram);
    set_gpr(ctx, reg::a0, o);
    set_gpr(ctx, reg::a1, object::animation_table::load(rdram, o) + 4 * i);
    GVDA_CALL(func_8037C658);
    next(rdram, ctx, 4);
}

// Drops the object onto the floor below the point 200 above it.
GVDA_FUNC(func_80384F8C) {
    const uint32_t o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_y::load(rdram, o) + 200.0f);
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o)));
    GVDA_CALL(func_80381794);
    const uint32_t after = current(rdram);
    object::pos_y::store(rdram, after, get_f32(ctx, 0));
    object::move_status::store(rdram, after, object::move_status::load(rdram, after) | 2);
    next(rdram, ctx, 4);
}

// Commands whose operand is read and dropped.
GVDA_FUNC(func_8038503C) {
    (void)byte_i(rdram);
    next(rdram, ctx, 4);
}
GVDA_FUNC(func_80385084) {
    (void)byte_i(rdram);
    next(rdram, ctx, 4);
}
GVDA_FUNC(func_803850CC) {
    (void)byte_i(rdram);
    next(rdram, ctx, 4);
}

// V[a] = V[b] + V[c], as f32.
GVDA_FUNC(func_80385114) {
    const Three t = three(rdram);
    const uint32_t o = current(rdram);
    swc1(rdram, variable(o, t.a), lwc1(rdram, variable(o, t.b)) + lwc1(rdram, variable(o, t.c)));
    next(rdram, ctx, 4);
}

// V[a] = V[c] + V[b], as s32.
GVDA_FUNC(func_803851D0) {
    const Three t = three(rdram);
    const uint32_t o = current(rdram);
    sw(rdram, variable(o, t.a), lw(rdram, variable(o, t.c)) + lw(rdram, variable(o, t.b)));
    next(rdram, ctx, 4);
}

// Hit radius and height from hi and lo of w1.
GVDA_FUNC(func_8038528C) {
    store_pair(rdram, 0x1F8, 0x1FC, word(rdram, 1));
    next(rdram, ctx, 8);
}

// Hurt radius and height from hi and lo of w1.
GVDA_FUNC(func_8038531C) {
    store_pair(rdram, 0x200, 0x204, word(rdram, 1));
    next(rdram, ctx, 8);
}

// Hit radius and height from w1, downward offset from hi(w2).
GVDA_FUNC(func_803853AC) {
    store_pair(rdram, 0x1F8, 0x1FC, word(rdram, 1));
    object::hit_down_offset::store(rdram, current(rdram), static_cast<float>(hi(word(rdram, 2))));
    next(rdram, ctx, 12);
}

// Operands read and dropped.
GVDA_FUNC(func_8038546C) {
    (void)byte_i(rdram);
    (void)operand_k(rdram);
    next(rdram, ctx, 4);
}

// Behaviour-dependent set-up: room lookups for two behaviours, a value of 150 for a third.
GVDA_FUNC(func_803854CC) {
    if (runs_behaviour(rdram, ctx, 0x13004FD4)) {
        GVDA_CALL(func_802A4120);
    }
    if (runs_behaviour(rdram, ctx, 0x13005024)) {
        GVDA_CALL(func_802A4120);
    }
    if (runs_behaviour(rdram, ctx, 0x130032E0)) {
        object::kind_float::store(rdram, current(rdram), 150.0f);
    }
    next(rdram, ctx, 4);
}

// Random pick: V[i] = one of the s16 values that follow the command, a0 = their count.
GVDA_FUNC(func_8038556C) {
    const int32_t n = gpr_s(ctx, reg::a0);
    const uint32_t p = pointer(rdram);
    int16_t list[pick_entries] = {};
    const int32_t words = n / 2 + 1;
    uint32_t filled = 0;
    for (int32_t j = 0; j < words && filled < pick_entries; ++j) {
        const uint32_t w = lw(rdram, p + 4 + 4 * static_cast<uint32_t>(j));
        list[filled++] = static_cast<int16_t>(hi(w));
        if (filled < pick_entries) {
            list[filled++] = static_cast<int16_t>(lo(w));
        }
    }
    const float r = random_float(rdram, ctx);
    const int32_t index = trunc_w(r * static_cast<float>(n));
    // An index outside the local list reads 0 instead of the stack beyond it.
    const int32_t value = index >= 0 && static_cast<uint32_t>(index) < pick_entries ? list[index] : 0;
    sw(rdram, variable(current(rdram), (lw(rdram, p) >> 16) & 0xFF), static_cast<uint32_t>(value));
}

// Collision data of the object from the segmented address w1.
GVDA_FUNC(func_803856A0) {
    set_gpr(ctx, reg::a0, word(rdram, 1));
    GVDA_CALL(func_80277F50);
    object::collision_data::store(rdram, current(rdram), gpr(ctx, reg::v0));
    next(rdram, ctx, 8);
}

// Home position = position.
GVDA_FUNC(func_80385700) {
    const uint32_t o = current(rdram);
    object::home_x::store(rdram, o, object::pos_x::load(rdram, o));
    object::home_y::store(rdram, o, object::pos_y::load(rdram, o));
    object::home_z::store(rdram, o, object::pos_z::load(rdram, o));
    next(rdram, ctx, 4);
}

// Interaction kind = w1.
GVDA_FUNC(func_8038575C) {
    object::interaction_kind::store(rdram, current(rdram), word(rdram, 1));
    next(rdram, ctx, 8);
}

// Interaction sub-flags = w1.
GVDA_FUNC(func_803857A0) {
    object::interaction_sub_flags::store(rdram, current(rdram), word(rdram, 1));
    next(rdram, ctx, 8);
}

// Scale = k / 100.
GVDA_FUNC(func_803857E4) {
    set_f32(ctx, 12, static_cast<float>(operand_k(rdram)) / 100.0f);
    GVDA_CALL(func_8029F430);
    next(rdram, ctx, 4);
}

// Physics constants from w1..w3 (hundredths, but the first).
GVDA_FUNC(func_8038586C) {
    const uint32_t o = current(rdram);
    const uint32_t w1 = word(rdram, 1);
    const uint32_t w2 = word(rdram, 2);
    const uint32_t w3 = word(rdram, 3);
    object::kind_float_128::store(rdram, o, static_cast<float>(hi(w1)));
    object::gravity::store(rdram, o, static_cast<float>(lo(w1)) / 100.0f);
    object::bounce::store(rdram, o, static_cast<float>(hi(w2)) / 100.0f);
    object::drag::store(rdram, o, static_cast<float>(lo(w2)) / 100.0f);
    object::motion_parameter::store(rdram, o, static_cast<float>(hi(w3)) / 100.0f);
    object::buoyancy::store(rdram, o, static_cast<float>(lo(w3)) / 100.0f);
    next(rdram, ctx, 20);
}

// Clears the bits w1 of the parent's variable i.
GVDA_FUNC(func_80385A60) {
    const uint32_t at = variable(object::parent::load(rdram, current(rdram)), byte_i(rdram));
    sw(rdram, at, lw(rdram, at) & ~word(rdram, 1));
    next(rdram, ctx, 8);
}

// Applies the description record w1 to the object.
GVDA_FUNC(func_80385AF0) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, word(rdram, 1));
    GVDA_CALL(func_8029EB04);
    next(rdram, ctx, 8);
}

// V[i] += 1 on frames that are a multiple of n.
GVDA_FUNC(func_80385B4C) {
    const int32_t n = operand_k(rdram);
    const HiLo q = divu32(lw(rdram, global::frame_counter), static_cast<uint32_t>(n));
    division_guard(0, n, 0x80385B98, 0);
    if (q.hi == 0) {
        const uint32_t at = current_variable(rdram);
        sw(rdram, at, lw(rdram, at) + 1);
    }
    next(rdram, ctx, 4);
}
