// Scene-graph node handlers: projections, case switch, transforms and display lists.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t root_node = global::scene_root;
constexpr uint32_t perspective_node = global::display_ancestor_259;
constexpr uint32_t camera_node = global::display_ancestor_276;
constexpr uint32_t object_node = global::display_ancestor_24;
constexpr uint32_t held_node = global::display_object;
// This one index serves both stacks below: the f32 matrices and the addresses of their fixed-point
// copies.
constexpr uint32_t stack_index = global::depth_matrix_stack; // s16
constexpr uint32_t float_stack = global::matrix_stack;
constexpr uint32_t fixed_stack = global::matrix_stack_fixed;
// Valid indices run from 0 to 31; next_index ends the program rather than let a push reach 32.
constexpr uint32_t stack_entries = 32;
constexpr uint32_t anim_state = global::draw_state;
constexpr uint32_t zero_vec3f = global::position_sum_start;
constexpr uint32_t zero_vec3s = global::rom_vector;

// Node payload.
using node_data = Field<uint32_t, 0x14>;
using node_scale = Field<float, 0x14>;
using node_vector = Field<int16_t, 0x18>;
// In a node with both, three s16 of translation fill 0x18 to 0x1D and the rotation follows at
// 0x1E. A type 23 node has no translation, so its rotation sits at 0x18 instead.
constexpr uint32_t vector_offset = 0x18;
constexpr uint32_t rotation_offset = 0x1E;
using node_uniform_scale = Field<float, 0x18>;
using perspective_fov = Field<float, 0x1C>;
using perspective_near = Field<int16_t, 0x20>;
using perspective_far = Field<int16_t, 0x22>;
using switch_case = Field<int16_t, 0x1E>;
using camera_roll = Field<int16_t, 0x38>;
using held_object = Field<uint32_t, 0x1C>;
constexpr uint32_t object_scale = 0x2C;

// Root node: centre and half extents of the drawn screen area.
using root_centre_x = Field<int16_t, 0x16>;
using root_centre_y = Field<int16_t, 0x18>;
using root_half_width = Field<int16_t, 0x1A>;
using root_half_height = Field<int16_t, 0x1C>;

// Animation applied to the parts of the object being drawn.
using anim_kind = Field<uint8_t, 0x00>;
using anim_frame = Field<int16_t, 0x02>;
using anim_multiplier = Field<float, 0x04>;
using anim_cursor = Field<uint32_t, 0x08>;
using anim_values = Field<uint32_t, 0x0C>;
// Kinds 1 to 4 carry a translation for one part only. The type 25 handler stores this kind once
// that translation is used up, so the parts drawn after it read nothing but rotations.
constexpr uint8_t anim_rotation_only = 5;

constexpr uint32_t cmd_perspective_normalise = 0xB4000000;
constexpr uint32_t cmd_load_projection = 0x01030040;
// Drops the top three address bits, so 0x80123456 becomes 0x00123456.
constexpr uint32_t physical_mask = 0x1FFFFFFF;

// Frame slots of the handlers.
constexpr uint32_t frame_size = 0x80;
// The slots must not overlap: the matrix takes 0x20 to 0x5F, the translation 0x60 to 0x6B and the
// rotation 0x70 to 0x75. The space below 0x20 is left for outgoing call arguments.
constexpr uint32_t slot_matrix = 0x20;      // f32[16]
constexpr uint32_t slot_translation = 0x60; // f32[3]
constexpr uint32_t slot_rotation = 0x70;    // s16[3]
constexpr uint32_t slot_normalise = 0x78;   // u16

// Must not return: callers go straight on without a check, relying on a nonzero block or an index
// within the stack.
[[noreturn, gnu::cold]] void fatal(const char* what, uint32_t node) {
    bad_game_data("scene graph: %s (node 0x%08X)", what, node);
}

uint32_t current_index(uint8_t* rdram) { return static_cast<uint32_t>(lh(rdram, stack_index)); }
// An entry is 16 floats, 64 bytes, so index 2 lies 128 bytes past the base.
uint32_t float_entry(uint32_t index) { return float_stack + 64 * index; }

// Takes 64 bytes, one matrix, from the frame's pool and never gives 0. The call overwrites a0,
// which is why each handler copies its node out of a0 first.
uint32_t display_list_block(uint8_t* rdram, velkor_context* ctx, uint32_t node) {
    set_gpr(ctx, reg::a0, 64);
    GVDA_CALL(func_80278F2C);
    const uint32_t block = gpr(ctx, reg::v0);
    if (block == 0) {
        fatal("display-list space exhausted", node);
    }
    return block;
}

