// Command script interpreter: state and control commands.
#include "18_220.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7::script;

namespace {

// func_8027868C(s16 +2, word +4, word +8, 0): the ROM range into low pool memory, as the segment.
void load_segment(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(s16_at(rdram, 2))));
    set_gpr(ctx, reg::a1, word_at(rdram, 4));
    set_gpr(ctx, reg::a2, word_at(rdram, 8));
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8027868C);
}

// The two waits: counter at `counter`, run flag `waiting` while the count runs.
void wait(uint8_t* rdram, uint32_t counter, int16_t waiting) {
    sh(rdram, global::run_flag, static_cast<uint16_t>(waiting));
    const uint16_t count = lhu(rdram, counter);
    if (count == 0) {
        sh(rdram, counter, u16_at(rdram, 2));
        return;
    }
    const uint16_t left = static_cast<uint16_t>(count - 1);
    if (left != 0) {
        sh(rdram, counter, left);
        return;
    }
    sh(rdram, counter, 0);
    advance(rdram);
    sh(rdram, global::run_flag, 1);
}

// Calls the function at word +4 with (s16 +2, V); V = its result.
void callback(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(s16_at(rdram, 2))));
    set_gpr(ctx, reg::a1, lw(rdram, global::value_register));
    call_indirect(rdram, ctx, word_at(rdram, 4));
    sw(rdram, global::value_register, gpr(ctx, reg::v0));
}

} // namespace

// Frame call: marks the pool, loads the ROM range into the segment, enters a frame, jumps.
GVDA_FUNC(func_8037E2C4) {
    GVDA_CALL(func_802783E8);
    load_segment(rdram, ctx);
    push(rdram, next_command(rdram));
    push(rdram, lw(rdram, frame_pointer));
    sw(rdram, frame_pointer, lw(rdram, stack_pointer));
    set_command(rdram, segmented(rdram, ctx, word_at(rdram, 12)));
}

// Frame jump: releases and re-marks the pool, reloads the segment, empties the frame, jumps.
GVDA_FUNC(func_8037E388) {
    const uint32_t target = word_at(rdram, 12);
    GVDA_CALL(func_80278498);
    GVDA_CALL(func_802783E8);
    load_segment(rdram, ctx);
    sw(rdram, stack_pointer, lw(rdram, frame_pointer));
    set_command(rdram, segmented(rdram, ctx, target));
}

// Frame return: releases the pool, leaves the frame and returns after the frame call.
GVDA_FUNC(func_8037E404) {
    GVDA_CALL(func_80278498);
    sw(rdram, stack_pointer, lw(rdram, frame_pointer));
    sw(rdram, frame_pointer, pop(rdram));
    set_command(rdram, pop(rdram));
}

// Wait for the s16 +2 runs (counter A, run flag 0 while waiting).
GVDA_FUNC(func_8037E47C) { wait(rdram, wait_counter_a, 0); }

// Wait for the s16 +2 runs (counter B, run flag -1 while waiting).
GVDA_FUNC(func_8037E4FC) { wait(rdram, wait_counter_b, -1); }

// Jump to the segmented word +4.
GVDA_FUNC(func_8037E580) { set_command(rdram, segmented(rdram, ctx, word_at(rdram, 4))); }

// Call: pushes the next command, jumps to the segmented word +4.
GVDA_FUNC(func_8037E5B8) {
    push(rdram, next_command(rdram));
    set_command(rdram, segmented(rdram, ctx, word_at(rdram, 4)));
}

// Return: pops the command pointer.
GVDA_FUNC(func_8037E620) { set_command(rdram, pop(rdram)); }

// Counted loop start: pushes the loop start and the count, advances.
GVDA_FUNC(func_8037E650) {
    push(rdram, next_command(rdram));
    push(rdram, static_cast<uint32_t>(static_cast<int32_t>(s16_at(rdram, 2))));
    advance(rdram);
}

// Counted loop end: repeats the body until the count runs out; a count of 0 never ends.
GVDA_FUNC(func_8037E6D4) {
    const uint32_t sp = lw(rdram, stack_pointer);
    const uint32_t count = lw(rdram, sp - 4);
    if (count == 1) {
        advance(rdram);
        sw(rdram, stack_pointer, sp - 8);
        return;
    }
    if (count != 0) {
        sw(rdram, sp - 4, count - 1);
    }
    set_command(rdram, lw(rdram, sp - 8));
}

// Open loop start: pushes the loop start and 0, advances.
GVDA_FUNC(func_8037E780) {
    push(rdram, next_command(rdram));
    push(rdram, 0);
    advance(rdram);
}

// Conditional loop end: leaves the loop when the condition holds, else repeats it.
GVDA_FUNC(func_8037E7F8) {
    if (condition(rdram, ctx)) {
        advance(rdram);
        sw(rdram, stack_pointer, lw(rdram, stack_pointer) - 8);
    } else {
        set_command(rdram, lw(rdram, lw(rdram, stack_pointer) - 8));
    }
}

// Conditional jump to the segmented word +8.
GVDA_FUNC(func_8037E878) {
    if (condition(rdram, ctx)) {
        set_command(rdram, segmented(rdram, ctx, word_at(rdram, 8)));
    } else {
        advance(rdram);
    }
}

// Conditional call of the segmented word +8.
GVDA_FUNC(func_8037E8E8) {
    if (condition(rdram, ctx)) {
        push(rdram, next_command(rdram));
        set_command(rdram, segmented(rdram, ctx, word_at(rdram, 8)));
    } else {
        advance(rdram);
    }
}

// Conditional skip: when the condition fails, skips the run of opcodes 15 and 16 and one command more.
GVDA_FUNC(func_8037E988) {
    if (!condition(rdram, ctx)) {
        advance(rdram);
        advance_over(rdram, 15, 16);
    }
    advance(rdram);
}

// Skip: the run of opcode-16 commands after this one and the command after that run.
GVDA_FUNC(func_8037EA18) {
    advance(rdram);
    advance_over(rdram, 16, 16);
    advance(rdram);
}

// No operation.
GVDA_FUNC(func_8037EA70) { advance(rdram); }

// Callback: V = the function at word +4 called with (s16 +2, V).
GVDA_FUNC(func_8037EA98) {
    callback(rdram, ctx);
    advance(rdram);
}

// Callback until true: retries in the next run while the function returns 0.
GVDA_FUNC(func_8037EB04) {
    callback(rdram, ctx);
    if (lw(rdram, global::value_register) != 0) {
        sh(rdram, global::run_flag, 1);
        advance(rdram);
    } else {
        sh(rdram, global::run_flag, 0);
    }
}

// Set value: V = the s16 +2.
GVDA_FUNC(func_8037EB98) {
    sw(rdram, global::value_register, static_cast<uint32_t>(static_cast<int32_t>(s16_at(rdram, 2))));
    advance(rdram);
}
