// Object spawning, copying and scale utilities.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

uint32_t spawn_at_parent(uint8_t* rdram, velkor_context* ctx, uint32_t parent, uint32_t model, uint32_t script) {
    set_gpr(ctx, reg::a0, parent);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, model);
    set_gpr(ctx, reg::a3, script);
    GVDA_CALL(func_8029ED20);
    const uint32_t child = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, child);
    set_gpr(ctx, reg::a1, parent);
    GVDA_CALL(func_8029F0E0);
    return child;
}

void set_scale(uint8_t* rdram, velkor_context* ctx, uint32_t object, uint32_t scale_bits) {
    set_gpr(ctx, reg::a0, object);
    set_gpr(ctx, reg::a1, scale_bits);
    GVDA_CALL(func_8029F404);
}

uint32_t sign_extend_16(uint32_t value) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value))); }

} // namespace

// Child offset (+0x138..+0x140) of object a0 from three s16 (a1..a3).
GVDA_FUNC(func_8029E8BC) {
    const uint32_t object = gpr(ctx, reg::a0);
    object::offset_x::store(rdram, object, static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a1))));
    object::offset_y::store(rdram, object, static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a2))));
    object::offset_z::store(rdram, object, static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a3))));
}

// Spawns a child of a0 (model a1, script a2) at the parent's position and angles.
GVDA_FUNC(func_8029EDCC) {
    const uint32_t child = spawn_at_parent(rdram, ctx, gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2));
    set_gpr(ctx, reg::v0, child);
}

// As func_8029EDCC, then the child's scale a3.
GVDA_FUNC(func_8029EEB8) {
    const uint32_t scale = gpr(ctx, reg::a3);
    const uint32_t child = spawn_at_parent(rdram, ctx, gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2));
    set_scale(rdram, ctx, child, scale);
    set_gpr(ctx, reg::v0, child);
}

// Spawns a child with a parameter and an s16 offset, then sets its scale.
GVDA_FUNC(func_8029EFFC) {
    const uint32_t parameter = sign_extend_16(gpr(ctx, reg::a0));
    const uint32_t x = sign_extend_16(gpr(ctx, reg::a1));
    const uint32_t y = sign_extend_16(gpr(ctx, reg::a2));
    const uint32_t z = sign_extend_16(gpr(ctx, reg::a3));
    const uint32_t scale = stack_arg(rdram, ctx, 0);
    const uint32_t parent = stack_arg(rdram, ctx, 1);
    const uint32_t model = stack_arg(rdram, ctx, 2);
    const uint32_t script = stack_arg(rdram, ctx, 3);
    StackFrame frame(ctx, 0x28);
    set_gpr(ctx, reg::a0, parameter);
    set_gpr(ctx, reg::a1, x);
    set_gpr(ctx, reg::a2, y);
    set_gpr(ctx, reg::a3, z);
    sw(rdram, frame.outgoing_arg(0), parent);
    sw(rdram, frame.outgoing_arg(1), model);
    sw(rdram, frame.outgoing_arg(2), script);
    GVDA_CALL(func_8029EF64);
    const uint32_t child = gpr(ctx, reg::v0);
    set_scale(rdram, ctx, child, scale);
    set_gpr(ctx, reg::v0, child);
}

// Position of a1 into a0.
GVDA_FUNC(func_8029F120) {
    const uint32_t dest = gpr(ctx, reg::a0);
    const uint32_t source = gpr(ctx, reg::a1);
    for (uint32_t i = 0; i < 3; ++i) {
        sw(rdram, object::pos_x::at(dest) + 4 * i, lw(rdram, object::pos_x::at(source) + 4 * i));
    }
}

// Both angle triples of a1 into a0.
GVDA_FUNC(func_8029F148) {
    const uint32_t dest = gpr(ctx, reg::a0);
    const uint32_t source = gpr(ctx, reg::a1);
    for (uint32_t i = 0; i < 6; ++i) {
        sw(rdram, object::angle_x::at(dest) + 4 * i, lw(rdram, object::angle_x::at(source) + 4 * i));
    }
}

// The graph node's position of object a0 from its position.
GVDA_FUNC(func_8029F188) {
    const uint32_t object = gpr(ctx, reg::a0);
    for (uint32_t i = 0; i < 3; ++i) {
        sw(rdram, object::node_pos_x::at(object) + 4 * i, lw(rdram, object::pos_x::at(object) + 4 * i));
    }
}

// Folds the scale of object a0 into the three rows of its transform matrix.
GVDA_FUNC(func_8029F2EC) {
    const uint32_t object = gpr(ctx, reg::a0);
    for (uint32_t row = 0; row < 3; ++row) {
        const float scale = lwc1(rdram, object::scale_x::at(object) + 4 * row);
        const uint32_t at = object + object::transform + 16 * row;
        for (uint32_t column = 0; column < 3; ++column) {
            swc1(rdram, at + 4 * column, lwc1(rdram, at + 4 * column) * scale);
        }
    }
}

// Scale of object a0 = a1 (f32 bits) on all three axes.
GVDA_FUNC(func_8029F404) {
    const uint32_t object = gpr(ctx, reg::a0);
    const float scale = bits_to_f32(gpr(ctx, reg::a1));
    object::scale_x::store(rdram, object, scale);
    object::scale_y::store(rdram, object, scale);
    object::scale_z::store(rdram, object, scale);
}

// Scale of the current object = f12 on all three axes.
GVDA_FUNC(func_8029F430) {
    const float scale = get_f32(ctx, 12);
    const uint32_t object = lw(rdram, global::current_object);
    object::scale_x::store(rdram, object, scale);
    object::scale_y::store(rdram, object, scale);
    object::scale_z::store(rdram, object, scale);
}

// Drawn angles of object a0 from its movement angles.
GVDA_FUNC(func_8029F8EC) {
    const uint32_t object = gpr(ctx, reg::a0);
    for (uint32_t i = 0; i < 3; ++i) {
        sw(rdram, object::rotation_x::at(object) + 4 * i, lw(rdram, object::angle_x::at(object) + 4 * i));
    }
}

// Behaviour script of object a0 from the segmented address a1.
GVDA_FUNC(func_802A14C4) {
    const uint32_t object = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a0, gpr(ctx, reg::a1));
    GVDA_CALL(func_80277F50);
    object::behaviour_script::store(rdram, object, gpr(ctx, reg::v0));
}

// Rebuilds the transform of object a0 when asked (+0x8C bit 0x20), points its node at it
// and sets the current object's scale to 1.
GVDA_FUNC(func_802A2A18) {
    const uint32_t object = gpr(ctx, reg::a0);
    if ((object::flags::load(rdram, object) & 0x20) != 0) {
        set_gpr(ctx, reg::a0, object);
        set_gpr(ctx, reg::a1, 6);
        set_gpr(ctx, reg::a2, 18);
        GVDA_CALL(func_802A2930);
        set_gpr(ctx, reg::a0, object);
        GVDA_CALL(func_8029F2EC);
    }
    object::draw_matrix::store(rdram, object, object + object::transform);
    set_f32(ctx, 12, 1.0f);
    GVDA_CALL(func_8029F430);
}

// Spawn parameters of a1 into a0: the second word first.
GVDA_FUNC(func_802A5228) {
    const uint32_t dest = gpr(ctx, reg::a0);
    const uint32_t source = gpr(ctx, reg::a1);
    object::parameter_word::store(rdram, dest, object::parameter_word::load(rdram, source));
    object::parameter::store(rdram, dest, object::parameter::load(rdram, source));
}