void walk(uint8_t* rdram, velkor_context* ctx, uint32_t first) {
    set_gpr(ctx, reg::a0, first);
    GVDA_CALL(func_8027DEA8);
}

void walk_children(uint8_t* rdram, velkor_context* ctx, uint32_t node) {
    const uint32_t child = node::first_child::load(rdram, node);
    if (child != 0) {
        walk(rdram, ctx, child);
    }
}

// The signed byte at node + 2 goes along as the second argument, so it must be set before the list
// is filed; a callback may still change it.
void file_display_list(uint8_t* rdram, velkor_context* ctx, uint32_t list, uint32_t node) {
    set_gpr(ctx, reg::a0, list);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, node + 2))));
    GVDA_CALL(func_8027B904);
}

// Callers check that the payload is nonzero, since it is called as an address. The 1 in a0 is the
// value the callbacks func_802773A4 and func_802774F4 test before they do any work. a2 gives the
// callback the current f32 matrix, and whatever it returns stays in v0.
void node_callback(uint8_t* rdram, velkor_context* ctx, uint32_t node) {
    set_gpr(ctx, reg::a0, 1);
    set_gpr(ctx, reg::a1, node);
    set_gpr(ctx, reg::a2, float_entry(current_index(rdram)));
    call_indirect(rdram, ctx, node_data::load(rdram, node));
}

void call3(uint8_t* rdram, velkor_context* ctx, velkor_func_t* routine, uint32_t a0, uint32_t a1, uint32_t a2) {
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    set_gpr(ctx, reg::a2, a2);
    routine(rdram, ctx);
}

// The index of the next entry past the current one; a graph deeper than the stack ends.
uint32_t next_index(uint8_t* rdram, uint32_t node) {
    // Only computes the index; the stored one moves later, so the current entry can still be read
    // as the parent. From 30 this gives 31, the last entry; from 31 it gives 32 and stops.
    const uint32_t next = current_index(rdram) + 1;
    if (next >= stack_entries) {
        fatal("matrix stack overflow", node);
    }
    return next;
}

// T3-T5 once the new entry at `index` is built: its fixed-point copy, the node's display
// list and children, then the pop.
void push_built(uint8_t* rdram, velkor_context* ctx, uint32_t node, uint32_t block, uint32_t index) {
    // The new entry becomes current before the list is filed and the children are walked, because
    // they take their matrix from the stored index. The f32 entry must therefore be complete by
    // the time this routine is called.
    sh(rdram, stack_index, static_cast<uint16_t>(index));
    call3(rdram, ctx, callee_slots[fn::func_8037A434], block, float_entry(index), 0);
    sw(rdram, fixed_stack + 4 * index, block);
    const uint32_t list = node_data::load(rdram, node);
    if (list != 0) {
        file_display_list(rdram, ctx, list, node);
    }
    walk_children(rdram, ctx, node);
    // The index is read again after the walk. The matrix handlers below pop what they push, so it
    // should be back at `index`, and one less makes the parent current for the next sibling.
    sh(rdram, stack_index, static_cast<uint16_t>(current_index(rdram) - 1));
}

// T1-T5 with the local matrix at `local`: the new entry is local x current.
void push_local(uint8_t* rdram, velkor_context* ctx, uint32_t node, uint32_t block, uint32_t local) {
    // The stored index must still be the parent's here: the product reads entry index - 1 and
    // writes entry index.
    const uint32_t index = next_index(rdram, node);
    call3(rdram, ctx, callee_slots[fn::func_80379F60], float_entry(index), local, float_entry(index - 1));
    push_built(rdram, ctx, node, block, index);
}

// Both vectors are passed by address, three f32 for the translation and three s16 for the
// rotation. The result lands in slot_matrix, where the handlers pick it up for push_local.
void rotate_translate(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t translation,
                      uint32_t rotation) {
    call3(rdram, ctx, callee_slots[fn::func_80379440], frame.slot(slot_matrix), translation, rotation);
}

// Bridges the two formats: nodes keep s16 triples, while the matrix routines take their
// translation as f32.
void vector_from_node(uint8_t* rdram, velkor_context* ctx, uint32_t dest, uint32_t node) {
    set_gpr(ctx, reg::a0, dest);
    set_gpr(ctx, reg::a1, node + vector_offset);
    GVDA_CALL(func_80378AD0);
}

void append_projection(uint8_t* rdram, uint32_t normalise, uint32_t block) {
    append_command(rdram, cmd_perspective_normalise, normalise);
    append_command(rdram, cmd_load_projection, block & physical_mask);
}

