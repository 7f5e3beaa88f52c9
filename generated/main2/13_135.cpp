// Object spawn and animation routines.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

constexpr uint32_t flag_spawned_at = 0x200;
constexpr uint32_t flag_spawned = 0x820;
constexpr uint16_t display_flag = 0x0010;

// The s16 in the low half of a 32-bit stack slot, sign-extended.
uint32_t stack_s16(uint8_t* rdram, const velkor_context* ctx, int index) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(stack_arg(rdram, ctx, index))));
}

// Selects the animation at `entry` of a table for `obj` through func_8037C658.
void select_animation(uint8_t* rdram, velkor_context* ctx, uint32_t obj, uint32_t entry) {
    set_gpr(ctx, reg::a0, obj);
    set_gpr(ctx, reg::a1, entry);
    GVDA_CALL(func_8037C658);
}

// out[i] = (in[0] * m(0 or i) + in[1] * m(...)) + in[2] * m(...), with the loop counter
// in a word of an 8-byte frame; `transposed` reads row i instead of column i.
void rotate(uint8_t* rdram, velkor_context* ctx, bool transposed) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t out = gpr(ctx, reg::a1);
    const uint32_t in = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 8);
    const uint32_t counter = frame.slot(4);
    const auto element = [&](uint32_t r, uint32_t c) {
        return transposed ? lwc1(rdram, m + 16 * c + 4 * r) : lwc1(rdram, m + 16 * r + 4 * c);
    };
    for (sw(rdram, counter, 0); lw_s(rdram, counter) < 3; sw(rdram, counter, lw(rdram, counter) + 1)) {
        const uint32_t i = lw(rdram, counter);
        const float sum = (lwc1(rdram, in + 0) * element(0, i) + lwc1(rdram, in + 4) * element(1, i)) +
                          lwc1(rdram, in + 8) * element(2, i);
        swc1(rdram, out + 4 * i, sum);
    }
}

} // namespace

// Spawns a child of a0 (model a1, behaviour a2) at the s16 place (a3, stack 0, stack 1)
// with angles (stack 2, stack 3, stack 1); v0 the child.
GVDA_FUNC(func_8029EA24) {
    const uint32_t sp = gpr(ctx, reg::sp);
    for (uint32_t r = 0; r < 4; ++r) {
        sw(rdram, sp + 4 * r, gpr(ctx, reg::a0 + static_cast<int>(r)));
    }
    const uint32_t x = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(gpr(ctx, reg::a3))));
    const uint32_t y = stack_s16(rdram, ctx, 0);
    const uint32_t z = stack_s16(rdram, ctx, 1);
    const uint32_t angle_a = stack_s16(rdram, ctx, 2);
    const uint32_t angle_b = stack_s16(rdram, ctx, 3);
    const uint32_t parent = gpr(ctx, reg::a0);
    const uint32_t model = gpr(ctx, reg::a1);
    const uint32_t behaviour = gpr(ctx, reg::a2);
    set_gpr(ctx, reg::a0, parent);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, model);
    set_gpr(ctx, reg::a3, behaviour);
    GVDA_CALL(func_8029ED20);
    const uint32_t child = gpr(ctx, reg::v0);
    object::flags::store(rdram, child, object::flags::load(rdram, child) | flag_spawned_at);
    set_gpr(ctx, reg::a0, child);
    set_gpr(ctx, reg::a1, x);
    set_gpr(ctx, reg::a2, y);
    set_gpr(ctx, reg::a3, z);
    GVDA_CALL(func_8029E8BC);
    set_gpr(ctx, reg::a0, child);
    set_gpr(ctx, reg::a1, angle_a);
    set_gpr(ctx, reg::a2, angle_b);
    set_gpr(ctx, reg::a3, z);
    GVDA_CALL(func_8029E96C);
    set_gpr(ctx, reg::v0, child);
}

// Spawns a child of a0 (model a1, behaviour a2) and flags it; v0 the child.
GVDA_FUNC(func_8029EAAC) {
    GVDA_CALL(func_8029EDCC);
    const uint32_t child = gpr(ctx, reg::v0);
    object::flags::store(rdram, child, object::flags::load(rdram, child) | flag_spawned);
    set_gpr(ctx, reg::v0, child);
}

// Moves the current object by its velocity.
GVDA_FUNC(func_8029F070) {
    const uint32_t obj = current(rdram);
    object::pos_x::store(rdram, obj, object::vel_x::load(rdram, obj) + object::pos_x::load(rdram, obj));
    object::pos_y::store(rdram, obj, object::vel_y::load(rdram, obj) + object::pos_y::load(rdram, obj));
    object::pos_z::store(rdram, obj, object::vel_z::load(rdram, obj) + object::pos_z::load(rdram, obj));
}

// Copies the word at +0xDC of a1 to a0.
GVDA_FUNC(func_8029F0C8) {
    sw(rdram, gpr(ctx, reg::a0) + 0xDC, lw(rdram, gpr(ctx, reg::a1) + 0xDC));
}

// Selects animation a1 of the current object's table for the object a0.
GVDA_FUNC(func_8029F1B0) {
    const uint32_t obj = gpr(ctx, reg::a0);
    const uint32_t index = gpr(ctx, reg::a1);
    select_animation(rdram, ctx, obj, object::animation_table::load(rdram, current(rdram)) + 4 * index);
}

// Selects animation a0 of the current object's table and records its index.
GVDA_FUNC(func_8029F4B4) {
    const uint32_t index = gpr(ctx, reg::a0);
    const uint32_t obj = current(rdram);
    select_animation(rdram, ctx, obj, object::animation_table::load(rdram, obj) + 4 * index);
    object::animation_index::store(rdram, current(rdram), static_cast<int32_t>(index));
}

// Gives a0 the animation table a1 and selects its animation a2.
GVDA_FUNC(func_8029F59C) {
    const uint32_t obj = gpr(ctx, reg::a0);
    const uint32_t table = gpr(ctx, reg::a1);
    const uint32_t index = gpr(ctx, reg::a2);
    object::animation_table::store(rdram, obj, table);
    select_animation(rdram, ctx, obj, table + 4 * index);
    object::animation_index::store(rdram, obj, static_cast<int32_t>(index));
}

// Clears display flag 0x10 of the current object.
GVDA_FUNC(func_8029F694) {
    const uint32_t obj = current(rdram);
    object::node_flags::store(rdram, obj, object::node_flags::load(rdram, obj) & static_cast<uint16_t>(~display_flag));
}

// Sets display flag 0x10 of the current object.
GVDA_FUNC(func_8029F6BC) {
    const uint32_t obj = current(rdram);
    object::node_flags::store(rdram, obj, object::node_flags::load(rdram, obj) | display_flag);
}

// a1 = a2 times the rotation part of the matrix a0.
GVDA_FUNC(func_8029F200) { rotate(rdram, ctx, false); }

// a1 = a2 times the transposed rotation part of the matrix a0.
GVDA_FUNC(func_8029F274) { rotate(rdram, ctx, true); }
