// Node-layout script interpreter: the run loop, attaching nodes, flow commands and triple readers.
#include "17_111.h"

using namespace gvda;
using namespace gvda::records;

namespace {

int32_t depth_of(uint8_t* rdram, uint32_t address) { return lh(rdram, address); }
void set_depth(uint8_t* rdram, uint32_t address, int32_t value) { sh(rdram, address, static_cast<uint16_t>(value)); }
uint32_t return_entry(int32_t index) { return layout::return_stack + 4 * static_cast<uint32_t>(index); }

// Pushes a word on the return stack.
void push(uint8_t* rdram, uint32_t value) {
    const int32_t depth = depth_of(rdram, layout::stack_depth);
    sw(rdram, return_entry(depth), value);
    set_depth(rdram, layout::stack_depth, depth + 1);
}
// Pops the word under the stack depth.
uint32_t pop(uint8_t* rdram) {
    const int32_t depth = depth_of(rdram, layout::stack_depth) - 1;
    set_depth(rdram, layout::stack_depth, depth);
    return lw(rdram, return_entry(depth));
}

// Sets the script pointer to the direct address of the segmented word at +4.
void jump_to_operand(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, lw(rdram, layout::pointer(rdram) + 4));
    GVDA_CALL(func_80277F50);
    sw(rdram, layout::script, gpr(ctx, reg::v0));
}

// The three readers: a0 = destination, a1 = cursor; v0 = a1 = cursor + 6.
template <typename Store>
void read_triple(uint8_t* rdram, velkor_context* ctx, Store store) {
    const uint32_t dest = gpr(ctx, reg::a0);
    const uint32_t cursor = gpr(ctx, reg::a1);
    for (uint32_t i = 0; i < 3; ++i) {
        store(dest, i, lh(rdram, cursor + 2 * i));
    }
    set_gpr(ctx, reg::a1, cursor + 6);
    set_gpr(ctx, reg::v0, cursor + 6);
}

} // namespace

// Three script halfwords as a float vector.
GVDA_FUNC(func_8037CB60) {
    read_triple(rdram, ctx, [&](uint32_t dest, uint32_t i, int16_t v) { swc1(rdram, dest + 4 * i, static_cast<float>(v)); });
}

// Three script halfwords as a halfword vector.
GVDA_FUNC(func_8037CBC0) {
    read_triple(rdram, ctx, [&](uint32_t dest, uint32_t i, int16_t v) { sh(rdram, dest + 2 * i, static_cast<uint16_t>(v)); });
}

// Three script halfwords in degrees as binary angles.
GVDA_FUNC(func_8037CBFC) {
    read_triple(rdram, ctx, [&](uint32_t dest, uint32_t i, int16_t v) {
        sh(rdram, dest + 2 * i, static_cast<uint16_t>(div32(v * 32768, 180).lo));
    });
}

// Records a new node at the node depth and links it under the node one level up.
GVDA_FUNC(func_8037CC74) {
    const uint32_t n = gpr(ctx, reg::a0);
    if (n == 0) {
        return;
    }
    const int32_t depth = depth_of(rdram, layout::node_depth);
    sw(rdram, layout::node_stack + 4 * static_cast<uint32_t>(depth), n);
    if (depth != 0) {
        const uint32_t parent = layout::node_at(rdram, depth - 1);
        if (node::kind::load(rdram, parent) == 41) {
            node::routine::store(rdram, parent, n);
        } else {
            set_gpr(ctx, reg::a0, parent);
            set_gpr(ctx, reg::a1, n);
            GVDA_CALL(func_8037C044);
        }
    } else if (lw(rdram, layout::root) == 0) {
        sw(rdram, layout::root, n);
    }
}

// Call: pushes the return point and the node depth with the frame base, then jumps.
GVDA_FUNC(func_8037CD60) {
    push(rdram, layout::pointer(rdram) + 8);
    push(rdram, (static_cast<uint32_t>(depth_of(rdram, layout::node_depth)) << 16) +
                    static_cast<uint32_t>(depth_of(rdram, layout::frame_base)));
    set_depth(rdram, layout::frame_base, depth_of(rdram, layout::stack_depth));
    jump_to_operand(rdram, ctx);
}

