// Display nodes: construction, unlinking, tree walk and object-node set-up.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t function_node = 0x100;
constexpr uint32_t one_bits = 0x3F800000; // 1.0f

// A display node is at least its 20-byte header: game memory holds no more nodes than
// this, which bounds every walk over links.
constexpr uint32_t max_nodes = 0x800000 / 20;
// Nesting of the recursive walk; display scripts nest far less deeply.
constexpr uint32_t max_depth = 1024;

struct Args {
    uint32_t pool, memory, a2, a3;
    uint32_t stack[3];
};

Args read_args(uint8_t* rdram, velkor_context* ctx, int stack_words) {
    Args args{gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2), gpr(ctx, reg::a3), {0, 0, 0}};
    for (int i = 0; i < stack_words; ++i) {
        args.stack[i] = stack_arg(rdram, ctx, i);
    }
    return args;
}

// Steps 1-3 of every constructor: the node's memory (from the pool when one is given)
// and its header; 0 when no memory was obtained.
uint32_t new_node(uint8_t* rdram, velkor_context* ctx, const Args& args, uint32_t size, uint32_t kind) {
    uint32_t node = args.memory;
    if (args.pool != 0) {
        set_gpr(ctx, reg::a0, args.pool);
        set_gpr(ctx, reg::a1, size);
        GVDA_CALL(func_80278AB8);
        node = gpr(ctx, reg::v0);
    }
    if (node != 0) {
        set_gpr(ctx, reg::a0, node);
        set_gpr(ctx, reg::a1, kind);
        GVDA_CALL(func_8037B220);
    }
    return node;
}

void set_flag_byte(uint8_t* rdram, uint32_t node, uint32_t value) {
    sh(rdram, node + 2, static_cast<uint16_t>((lhu(rdram, node + 2) & 0xFF) | (value << 8)));
}

void copy_short_vector(uint8_t* rdram, velkor_context* ctx, uint32_t dst, uint32_t src) {
    set_gpr(ctx, reg::a0, dst);
    set_gpr(ctx, reg::a1, src);
    GVDA_CALL(func_8037893C);
}

// Step 5 of the function-node constructors.
void call_back_at_construction(uint8_t* rdram, velkor_context* ctx, uint32_t node, uint32_t pool) {
    const uint32_t callback = lw(rdram, node + 0x14);
    if (callback != 0) {
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, node);
        set_gpr(ctx, reg::a2, pool);
        call_indirect(rdram, ctx, callback);
    }
}

// Kinds 22 and 26: a byte parameter, a word and a short vector.
void build_vector_node(uint8_t* rdram, velkor_context* ctx, uint32_t kind) {
    const Args args = read_args(rdram, ctx, 1);
    const uint32_t node = new_node(rdram, ctx, args, 32, kind);
    if (node != 0) {
        set_flag_byte(rdram, node, args.a2);
        sw(rdram, node + 0x14, args.a3);
        copy_short_vector(rdram, ctx, node + 0x18, args.stack[0]);
    }
    set_gpr(ctx, reg::v0, node);
}

uint32_t ancestor_slot(int16_t kind) {
    switch (kind) {
    case 4: return global::display_ancestor_4;
    case 259: return global::display_ancestor_259;
    case 276: return global::display_ancestor_276;
    case 24: return global::display_ancestor_24;
    default: return 0;
    }
}

void walk_ring(uint8_t* rdram, velkor_context* ctx, uint32_t first, uint32_t argument, BoundedWalk& nodes,
               uint32_t depth) {
    uint32_t node = first;
    do {
        const int16_t kind = node::kind::load(rdram, node);
        if ((kind & function_node) != 0 && node::routine::load(rdram, node) != 0) {
            set_gpr(ctx, reg::a0, argument);
            set_gpr(ctx, reg::a1, node);
            set_gpr(ctx, reg::a2, 0);
            call_indirect(rdram, ctx, node::routine::load(rdram, node));
        }
        const uint32_t child = node::first_child::load(rdram, node);
        if (child != 0 && depth < max_depth) {
            const uint32_t slot = ancestor_slot(kind);
            if (slot != 0) {
                sw(rdram, slot, node);
            }
            walk_ring(rdram, ctx, child, argument, nodes, depth + 1);
            if (slot != 0) {
                sw(rdram, slot, 0);
            }
        }
        node = node::next::load(rdram, node);
    } while (node != first && nodes.next());
}

