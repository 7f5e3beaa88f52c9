// Node-layout script commands that create scene nodes.
#include "17_111.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// The s16 triple of the engine data that stands in for an absent operand triple.
constexpr uint32_t default_triple = global::rom_vector;

// Builds a node with pool and a1 = 0, the stack arguments already in the frame, and attaches
// it; v0 = the node.
uint32_t build(uint8_t* rdram, velkor_context* ctx, fn::Id constructor, uint32_t a2, uint32_t a3) {
    set_gpr(ctx, reg::a0, lw(rdram, layout::pool));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, a2);
    set_gpr(ctx, reg::a3, a3);
    callee_slots[constructor](rdram, ctx);
    const uint32_t n = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, n);
    GVDA_CALL(func_8037CC74);
    return n;
}

// Reads a triple of the script into a frame vector with one of the readers; v0 = the cursor.
uint32_t read(uint8_t* rdram, velkor_context* ctx, fn::Id reader, uint32_t dest, uint32_t cursor) {
    set_gpr(ctx, reg::a0, dest);
    set_gpr(ctx, reg::a1, cursor);
    callee_slots[reader](rdram, ctx);
    return gpr(ctx, reg::v0);
}

void copy_s16(uint8_t* rdram, velkor_context* ctx, uint32_t dest, uint32_t src) {
    set_gpr(ctx, reg::a0, dest);
    set_gpr(ctx, reg::a1, src);
    GVDA_CALL(func_8037893C);
}

// Params byte: bit 7 says a word follows at `cursor`, bits 0-3 then give the small value.
struct Optional {
    uint32_t small = 0;
    uint32_t word = 0;
    bool present = false;
};
Optional optional_word(uint8_t* rdram, uint32_t params, uint32_t cursor) {
    Optional o;
    if (params & 0x80) {
        o.present = true;
        o.word = lw(rdram, cursor);
        o.small = params & 0x0F;
    }
    return o;
}

// The commands of one triple from +2 (read by `reader`), an optional word and a constructor.
void triple_command(uint8_t* rdram, velkor_context* ctx, fn::Id reader, fn::Id constructor) {
    StackFrame frame(ctx, 0x30);
    const uint32_t command = layout::pointer(rdram);
    const uint32_t params = lbu(rdram, command + 1);
    const uint32_t triple = frame.slot(0x28);
    uint32_t cursor = read(rdram, ctx, reader, triple, command + 2);
    const Optional o = optional_word(rdram, params, cursor);
    if (o.present) {
        cursor += 4;
    }
    sw(rdram, frame.outgoing_arg(0), triple);
    build(rdram, ctx, constructor, o.small, o.word);
    sw(rdram, layout::script, cursor);
}

} // namespace

// Type 1: the node and its node-slot array of n + 2 zeroed words.
GVDA_FUNC(func_8037D1D0) {
    StackFrame frame(ctx, 0x38);
    const uint32_t command = layout::pointer(rdram);
    sh(rdram, layout::slot_count, static_cast<uint16_t>(lh(rdram, command + 2) + 2));
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, command + 6))));
    sw(rdram, frame.outgoing_arg(1), static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, command + 8))));
    sw(rdram, frame.outgoing_arg(2), static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, command + 10))));
    set_gpr(ctx, reg::a0, lw(rdram, layout::pool));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, command + 4))));
    GVDA_CALL(func_8037B24C);
    const uint32_t n = gpr(ctx, reg::v0);
    const uint32_t count = lhu(rdram, layout::slot_count);
    set_gpr(ctx, reg::a0, lw(rdram, layout::pool));
    set_gpr(ctx, reg::a1, count * 4);
    GVDA_CALL(func_80278AB8);
    const uint32_t array = gpr(ctx, reg::v0);
    sw(rdram, layout::slots, array);
    // A pool without room for the node or its array: nothing is written through a null pointer.
    if (n != 0) {
        sw(rdram, n + 0x20, array);
        sh(rdram, n + 0x1E, static_cast<uint16_t>(count));
    }
    if (array != 0) {
        for (uint32_t i = 0; i < count; ++i) {
            sw(rdram, array + 4 * i, 0);
        }
    }
    set_gpr(ctx, reg::a0, n);
    GVDA_CALL(func_8037CC74);
    layout::advance(rdram, 12);
}

// Type 2 with the halfword at +2 divided by 100.
GVDA_FUNC(func_8037D328) {
    const float v = static_cast<float>(lh(rdram, layout::pointer(rdram) + 2)) / 100.0f;
    build(rdram, ctx, fn::func_8037B30C, f32_to_bits(v), 0);
    layout::advance(rdram, 4);
}

// Type 10.
GVDA_FUNC(func_8037D48C) {
    build(rdram, ctx, fn::func_8037B448, 0, 0);
    layout::advance(rdram, 4);
}

