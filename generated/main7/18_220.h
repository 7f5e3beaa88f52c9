#pragma once
// What the command-script handlers share: the interpreter's state, operands of the current
// command, advancing, the script stack, segmented targets and conditions.
#include "gvda/game.h"
#include "gvda/records.h"
#include "gvda/walk.h"

namespace gvda::main7::script {

constexpr uint32_t scene_subpool = 0x8038B8A0;  // sub-pool record, 0 while none is open
constexpr uint32_t wait_counter_a = 0x8038B8A4; // u16
constexpr uint32_t wait_counter_b = 0x8038B8A8; // u16
constexpr uint32_t stack_pointer = 0x8038B8B0;  // next free slot of the script stack
constexpr uint32_t frame_pointer = 0x8038B8B4;  // stack pointer just after the last frame was entered

/// Commands that fit in RDRAM, one byte each at least: the bound of a walk over a run of commands.
constexpr uint32_t command_walk_bound = 0x800000;

inline uint32_t command(uint8_t* rdram) { return lw(rdram, records::global::command_pointer); }
inline void set_command(uint8_t* rdram, uint32_t at) { sw(rdram, records::global::command_pointer, at); }
inline uint8_t u8_at(uint8_t* rdram, uint32_t offset) { return lbu(rdram, command(rdram) + offset); }
inline int16_t s16_at(uint8_t* rdram, uint32_t offset) { return lh(rdram, command(rdram) + offset); }
inline uint16_t u16_at(uint8_t* rdram, uint32_t offset) { return lhu(rdram, command(rdram) + offset); }
inline uint32_t word_at(uint8_t* rdram, uint32_t offset) { return lw(rdram, command(rdram) + offset); }
/// The command after the current one.
inline uint32_t next_command(uint8_t* rdram) { return command(rdram) + u8_at(rdram, 1); }
inline void advance(uint8_t* rdram) { set_command(rdram, next_command(rdram)); }

inline void push(uint8_t* rdram, uint32_t value) {
    const uint32_t sp = lw(rdram, stack_pointer);
    sw(rdram, sp, value);
    sw(rdram, stack_pointer, sp + 4);
}
inline uint32_t pop(uint8_t* rdram) {
    const uint32_t sp = lw(rdram, stack_pointer) - 4;
    sw(rdram, stack_pointer, sp);
    return lw(rdram, sp);
}

/// The game address of a segmented address (func_80277F50).
inline uint32_t segmented(uint8_t* rdram, velkor_context* ctx, uint32_t address) {
    set_gpr(ctx, reg::a0, address);
    GVDA_CALL(func_80277F50);
    return gpr(ctx, reg::v0);
}

/// The condition of the current command: kind byte +2 and operand word +4 (func_8037E1A0).
inline bool condition(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, u8_at(rdram, 2));
    set_gpr(ctx, reg::a1, word_at(rdram, 4));
    GVDA_CALL(func_8037E1A0);
    return gpr(ctx, reg::v0) != 0;
}

/// Advances while the current command's opcode lies in [low, high]. A command of length 0
/// cannot be passed over: the walk stops at it.
inline void advance_over(uint8_t* rdram, uint8_t low, uint8_t high) {
    BoundedWalk walk(command_walk_bound, "command run");
    while (u8_at(rdram, 0) >= low && u8_at(rdram, 0) <= high && u8_at(rdram, 1) != 0 && walk.next()) {
        advance(rdram);
    }
}

} // namespace gvda::main7::script