// The next animation value: the s16 of the value table at the index the cursor gives.
int16_t next_value(uint8_t* rdram, velkor_context* ctx) {
    // The cursor goes by address, not by value, so the lookup can move it on; no code here
    // advances it after a read. The v0 result counts s16 values, so index 5 reads 10 bytes into
    // the table.
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(anim_frame::load(rdram, anim_state))));
    set_gpr(ctx, reg::a1, anim_cursor::at(anim_state));
    GVDA_CALL(func_8037C7D8);
    return lh(rdram, anim_values::load(rdram, anim_state) + 2 * gpr(ctx, reg::v0));
}

// A value takes 4 bytes of cursor data, so skipping 3 moves 12 bytes. Values a kind does not use
// must still be skipped, or the rotations after them would be read from the wrong place.
void skip_values(uint8_t* rdram, uint32_t count) {
    anim_cursor::store(rdram, anim_state, anim_cursor::load(rdram, anim_state) + 4 * count);
}

// Adds to the node's own translation already at `at` instead of replacing it. The multiplier
// applies to translations only.
void add_scaled(uint8_t* rdram, velkor_context* ctx, uint32_t at) {
    const float value = static_cast<float>(next_value(rdram, ctx));
    swc1(rdram, at, lwc1(rdram, at) + value * anim_multiplier::load(rdram, anim_state));
}

} // namespace

// Type 2, orthographic projection over the drawn screen area scaled by +0x14.
GVDA_FUNC(func_8027BA98) {
    const uint32_t node = gpr(ctx, reg::a0);
    // Tested before the block is taken, so a projection with nothing beneath it uses no pool
    // space.
    if (node::first_child::load(rdram, node) == 0) {
        return;
    }
    StackFrame frame(ctx, frame_size);
    const uint32_t block = display_list_block(rdram, ctx, node);
    const uint32_t root = lw(rdram, root_node);
    const int32_t cx = root_centre_x::load(rdram, root);
    const int32_t cy = root_centre_y::load(rdram, root);
    const int32_t hw = root_half_width::load(rdram, root);
    const int32_t hh = root_half_height::load(rdram, root);
    const float s = node_scale::load(rdram, node);
    // With centre 160, 120, half extents 160, 120 and scale 1, left is 0, right 160, top 0 and
    // bottom 120, so y grows downwards.
    const float left = static_cast<float>(cx - hw) * 0.5f * s;
    const float right = static_cast<float>(cx + hw) * 0.5f * s;
    const float bottom = static_cast<float>(cy + hh) * 0.5f * s;
    const float top = static_cast<float>(cy - hh) * 0.5f * s;
    // The first argument is an address, so by the MIPS calling convention the floats after it
    // travel as raw bits in integer registers, and from the fifth argument on they go on the
    // stack.
    set_gpr(ctx, reg::a0, block);
    set_gpr(ctx, reg::a1, f32_to_bits(left));
    set_gpr(ctx, reg::a2, f32_to_bits(right));
    set_gpr(ctx, reg::a3, f32_to_bits(bottom));
    swc1(rdram, frame.outgoing_arg(0), top);
    swc1(rdram, frame.outgoing_arg(1), -2.0f);
    swc1(rdram, frame.outgoing_arg(2), 2.0f);
    swc1(rdram, frame.outgoing_arg(3), 1.0f);
    GVDA_CALL(func_80324D74);
    append_projection(rdram, 0xFFFF, block);
    walk_children(rdram, ctx, node);
}

// Type 259, perspective projection; its callback may change the payload first.
GVDA_FUNC(func_8027BC74) {
    const uint32_t node = gpr(ctx, reg::a0);
    // Runs before the child test, so the callback is called even when the node has no children and
    // nothing is projected.
    if (node_data::load(rdram, node) != 0) {
        node_callback(rdram, ctx, node);
    }
    if (node::first_child::load(rdram, node) == 0) {
        return;
    }
    StackFrame frame(ctx, frame_size);
    const uint32_t block = display_list_block(rdram, ctx, node);
    const uint32_t root = lw(rdram, root_node);
    // Half extents give the same ratio as full ones: 160 / 120 is 1.333.
    const float aspect = static_cast<float>(root_half_width::load(rdram, root)) /
                         static_cast<float>(root_half_height::load(rdram, root));
    set_gpr(ctx, reg::a0, block);
    // An output address: the routine leaves its u16 here, and it is read back for the normalise
    // command after the call.
    set_gpr(ctx, reg::a1, frame.slot(slot_normalise));
    set_gpr(ctx, reg::a2, f32_to_bits(perspective_fov::load(rdram, node)));
    set_gpr(ctx, reg::a3, f32_to_bits(aspect));
    swc1(rdram, frame.outgoing_arg(0), static_cast<float>(perspective_near::load(rdram, node)));
    swc1(rdram, frame.outgoing_arg(1), static_cast<float>(perspective_far::load(rdram, node)));
    swc1(rdram, frame.outgoing_arg(2), 1.0f);
    GVDA_CALL(func_80325010);
    append_projection(rdram, lhu(rdram, frame.slot(slot_normalise)), block);
    // Published only while the children are walked, so that code below this node can find its
    // projection; afterwards it is 0.
    sw(rdram, perspective_node, node);
    walk_children(rdram, ctx, node);
    sw(rdram, perspective_node, 0);
}

