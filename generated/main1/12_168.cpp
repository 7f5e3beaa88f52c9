// Display-script command handlers.
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr int16_t selector_kind = 41;

uint32_t script(uint8_t* rdram) { return lw(rdram, global::script_pointer); }
void advance(uint8_t* rdram, uint32_t bytes) { sw(rdram, global::script_pointer, script(rdram) + bytes); }
uint32_t s16_at(uint8_t* rdram, uint32_t at) { return static_cast<uint32_t>(lh(rdram, at)); }

// Builds a node: `constructor` with a0 the interpreter's bump pool, a1 0 (no memory of its
// own) and `args` from a2 on; then hands its result to the attach routine and moves past the
// command's `length` bytes.
void build_node(uint8_t* rdram, velkor_context* ctx, fn::Id constructor, std::initializer_list<uint32_t> args,
                uint32_t length) {
    set_gpr(ctx, reg::a0, lw(rdram, global::bump_pool_nodes_are));
    set_gpr(ctx, reg::a1, 0);
    int r = reg::a2;
    for (const uint32_t arg : args) {
        set_gpr(ctx, r++, arg);
    }
    callee_slots[constructor](rdram, ctx);
    set_gpr(ctx, reg::a0, gpr(ctx, reg::v0));
    GVDA_CALL(func_8037CC74);
    advance(rdram, length);
}

// As above, with the constructor's `stack` arguments at sp+16.. of the handler's `frame`.
void build_node(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, std::initializer_list<uint32_t> stack,
                fn::Id constructor, std::initializer_list<uint32_t> args, uint32_t length) {
    uint32_t i = 0;
    for (const uint32_t word : stack) {
        sw(rdram, frame.outgoing_arg(i++), word);
    }
    build_node(rdram, ctx, constructor, args, length);
}

} // namespace

// Ends a nesting level: the node depth that the open-level command raised (the halfword
// before it is the interpreter's return-stack depth).
GVDA_FUNC(func_8037D018) {
    sh(rdram, global::layout_node_depth, static_cast<uint16_t>(lh(rdram, global::layout_node_depth) - 1));
    advance(rdram, 4);
}

// Node of kind 259 with an optional callback word (the 12-byte form).
GVDA_FUNC(func_8037D3A4) {
    const uint32_t command = script(rdram);
    uint32_t callback = 0;
    if (lbu(rdram, command + 1) != 0) {
        callback = lw(rdram, command + 8);
        advance(rdram, 4);
    }
    StackFrame frame(ctx, 0x28);
    build_node(rdram, ctx, frame, {s16_at(rdram, command + 6), callback, 0}, fn::func_8037B380,
               {f32_to_bits(static_cast<float>(lh(rdram, command + 2))), s16_at(rdram, command + 4)}, 8);
}

// Node of kind 4.
GVDA_FUNC(func_8037D500) {
    build_node(rdram, ctx, fn::func_8037B4AC, {lbu(rdram, script(rdram) + 1)}, 4);
}

// Node of kind 11.
GVDA_FUNC(func_8037D55C) {
    const uint32_t command = script(rdram);
    build_node(rdram, ctx, fn::func_8037B530, {s16_at(rdram, command + 4), s16_at(rdram, command + 6)}, 8);
}

// Function node of kind 268.
GVDA_FUNC(func_8037D5D4) {
    const uint32_t command = script(rdram);
    StackFrame frame(ctx, 0x20);
    build_node(rdram, ctx, frame, {lw(rdram, command + 4), 0}, fn::func_8037B5B4, {s16_at(rdram, command + 2), 0}, 8);
}

// Skips an 8-byte command.
GVDA_FUNC(func_8037DB50) { advance(rdram, 8); }

// Node of kind 25 with a short vector copied to the frame.
GVDA_FUNC(func_8037DB74) {
    const uint32_t command = script(rdram);
    StackFrame frame(ctx, 0x28);
    const uint32_t vector = frame.slot(0x18);
    set_gpr(ctx, reg::a0, vector);
    set_gpr(ctx, reg::a1, command + 2);
    GVDA_CALL(func_8037CBC0);
    build_node(rdram, ctx, frame, {vector}, fn::func_8037BB48, {lbu(rdram, command + 1), lw(rdram, command + 8)}, 12);
}

// Node of kind 27.
GVDA_FUNC(func_8037DCD4) {
    const uint32_t command = script(rdram);
    build_node(rdram, ctx, fn::func_8037BC90, {lbu(rdram, command + 1), lw(rdram, command + 4)}, 8);
}

// Function node of kind 298.
GVDA_FUNC(func_8037DE34) {
    const uint32_t command = script(rdram);
    build_node(rdram, ctx, fn::func_8037BE28, {lw(rdram, command + 4), s16_at(rdram, command + 2)}, 8);
}

// Function node of kind 300.
GVDA_FUNC(func_8037DE94) {
    const uint32_t command = script(rdram);
    StackFrame frame(ctx, 0x20);
    build_node(rdram, ctx, frame, {0}, fn::func_8037BECC, {s16_at(rdram, command + 2), lw(rdram, command + 4)}, 8);
}

// Node of kind 41 sharing the word +0x14 of the kind-41 node that the table names.
GVDA_FUNC(func_8037DF1C) {
    const int16_t index = lh(rdram, script(rdram) + 2);
    uint32_t shared = 0;
    if (index >= 0) {
        const uint32_t entry = lw(rdram, lw(rdram, global::address_table_node_addresses) + 4 * index);
        shared = node::kind::load(rdram, entry) == selector_kind ? lw(rdram, entry + 0x14) : 0;
    }
    build_node(rdram, ctx, fn::func_8037BDB4, {shared}, 4);
}