// Type 276 with its callback; the node also goes to the first word of the node-slot array.
GVDA_FUNC(func_8037D640) {
    StackFrame frame(ctx, 0x40);
    const uint32_t command = layout::pointer(rdram);
    const uint32_t p = frame.slot(0x34);
    const uint32_t q = frame.slot(0x28);
    read(rdram, ctx, fn::func_8037CB60, p, command + 4);
    read(rdram, ctx, fn::func_8037CB60, q, command + 10);
    sw(rdram, frame.outgoing_arg(0), lw(rdram, command + 16));
    sw(rdram, frame.outgoing_arg(1), static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, command + 2))));
    const uint32_t n = build(rdram, ctx, fn::func_8037B670, p, q);
    sw(rdram, lw(rdram, layout::slots), n);
    layout::advance(rdram, 20);
}

// Type 21: a translation and an angle triple in one of four operand forms.
GVDA_FUNC(func_8037D6F0) {
    StackFrame frame(ctx, 0x50);
    sw(rdram, frame.slot(0x20), gpr(ctx, reg::s0));
    const uint32_t command = layout::pointer(rdram);
    const uint32_t params = lbu(rdram, command + 1);
    const uint32_t a = frame.slot(0x44);
    const uint32_t b = frame.slot(0x3C);
    uint32_t cursor = command;
    switch ((params >> 4) & 7) {
    case 0:
        read(rdram, ctx, fn::func_8037CBC0, a, command + 4);
        cursor = read(rdram, ctx, fn::func_8037CBFC, b, command + 10);
        break;
    case 1:
        cursor = read(rdram, ctx, fn::func_8037CBC0, a, command + 2);
        copy_s16(rdram, ctx, b, default_triple);
        break;
    case 2:
        cursor = read(rdram, ctx, fn::func_8037CBFC, b, command + 2);
        copy_s16(rdram, ctx, a, default_triple);
        break;
    case 3:
        copy_s16(rdram, ctx, a, default_triple);
        set_gpr(ctx, reg::a0, b);
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, div32(lh(rdram, command + 2) * 32768, 180).lo);
        set_gpr(ctx, reg::a3, 0);
        GVDA_CALL(func_8037897C);
        cursor = command + 4;
        break;
    default: // forms 4-7 leave both triples as the frame held them
        break;
    }
    const Optional o = optional_word(rdram, params, cursor);
    if (o.present) {
        cursor += 4;
    }
    sw(rdram, frame.outgoing_arg(0), a);
    sw(rdram, frame.outgoing_arg(1), b);
    build(rdram, ctx, fn::func_8037B744, o.small, o.word);
    sw(rdram, layout::script, cursor);
    set_gpr(ctx, reg::s0, lw(rdram, frame.slot(0x20)));
}

// Type 22 with a copied triple.
GVDA_FUNC(func_8037D8D4) { triple_command(rdram, ctx, fn::func_8037CBC0, fn::func_8037B7F8); }

// Type 23 with an angle triple in degrees.
GVDA_FUNC(func_8037D998) { triple_command(rdram, ctx, fn::func_8037CBFC, fn::func_8037B89C); }

// Type 28 with the word at +4 as a 16.16 unsigned value.
GVDA_FUNC(func_8037DA5C) {
    StackFrame frame(ctx, 0x28);
    const uint32_t command = layout::pointer(rdram);
    const uint32_t params = lbu(rdram, command + 1);
    const Optional o = optional_word(rdram, params, command + 8);
    if (o.present) {
        layout::advance(rdram, 4);
    }
    const float s = static_cast<float>(lw(rdram, command + 4)) / 65536.0f;
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(s));
    build(rdram, ctx, fn::func_8037B940, o.small, o.word);
    layout::advance(rdram, 8);
}

// Type 26 with a copied triple.
GVDA_FUNC(func_8037DC10) { triple_command(rdram, ctx, fn::func_8037CBC0, fn::func_8037BBEC); }

// Type 40 from three halfwords.
GVDA_FUNC(func_8037DD4C) {
    StackFrame frame(ctx, 0x20);
    const uint32_t command = layout::pointer(rdram);
    sw(rdram, frame.outgoing_arg(0), lbu(rdram, command + 3));
    build(rdram, ctx, fn::func_8037BD24, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, command + 6))),
          lbu(rdram, command + 5));
    layout::advance(rdram, 8);
}

// Type 41 holding the data node.
GVDA_FUNC(func_8037DDDC) {
    build(rdram, ctx, fn::func_8037BDB4, global::object_parent_node, 0);
    layout::advance(rdram, 4);
}

// Type 302 with its callback.
GVDA_FUNC(func_8037DFD4) {
    StackFrame frame(ctx, 0x30);
    const uint32_t command = layout::pointer(rdram);
    const uint32_t p = frame.slot(0x28);
    read(rdram, ctx, fn::func_8037CBC0, p, command + 2);
    sw(rdram, frame.outgoing_arg(0), lw(rdram, command + 8));
    sw(rdram, frame.outgoing_arg(1), lbu(rdram, command + 1));
    build(rdram, ctx, fn::func_8037BF84, 0, p);
    layout::advance(rdram, 12);
}

// Type 47.
GVDA_FUNC(func_8037E058) {
    build(rdram, ctx, fn::func_8037BAD4, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, layout::pointer(rdram) + 2))), 0);
    layout::advance(rdram, 4);
}
