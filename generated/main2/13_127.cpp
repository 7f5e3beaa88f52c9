// Drawing the root node and an object node of the scene graph.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

namespace g = global;

// Turns scene graph nodes into matrices and draw commands. The root routine sets the shared depth
// to 0, fills slot 0 of both matrix tables and walks the children. The object routine fills slot
// depth + 1, raises the depth while it walks the object's model and lowers it again before it
// walks the node's own children. Depth, draw state, scene_root and display_object are globals, so
// a value set before a walk is there for the nodes it reaches.
constexpr uint32_t stack_entries = 32; // matrices up to the converted-matrix table
constexpr uint32_t saved_draw_state = 0x8033C368;
constexpr uint32_t frame_pool = g::data_8033c388;
constexpr uint32_t pool_report_format = 0x80336F90;

using root_flags = Field<int16_t, 0x02>;
using first_child = Field<uint32_t, 0x10>;
using node_callback = Field<uint32_t, 0x14>;
using node_object = Field<uint32_t, 0x1C>;

int16_t depth(uint8_t* rdram) { return lh(rdram, g::depth_matrix_stack); }
// A matrix takes 64 bytes, while the table below holds only 4-byte addresses of converted copies:
// d = 2 lies at +128 here and at +8 there.
uint32_t matrix(int32_t d) { return g::matrix_stack + 64 * static_cast<uint32_t>(d); }
uint32_t converted(int32_t d) { return g::matrix_stack_fixed + 4 * static_cast<uint32_t>(d); }

void walk(uint8_t* rdram, velkor_context* ctx, uint32_t list) { call(rdram, ctx, GVDA_SLOT(func_8027DEA8), {list}); }

// The callback takes the kind first and the node second, unlike this helper. A null callback is
// not tested here, so callers check the field first.
void node_call(uint8_t* rdram, velkor_context* ctx, uint32_t node, uint32_t kind, uint32_t m) {
    set_gpr(ctx, reg::a0, kind);
    set_gpr(ctx, reg::a1, node);
    set_gpr(ctx, reg::a2, m);
    call_indirect(rdram, ctx, node_callback::load(rdram, node));
}

// The 16-byte draw state: u8, u8, s16, f32, u32, u32.
void copy_draw_state(uint8_t* rdram, uint32_t to, uint32_t from) {
    sb(rdram, to, lbu(rdram, from));
    sb(rdram, to + 0x1, lbu(rdram, from + 0x1));
    sh(rdram, to + 0x2, lhu(rdram, from + 0x2));
    sw(rdram, to + 0x4, lw(rdram, from + 0x4));
    sw(rdram, to + 0x8, lw(rdram, from + 0x8));
    sw(rdram, to + 0xC, lw(rdram, from + 0xC));
}

} // namespace

// Draws the root node a0: viewport (a1 or a2 when given, a3 for the clear), the first
// matrix and the node's children.
GVDA_FUNC(func_8027E130) {
    const uint32_t node = gpr(ctx, reg::a0);
    const uint32_t viewport = gpr(ctx, reg::a1), scissor = gpr(ctx, reg::a2), clear = gpr(ctx, reg::a3);
    if ((root_flags::load(rdram, node) & 1) == 0) {
        return;
    }
    const uint32_t v = call(rdram, ctx, GVDA_SLOT(func_80278F2C), {16});
    const uint32_t free_bytes = call(rdram, ctx, GVDA_SLOT(func_802783C8), {});
    // Kept in a global because the report and the closing call read it again after the walk.
    sw(rdram, frame_pool, call(rdram, ctx, GVDA_SLOT(func_80278A14), {free_bytes - 16, 0}));
    const uint32_t m = call(rdram, ctx, GVDA_SLOT(func_80278F2C), {64});
    sh(rdram, g::depth_matrix_stack, 0);
    sb(rdram, g::draw_state, 0);
    call(rdram, ctx, GVDA_SLOT(func_8037897C), {v + 8, s16_arg(4 * lh(rdram, node + 0x16)), s16_arg(4 * lh(rdram, node + 0x18)), 511});
    call(rdram, ctx, GVDA_SLOT(func_8037897C), {v, s16_arg(4 * lh(rdram, node + 0x1A)), s16_arg(4 * lh(rdram, node + 0x1C)), 511});
    // A given viewport wins over the scissor, and its 16 bytes replace those built from the node.
    // With the scissor alone the node's values stay; with neither, the clear value goes unused.
    if (viewport != 0) {
        call(rdram, ctx, GVDA_SLOT(func_802474B8), {clear});
        call(rdram, ctx, GVDA_SLOT(func_802479BC), {viewport});
        for (uint32_t i = 0; i < 16; i += 4) {
            sw(rdram, v + i, lw(rdram, viewport + i));
        }
    } else if (scissor != 0) {
        call(rdram, ctx, GVDA_SLOT(func_802474B8), {clear});
        call(rdram, ctx, GVDA_SLOT(func_802479BC), {scissor});
    }
    call(rdram, ctx, GVDA_SLOT(func_80378EB4), {matrix(0)});
    call(rdram, ctx, GVDA_SLOT(func_8037A434), {m, matrix(0)});
    sw(rdram, converted(depth(rdram)), m);
    // Commands carry physical addresses: the mask turns 0x80200000 into 0x00200000.
    append_command(rdram, 0x03800010, v & 0x1FFFFFFF);
    append_command(rdram, 0x01020040, lw(rdram, converted(depth(rdram))) & 0x1FFFFFFF);
    sw(rdram, g::scene_root, node);
    if (first_child::load(rdram, node) != 0) {
        walk(rdram, ctx, first_child::load(rdram, node));
    }
    sw(rdram, g::scene_root, 0);
    if (lb(rdram, g::show_free_pool_space) != 0) {
        const uint32_t q = lw(rdram, frame_pool);
        call(rdram, ctx, GVDA_SLOT(func_802D62D8), {180, 36, pool_report_format, lw(rdram, q) - lw(rdram, q + 0x4)});
    }
    // The report above still reads two words of the pool, so this call stays last.
    call(rdram, ctx, GVDA_SLOT(func_80278238), {lw(rdram, frame_pool)});
}

