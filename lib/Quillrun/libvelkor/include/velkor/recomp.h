#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Register numbers of the calling convention.
namespace velkor::reg {
constexpr int v0 = 2, v1 = 3, a0 = 4, a1 = 5, a2 = 6, a3 = 7, t9 = 25, sp = 29, ra = 31;
constexpr int f0 = 0, f12 = 12, f14 = 14;
} // namespace velkor::reg

// Game addresses are KSEG0 addresses held sign-extended; RDRAM keeps the console's
// big-endian words as native host words, so a byte at A lies at A ^ 3 and a halfword
// at A ^ 2.
namespace velkor {

/// Host address of the 4-aligned word (or of a natively read unit) at game address `vram`:
/// its low 32 bits, sign-extended, plus 0x80000000.
inline uint8_t* rdram_ptr(uint8_t* rdram, uint64_t vram) {
    // The same offset as one 32-bit add that wraps, which the compiler folds into the address:
    // half the instructions of extending first.
    return rdram + static_cast<uint32_t>(static_cast<uint32_t>(vram) + 0x80000000u);
}

inline uint8_t load_u8(uint8_t* rdram, uint64_t vram) { return *rdram_ptr(rdram, static_cast<uint32_t>(vram) ^ 3); }
inline void store_u8(uint8_t* rdram, uint64_t vram, uint8_t value) {
    *rdram_ptr(rdram, static_cast<uint32_t>(vram) ^ 3) = value;
}
inline uint16_t load_u16(uint8_t* rdram, uint64_t vram) {
    uint16_t value;
    std::memcpy(&value, rdram_ptr(rdram, static_cast<uint32_t>(vram) ^ 2), sizeof(value));
    return value;
}
inline void store_u16(uint8_t* rdram, uint64_t vram, uint16_t value) {
    std::memcpy(rdram_ptr(rdram, static_cast<uint32_t>(vram) ^ 2), &value, sizeof(value));
}
inline uint32_t load_u32(uint8_t* rdram, uint64_t vram) {
    uint32_t value;
    std::memcpy(&value, rdram_ptr(rdram, vram), sizeof(value));
    return value;
}
inline void store_u32(uint8_t* rdram, uint64_t vram, uint32_t value) {
    std::memcpy(rdram_ptr(rdram, vram), &value, sizeof(value));
}

/// Whether the `size` bytes from game address `vram` (its low 32 bits) lie in the committed
/// 512 MiB of RDRAM, [0x80000000, 0xA0000000).
inline bool in_rdram(uint64_t vram, uint64_t size) {
    const uint64_t low = static_cast<uint32_t>(vram);
    return low >= 0x80000000u && low <= 0xA0000000u && size <= 0xA0000000u - low;
}

/// A 32-bit result as a register holds it.
inline uint64_t sign_extend(uint32_t value) { return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(value))); }

/// The 32-bit stack argument `index` (0 = `sp` + 16).
inline uint32_t stack_arg(uint8_t* rdram, const velkor_context* ctx, int index) {
    return load_u32(rdram, static_cast<uint32_t>(ctx->gpr[reg::sp]) + 16 + 4 * index);
}

/// Float register `n` as a single: the low 4 bytes of an even slot; an odd register is
/// the word at `odd_fpr` + 8 * (n - 1) bytes, so it follows the FR mode.
inline float get_f32(const velkor_context* ctx, int n) {
    float value;
    if (n & 1) {
        std::memcpy(&value, ctx->odd_fpr + 2 * (n - 1), sizeof(value));
    } else {
        std::memcpy(&value, &ctx->fpr[n], sizeof(value));
    }
    return value;
}
inline void set_f32(velkor_context* ctx, int n, float value) {
    if (n & 1) {
        std::memcpy(ctx->odd_fpr + 2 * (n - 1), &value, sizeof(value));
    } else {
        std::memcpy(&ctx->fpr[n], &value, sizeof(value));
    }
}
inline void set_f64(velkor_context* ctx, int n, double value) { std::memcpy(&ctx->fpr[n], &value, sizeof(value)); }
inline double get_f64(const velkor_context* ctx, int n) {
    double value;
    std::memcpy(&value, &ctx->fpr[n], sizeof(value));
    return value;
}

/// Zero-fills `ctx` and points the odd float registers at FR = 0 (offset 260).
void init_context(velkor_context* ctx);

} // namespace velkor

// Handed to mod code under these names.
extern "C" {
/// The host function now loaded at `vram`; an unknown address ends the process.
velkor_func_t* get_function(int32_t vram);
/// Jump-table index past the table's end: prints and ends the process with status 1.
[[noreturn]] void switch_error(const char* func, uint32_t vram, uint32_t jtbl);
/// A MIPS break instruction: prints and ends the process with status 1.
[[noreturn]] void do_break(uint32_t vram);
/// The status register copy, sign-extended to 64 bits.
int64_t cop0_status_read(velkor_context* ctx);
/// Stores the status register; a change of FR (bit 26) moves the odd float registers.
void cop0_status_write(velkor_context* ctx, uint32_t value);
}