// The flag changes of an object node's set-up.
void set_up_object_flags(uint8_t* rdram, uint32_t node) {
    uint16_t flags = lhu(rdram, node + 2);
    flags = static_cast<uint16_t>(((flags | 0x1) & ~0x10) | 0x20);
    sh(rdram, node + 2, static_cast<uint16_t>(flags & ~0x4));
}

void unit_scale(uint8_t* rdram, velkor_context* ctx, uint32_t node) {
    set_gpr(ctx, reg::a0, node + 0x2C);
    set_gpr(ctx, reg::a1, one_bits);
    set_gpr(ctx, reg::a2, one_bits);
    set_gpr(ctx, reg::a3, one_bits);
    GVDA_CALL(func_80378840);
}

} // namespace

// Node of kind 259 (a2 word, a3 and stack word 0 halves, stack words 1-2 callback and
// its word); calls the callback once built.
GVDA_FUNC(func_8037B380) {
    const Args args = read_args(rdram, ctx, 3);
    const uint32_t node = new_node(rdram, ctx, args, 36, 259);
    if (node != 0) {
        sw(rdram, node + 0x1C, args.a2);
        sh(rdram, node + 0x20, static_cast<uint16_t>(args.a3));
        sh(rdram, node + 0x22, static_cast<uint16_t>(args.stack[0]));
        sw(rdram, node + 0x14, args.stack[1]);
        sw(rdram, node + 0x18, args.stack[2]);
        call_back_at_construction(rdram, ctx, node, args.pool);
    }
    set_gpr(ctx, reg::v0, node);
}

// Node of kind 22.
GVDA_FUNC(func_8037B7F8) { build_vector_node(rdram, ctx, 22); }

// Node of kind 28: byte parameter a2, words a3 and stack word 0.
GVDA_FUNC(func_8037B940) {
    const Args args = read_args(rdram, ctx, 1);
    const uint32_t node = new_node(rdram, ctx, args, 28, 28);
    if (node != 0) {
        set_flag_byte(rdram, node, args.a2);
        sw(rdram, node + 0x14, args.a3);
        sw(rdram, node + 0x18, args.stack[0]);
    }
    set_gpr(ctx, reg::v0, node);
}

// Node of kind 47: halfword a2.
GVDA_FUNC(func_8037BAD4) {
    const Args args = read_args(rdram, ctx, 0);
    const uint32_t node = new_node(rdram, ctx, args, 24, 47);
    if (node != 0) {
        sh(rdram, node + 0x14, static_cast<uint16_t>(args.a2));
    }
    set_gpr(ctx, reg::v0, node);
}

// Node of kind 26.
GVDA_FUNC(func_8037BBEC) { build_vector_node(rdram, ctx, 26); }

// Node of kind 40: halfword a2, bytes a3 and stack word 0.
GVDA_FUNC(func_8037BD24) {
    const Args args = read_args(rdram, ctx, 1);
    const uint32_t node = new_node(rdram, ctx, args, 24, 40);
    if (node != 0) {
        sh(rdram, node + 0x14, static_cast<uint16_t>(args.a2));
        sb(rdram, node + 0x16, static_cast<uint8_t>(args.a3));
        sb(rdram, node + 0x17, static_cast<uint8_t>(args.stack[0]));
    }
    set_gpr(ctx, reg::v0, node);
}

// Function node of kind 298: callback a2 and its word a3; calls the callback once built.
GVDA_FUNC(func_8037BE28) {
    const Args args = read_args(rdram, ctx, 0);
    const uint32_t node = new_node(rdram, ctx, args, 28, 298);
    if (node != 0) {
        sw(rdram, node + 0x14, args.a2);
        sw(rdram, node + 0x18, args.a3);
        call_back_at_construction(rdram, ctx, node, args.pool);
    }
    set_gpr(ctx, reg::v0, node);
}

// Takes node a0 out of its parent's child ring; v0 = the parent.
GVDA_FUNC(func_8037C0BC) {
    const uint32_t node = gpr(ctx, reg::a0);
    const uint32_t parent = node::parent::load(rdram, node);
    const uint32_t prev = node::previous::load(rdram, node), next = node::next::load(rdram, node);
    node::next::store(rdram, prev, next);
    node::previous::store(rdram, next, prev);
    if (node::first_child::load(rdram, parent) == node) {
        node::first_child::store(rdram, parent, next == node ? 0 : next);
    }
    set_gpr(ctx, reg::v0, parent);
}