// Type 268, case switch: walks only the child its selected case names.
GVDA_FUNC(func_8027BE84) {
    const uint32_t node = gpr(ctx, reg::a0);
    // The callback must come before the case is read, since it may choose it, as func_802774F4
    // does by storing a selected case.
    if (node_data::load(rdram, node) != 0) {
        node_callback(rdram, ctx, node);
    }
    uint32_t child = node::first_child::load(rdram, node);
    const int32_t selected = switch_case::load(rdram, node);
    // Case 2 takes two steps and reaches the third child. Zero or a negative case keeps the first
    // child, and a list that ends in 0 too early walks nothing.
    for (int32_t i = 0; i < selected && child != 0; ++i) {
        child = node::next::load(rdram, child);
    }
    if (child != 0) {
        walk(rdram, ctx, child);
    }
}

// Type 21, translation and rotation.
GVDA_FUNC(func_8027C114) {
    const uint32_t node = gpr(ctx, reg::a0);
    StackFrame frame(ctx, frame_size);
    const uint32_t block = display_list_block(rdram, ctx, node);
    vector_from_node(rdram, ctx, frame.slot(slot_translation), node);
    // The rotation is used straight from the node, as it is already in the s16 form the routine
    // takes.
    rotate_translate(rdram, ctx, frame, frame.slot(slot_translation), node + rotation_offset);
    push_local(rdram, ctx, node, block, frame.slot(slot_matrix));
}

// Type 22, translation.
GVDA_FUNC(func_8027C238) {
    const uint32_t node = gpr(ctx, reg::a0);
    StackFrame frame(ctx, frame_size);
    const uint32_t block = display_list_block(rdram, ctx, node);
    vector_from_node(rdram, ctx, frame.slot(slot_translation), node);
    rotate_translate(rdram, ctx, frame, frame.slot(slot_translation), zero_vec3s);
    push_local(rdram, ctx, node, block, frame.slot(slot_matrix));
}

// Type 23, rotation.
GVDA_FUNC(func_8027C35C) {
    const uint32_t node = gpr(ctx, reg::a0);
    StackFrame frame(ctx, frame_size);
    const uint32_t block = display_list_block(rdram, ctx, node);
    rotate_translate(rdram, ctx, frame, zero_vec3f, node + vector_offset);
    push_local(rdram, ctx, node, block, frame.slot(slot_matrix));
}

// Type 28, uniform scale of the current matrix.
GVDA_FUNC(func_8027C474) {
    const uint32_t node = gpr(ctx, reg::a0);
    StackFrame frame(ctx, frame_size);
    const uint32_t block = display_list_block(rdram, ctx, node);
    // The same bits go in three times to make a vector with equal x, y and z, built in the
    // translation slot, which this type does not otherwise need.
    const uint32_t s = f32_to_bits(node_uniform_scale::load(rdram, node));
    set_gpr(ctx, reg::a0, frame.slot(slot_translation));
    set_gpr(ctx, reg::a1, s);
    set_gpr(ctx, reg::a2, s);
    set_gpr(ctx, reg::a3, s);
    GVDA_CALL(func_80378840);
    // There is no local matrix to multiply, so the parent entry is scaled directly into the new
    // one and push_local is bypassed.
    const uint32_t index = next_index(rdram, node);
    call3(rdram, ctx, callee_slots[fn::func_8037A29C], float_entry(index), float_entry(index - 1),
          frame.slot(slot_translation));
    push_built(rdram, ctx, node, block, index);
}

