// The node-layout script interpreter's state, shared by its flow and node commands.
#pragma once

#include "gvda/game.h"
#include "gvda/records.h"

namespace gvda::layout {

// The handler table lies below the level script's (0x8038B8B8): from 0x8038BA10 on lie the object
// script's handlers (its table starts at 0x8038B9B0).
constexpr uint32_t handler_table = records::global::handler_table;  // u32 per opcode, 0x8038B810
constexpr uint32_t pool = records::global::bump_pool_nodes_are;   // u32
constexpr uint32_t root = records::global::root_node;             // u32
constexpr uint32_t slots = records::global::address_table_node_addresses; // u32: the node-slot array
constexpr uint32_t slot_count = 0x8038BCB2;                       // u16
constexpr uint32_t return_stack = 0x8038BCB8;                     // s32[16]
constexpr uint32_t node_stack = 0x8038BCF8;                       // u32[32]
constexpr uint32_t stack_depth = records::global::layout_stack_depth; // s16
constexpr uint32_t node_depth = records::global::layout_node_depth;   // s16
constexpr uint32_t frame_base = 0x8038BD7C;                       // s16
constexpr uint32_t script = records::global::script_pointer;      // u32

inline uint32_t node_at(uint8_t* rdram, int32_t depth) {
    return lw(rdram, node_stack + 4 * static_cast<uint32_t>(depth));
}
inline uint32_t current_node(uint8_t* rdram) { return node_at(rdram, lh(rdram, node_depth)); }
inline uint32_t pointer(uint8_t* rdram) { return lw(rdram, script); }
inline void advance(uint8_t* rdram, uint32_t bytes) { sw(rdram, script, pointer(rdram) + bytes); }

} // namespace gvda::layout