// Draws the object node a0: the object's translation and transform with a draw state
// of its own around its children, then the node's children.
GVDA_FUNC(func_8027DA84) {
    const uint32_t node = gpr(ctx, reg::a0);
    const uint32_t block = call(rdram, ctx, GVDA_SLOT(func_80278F2C), {64});
    if (node_callback::load(rdram, node) != 0) {
        node_call(rdram, ctx, node, 1, matrix(depth(rdram)));
    }
    const uint32_t o = node_object::load(rdram, node);
    // A graph deeper than the matrix stack draws no further object there.
    if (o != 0 && object::model::load(rdram, o) != 0 && static_cast<uint32_t>(depth(rdram) + 1) < stack_entries) {
        const uint32_t flag = (object::node_flags::load(rdram, o) >> 5) & 1;
        // The test lets d reach 30 at most, so 31 is the highest slot written.
        const int32_t d = depth(rdram);
        StackFrame frame(ctx, 0x68);
        const uint32_t v = frame.slot(0x18), t = frame.slot(0x28);
        for (uint32_t i = 0; i < 3; ++i) {
            // The object holds three s16 in quarter units: 10 becomes 2.5.
            swc1(rdram, v + 4 * i, static_cast<float>(lh(rdram, o + 0x20 + 2 * i)) / 4.0f);
        }
        call(rdram, ctx, GVDA_SLOT(func_80378F24), {t, v});
        call(rdram, ctx, GVDA_SLOT(func_80378E68), {matrix(d + 1), lw(rdram, lw(rdram, g::display_ancestor_24) + 0x50)});
        // The parent matrix supplies only its translation, the three floats from +0x30; the rest
        // comes from the matrix at the ancestor's +0x50.
        for (uint32_t off = 0x30; off <= 0x38; off += 4) {
            sw(rdram, matrix(d + 1) + off, lw(rdram, matrix(d) + off));
        }
        call(rdram, ctx, GVDA_SLOT(func_80379F60), {matrix(d + 1), t, matrix(d + 1)});
        call(rdram, ctx, GVDA_SLOT(func_8037A29C), {matrix(d + 1), matrix(d + 1), o + 0x2C});
        // Kind 5 gets the new matrix before its converted copy is made, so a change the callback
        // makes to it still reaches the drawn model.
        if (node_callback::load(rdram, node) != 0) {
            node_call(rdram, ctx, node, 5, matrix(d + 1));
        }
        sh(rdram, g::depth_matrix_stack, static_cast<uint16_t>(depth(rdram) + 1));
        call(rdram, ctx, GVDA_SLOT(func_8037A434), {block, matrix(depth(rdram))});
        sw(rdram, converted(depth(rdram)), block);
        // The model's walk starts with the first draw-state byte at 0; the copy brings the outer
        // state back afterwards.
        copy_draw_state(rdram, saved_draw_state, g::draw_state);
        sb(rdram, g::draw_state, 0);
        sw(rdram, g::display_object, node);
        if (object::animation::load(rdram, o) != 0) {
            call(rdram, ctx, GVDA_SLOT(func_8027CF38), {o + 0x38, flag});
        }
        walk(rdram, ctx, object::model::load(rdram, o));
        sw(rdram, g::display_object, 0);
        copy_draw_state(rdram, g::draw_state, saved_draw_state);
        // Undoes the raise above, so the node's own children are drawn against the parent's
        // matrix, not the object's.
        sh(rdram, g::depth_matrix_stack, static_cast<uint16_t>(depth(rdram) - 1));
    }
    if (first_child::load(rdram, node) != 0) {
        walk(rdram, ctx, first_child::load(rdram, node));
    }
}
