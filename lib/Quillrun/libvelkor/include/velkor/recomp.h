#pragma once
#include <cstddef>
#include <cstdint>

// The calling convention shared by recompiled game code, the host replacements of
// the console's OS routines and mod code. A binary interface: offsets are fixed.

struct velkor_context {
    uint64_t gpr[32]; // r0-r31; 32-bit values sign-extended
    uint64_t fpr[32]; // f0-f31; a single in the low 4 bytes of its slot
    uint64_t hi;
    uint64_t lo;
    uint32_t* odd_fpr; // base of the odd float registers
    uint32_t status;   // coprocessor-0 status
    uint8_t fr_bit;    // the status register's FR bit
};
static_assert(offsetof(velkor_context, gpr) == 0);
static_assert(offsetof(velkor_context, fpr) == 256);
static_assert(offsetof(velkor_context, hi) == 512);
static_assert(offsetof(velkor_context, lo) == 520);
static_assert(offsetof(velkor_context, odd_fpr) == 528);
static_assert(offsetof(velkor_context, status) == 536);
static_assert(offsetof(velkor_context, fr_bit) == 540);
static_assert(sizeof(velkor_context) == 544);

/// A recompiled function: works on RDRAM (host address of physical 0) and the
/// calling game thread's register context; results travel in the context.
using velkor_func_t = void(uint8_t* rdram, velkor_context* ctx);