// Walks the sibling ring from a0 and every child ring below it, calling the callbacks of
// function nodes with a1.
GVDA_FUNC(func_8037C1E4) {
    BoundedWalk nodes(max_nodes, "display tree");
    walk_ring(rdram, ctx, gpr(ctx, reg::a0), gpr(ctx, reg::a1), nodes, 0);
}

// Sets up object node a0: word a1, translation a2, rotation a3.
GVDA_FUNC(func_8037C448) {
    const uint32_t node = gpr(ctx, reg::a0), word = gpr(ctx, reg::a1);
    const uint32_t translation = gpr(ctx, reg::a2), rotation = gpr(ctx, reg::a3);
    unit_scale(rdram, ctx, node);
    set_gpr(ctx, reg::a0, node + 0x20);
    set_gpr(ctx, reg::a1, translation);
    GVDA_CALL(func_80378800);
    copy_short_vector(rdram, ctx, node + 0x1A, rotation);
    sw(rdram, node + 0x14, word);
    sw(rdram, node + 0x4C, 0);
    sw(rdram, node + 0x50, 0);
    sw(rdram, node + 0x3C, 0);
    set_up_object_flags(rdram, node);
}

// Sets up object node a0 from placement record a1.
GVDA_FUNC(func_8037C51C) {
    const uint32_t node = gpr(ctx, reg::a0), placement = gpr(ctx, reg::a1);
    unit_scale(rdram, ctx, node);
    copy_short_vector(rdram, ctx, node + 0x1A, placement + 6);
    for (uint32_t k = 0; k < 3; ++k) {
        swc1(rdram, node + 0x20 + 4 * k, static_cast<float>(lh(rdram, placement + 2 * k)));
    }
    sb(rdram, node + 0x18, lbu(rdram, placement + 0x0C));
    sb(rdram, node + 0x19, lbu(rdram, placement + 0x0D));
    sw(rdram, node + 0x14, lw(rdram, placement + 0x18));
    sw(rdram, node + 0x4C, placement);
    sw(rdram, node + 0x50, 0);
    sw(rdram, node + 0x3C, 0);
    set_up_object_flags(rdram, node);
}

// v0 = the value index of frame a0 from the (count, start) pair at cursor *a1, which
// moves on to the next pair.
GVDA_FUNC(func_8037C7D8) {
    const int32_t frame = static_cast<int16_t>(gpr(ctx, reg::a0));
    const uint32_t cursor = gpr(ctx, reg::a1);
    const uint32_t pair = lw(rdram, cursor);
    const int32_t count = lhu(rdram, pair), start = lhu(rdram, pair + 2);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(frame < count ? start + frame : start + count - 1));
    sw(rdram, cursor, pair + 4);
}

// a1 = the animated vector of object node a0 at its current frame.
GVDA_FUNC(func_8037C9E8) {
    const uint32_t node = gpr(ctx, reg::a0), out = gpr(ctx, reg::a1);
    const uint32_t animation = lw(rdram, node + 0x3C);
    if (animation == 0) {
        set_gpr(ctx, reg::a0, out);
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, 0);
        set_gpr(ctx, reg::a3, 0);
        GVDA_CALL(func_80378840);
        return;
    }
    StackFrame frame(ctx, 0x28);
    const uint32_t cursor = frame.slot(0x18);
    set_gpr(ctx, reg::a0, lw(rdram, animation + 0x10));
    GVDA_CALL(func_80277F50);
    sw(rdram, cursor, gpr(ctx, reg::v0));
    set_gpr(ctx, reg::a0, lw(rdram, animation + 0x0C));
    GVDA_CALL(func_80277F50);
    const uint32_t values = gpr(ctx, reg::v0);
    int16_t current = lh(rdram, node + 0x40);
    if (current < 0) {
        current = 0;
    }
    for (uint32_t k = 0; k < 3; ++k) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(current));
        set_gpr(ctx, reg::a1, cursor);
        GVDA_CALL(func_8037C7D8);
        swc1(rdram, out + 4 * k, static_cast<float>(lh(rdram, values + 2 * gpr(ctx, reg::v0))));
    }
}

// v0 = the root of node a0's tree when it is of kind 1, else 0.
GVDA_FUNC(func_8037CB10) {
    uint32_t node = gpr(ctx, reg::a0);
    BoundedWalk walk(max_nodes, "display-node parents");
    while (node::parent::load(rdram, node) != 0 && walk.next()) {
        node = node::parent::load(rdram, node);
    }
    set_gpr(ctx, reg::v0, node::kind::load(rdram, node) == 1 ? node : 0);
}