// Return: discards the called script's frame and restores the caller's state.
GVDA_FUNC(func_8037CE24) {
    set_depth(rdram, layout::stack_depth, depth_of(rdram, layout::frame_base));
    const uint32_t packed = pop(rdram);
    set_depth(rdram, layout::frame_base, static_cast<int16_t>(packed));
    set_depth(rdram, layout::node_depth, static_cast<int16_t>(packed >> 16));
    sw(rdram, layout::script, pop(rdram));
}

// Jump, pushing the return point when the byte at +1 is 1.
GVDA_FUNC(func_8037CEE8) {
    if (lbu(rdram, layout::pointer(rdram) + 1) == 1) {
        push(rdram, layout::pointer(rdram) + 8);
    }
    jump_to_operand(rdram, ctx);
}

// Return from a jump.
GVDA_FUNC(func_8037CF70) { sw(rdram, layout::script, pop(rdram)); }

// Opens a level under the current node.
GVDA_FUNC(func_8037CFC0) {
    const int32_t depth = depth_of(rdram, layout::node_depth);
    sw(rdram, layout::node_stack + 4 * static_cast<uint32_t>(depth + 1), layout::node_at(rdram, depth));
    set_depth(rdram, layout::node_depth, depth + 1);
    layout::advance(rdram, 4);
}

// Stores the current node in the node-slot array when the index is in range.
GVDA_FUNC(func_8037D050) {
    const uint32_t k = lhu(rdram, layout::pointer(rdram) + 2);
    if (k < lhu(rdram, layout::slot_count)) {
        sw(rdram, lw(rdram, layout::slots) + 4 * k, layout::current_node(rdram));
    }
    layout::advance(rdram, 4);
}

// Sets, ORs or clears bits of the current node's flags.
GVDA_FUNC(func_8037D0D0) {
    const uint32_t command = layout::pointer(rdram);
    const uint32_t n = layout::current_node(rdram);
    const uint16_t v = lhu(rdram, command + 2);
    switch (lbu(rdram, command + 1)) {
    case 0:
        node::flags::store(rdram, n, v);
        break;
    case 1:
        node::flags::store(rdram, n, static_cast<uint16_t>(node::flags::load(rdram, n) | v));
        break;
    case 2:
        node::flags::store(rdram, n, static_cast<uint16_t>(node::flags::load(rdram, n) & ~v));
        break;
    default:
        break;
    }
    layout::advance(rdram, 4);
}

// A 16-byte command without effect.
GVDA_FUNC(func_8037D4DC) { layout::advance(rdram, 16); }

// An 8-byte command without effect.
GVDA_FUNC(func_8037DEF8) { layout::advance(rdram, 8); }

// Runs a node-layout script with a pool; v0 = the root node.
GVDA_FUNC(func_8037E0B4) {
    const uint32_t pool = gpr(ctx, reg::a0);
    sw(rdram, layout::root, 0);
    sh(rdram, layout::slot_count, 0);
    sw(rdram, layout::node_stack, 0);
    set_depth(rdram, layout::node_depth, 0);
    set_depth(rdram, layout::stack_depth, 2);
    set_depth(rdram, layout::frame_base, 2);
    set_gpr(ctx, reg::a0, gpr(ctx, reg::a1));
    GVDA_CALL(func_80277F50);
    sw(rdram, layout::script, gpr(ctx, reg::v0));
    sw(rdram, layout::pool, pool);
    sw(rdram, return_entry(0), 0);
    sw(rdram, return_entry(1), 0);
    ScriptRun run("node script", layout::pointer(rdram)); // a node script never waits
    while (layout::pointer(rdram) != 0) {
        const uint32_t at = layout::pointer(rdram);
        const uint32_t opcode = lbu(rdram, at);
        run.dispatch(at, opcode);
        call_indirect(rdram, ctx, lw(rdram, layout::handler_table + 4 * opcode));
    }
    set_gpr(ctx, reg::v0, lw(rdram, layout::root));
}