// Type 26, billboard: a roll about the view axis at the transformed position, scaled
// like the object being drawn.
GVDA_FUNC(func_8027C594) {
    const uint32_t node = gpr(ctx, reg::a0);
    StackFrame frame(ctx, frame_size);
    const uint32_t block = display_list_block(rdram, ctx, node);
    const uint32_t index = next_index(rdram, node);
    // The index moves before the entry is built, so push_local, which would advance it again,
    // cannot be used. push_built stores the same index once more and the depth still rises by one.
    sh(rdram, stack_index, static_cast<uint16_t>(index));
    vector_from_node(rdram, ctx, frame.slot(slot_translation), node);
    set_gpr(ctx, reg::a0, float_entry(index));
    set_gpr(ctx, reg::a1, float_entry(index - 1));
    set_gpr(ctx, reg::a2, frame.slot(slot_translation));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(camera_roll::load(rdram, lw(rdram, camera_node)))));
    GVDA_CALL(func_80379798);
    // The held node's object takes precedence over the object being drawn. With neither set this
    // stays 0 and the entry keeps its size.
    uint32_t scaled_by = 0;
    if (lw(rdram, held_node) != 0) {
        scaled_by = held_object::load(rdram, lw(rdram, held_node));
    } else if (lw(rdram, object_node) != 0) {
        scaled_by = lw(rdram, object_node);
    }
    if (scaled_by != 0) {
        // Source and destination are the same entry, so the scale is applied in place.
        call3(rdram, ctx, callee_slots[fn::func_8037A29C], float_entry(index), float_entry(index),
              scaled_by + object_scale);
    }
    push_built(rdram, ctx, node, block, index);
}

// Type 27, display list in the current matrix.
GVDA_FUNC(func_8027C73C) {
    const uint32_t node = gpr(ctx, reg::a0);
    // No matrix is pushed and no block taken, so both the list and the children use the parent's
    // matrix.
    const uint32_t list = node_data::load(rdram, node);
    if (list != 0) {
        file_display_list(rdram, ctx, list, node);
    }
    walk_children(rdram, ctx, node);
}

// Type 298, display list made by the node's callback.
GVDA_FUNC(func_8027C7A4) {
    const uint32_t node = gpr(ctx, reg::a0);
    if (node_data::load(rdram, node) != 0) {
        node_callback(rdram, ctx, node);
        // v0 must be read before another call replaces it. A callback may give 0, as func_80276F90
        // does when the pool is full; then nothing is filed, but the children are still walked.
        const uint32_t list = gpr(ctx, reg::v0);
        if (list != 0) {
            file_display_list(rdram, ctx, list & physical_mask, node);
        }
    }
    walk_children(rdram, ctx, node);
}

// Type 25, animated part: the part's translation and rotation from the object's animation.
GVDA_FUNC(func_8027CA70) {
    const uint32_t node = gpr(ctx, reg::a0);
    StackFrame frame(ctx, frame_size);
    const uint32_t block = display_list_block(rdram, ctx, node);
    const uint32_t t = frame.slot(slot_translation);
    const uint32_t r = frame.slot(slot_rotation);
    // The part starts from its resting translation and the vector copied from zero_vec3s; an
    // object without a handled animation kind keeps these.
    vector_from_node(rdram, ctx, t, node);
    set_gpr(ctx, reg::a0, r);
    set_gpr(ctx, reg::a1, zero_vec3s);
    GVDA_CALL(func_8037893C);
    uint8_t kind = anim_kind::load(rdram, anim_state);
    // Kinds 1 to 4 each use up three values, read or skipped: x, y and z for 1, x and z for 3, y
    // for 2, none for 4. The cursor thus ends at the rotations in every case.
    switch (kind) {
    case 1:
        add_scaled(rdram, ctx, t + 0);
        add_scaled(rdram, ctx, t + 4);
        add_scaled(rdram, ctx, t + 8);
        break;
    case 3:
        add_scaled(rdram, ctx, t + 0);
        skip_values(rdram, 1);
        add_scaled(rdram, ctx, t + 8);
        break;
    case 2:
        skip_values(rdram, 1);
        add_scaled(rdram, ctx, t + 4);
        skip_values(rdram, 1);
        break;
    case 4: skip_values(rdram, 3); break;
    default: break;
    }
    // Changes both the local copy, so this same part goes on to read its rotation, and the stored
    // kind, so later parts do not read a translation again.
    if (kind >= 1 && kind <= 4) {
        kind = anim_rotation_only;
        anim_kind::store(rdram, anim_state, kind);
    }
    if (kind == anim_rotation_only) {
        for (uint32_t i = 0; i < 3; ++i) {
            // Angles replace the starting ones and are taken unscaled, unlike the translation.
            sh(rdram, r + 2 * i, static_cast<uint16_t>(next_value(rdram, ctx)));
        }
    }
    call3(rdram, ctx, callee_slots[fn::func_803795F0], frame.slot(slot_matrix), t, r);
    push_local(rdram, ctx, node, block, frame.slot(slot_matrix));
}
