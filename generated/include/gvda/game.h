#pragma once
#include "gvda/functions.h"
#include "gvda/walk.h"
#include "velkor/fpu/fpu.h"
#include "velkor/recomp.h"

#include <cstdint>
#include <cstring>

// The form of every recompiled game function: register and memory access, calls,
// stack frames, integer division, float conversions and jump tables.
//
// A game function is defined with GVDA_FUNC(func_XXXXXXXX) { ... } in one of the game
// code folders; the build gives every function of the manifest that no source defines
// a stub that ends the program with "not implemented: <name>".

/// Defines a game function: a C-linkage `velkor_func_t` that is never inlined, cloned
/// or folded with another, so a mod may overwrite the start of its host code.
#ifdef GVDA_CALL_PROBE
// The probe build: the function marks itself, then runs its body (gvda/call_probe.h).
#include "gvda/call_probe.h"
#define GVDA_FUNC(name)                                                                                          \
    static void name##_probed(uint8_t* rdram, velkor_context* ctx);                                               \
    extern "C" [[gnu::noipa, gnu::aligned(16)]] void name(uint8_t* rdram, velkor_context* ctx) {                  \
        ::gvda::call_probe::called(::gvda::fn::name);                                                             \
        name##_probed(rdram, ctx);                                                                                \
    }                                                                                                            \
    static void name##_probed([[maybe_unused]] uint8_t* rdram, [[maybe_unused]] velkor_context* ctx)
#else
#define GVDA_FUNC(name)                                                                                          \
    extern "C" [[gnu::noipa, gnu::aligned(16)]] void name([[maybe_unused]] uint8_t* rdram,                      \
                                                           [[maybe_unused]] velkor_context* ctx)
#endif

/// A direct call of a game function or OS replacement, through its callee slot so that
/// tests can put a fake in its place.
#define GVDA_CALL(name) ::gvda::callee_slots[::gvda::fn::name](rdram, ctx)

namespace gvda {

/// The host function each direct call reaches; starts as the function itself.
extern velkor_func_t* callee_slots[fn::count];

/// Ends the program with "not implemented: <name>" and exit status 1.
[[noreturn]] void not_implemented(const char* name);

/// Ends the program on game data that cannot be carried out: the message (printf form, one
/// line) goes to standard error, then the fatal exit with status 1.
[[noreturn, gnu::format(printf, 1, 2)]] void bad_game_data(const char* format, ...);

/// What the stub of a function that no source defines runs: the hook when one is set (a
/// probe that goes on past unwritten functions, and reports them), else `not_implemented`.
using unwritten_hook_t = void (*)(uint8_t* rdram, velkor_context* ctx, const char* name);
void set_unwritten_hook(unwritten_hook_t hook);
void unwritten_function(uint8_t* rdram, velkor_context* ctx, const char* name);

// ---------------------------------------------------------------------------
// Registers

namespace reg {
using namespace velkor::reg;
constexpr int zero = 0, at = 1;
constexpr int t0 = 8, t1 = 9, t2 = 10, t3 = 11, t4 = 12, t5 = 13, t6 = 14, t7 = 15;
constexpr int s0 = 16, s1 = 17, s2 = 18, s3 = 19, s4 = 20, s5 = 21, s6 = 22, s7 = 23;
constexpr int t8 = 24, k0 = 26, k1 = 27, gp = 28, fp = 30;
constexpr int f2 = 2, f4 = 4, f6 = 6, f8 = 8, f10 = 10, f16 = 16, f18 = 18;
constexpr int f20 = 20, f22 = 22, f24 = 24, f26 = 26, f28 = 28, f30 = 30;
} // namespace reg

/// The low 32 bits of general register `n`.
inline uint32_t gpr(const velkor_context* ctx, int n) { return static_cast<uint32_t>(ctx->gpr[n]); }
inline int32_t gpr_s(const velkor_context* ctx, int n) { return static_cast<int32_t>(ctx->gpr[n]); }
/// Writes a 32-bit result, sign-extended; r0 stays zero.
inline void set_gpr(velkor_context* ctx, int n, uint32_t value) {
    if (n != 0) {
        ctx->gpr[n] = velkor::sign_extend(value);
    }
}
inline void set_gpr64(velkor_context* ctx, int n, uint64_t value) {
    if (n != 0) {
        ctx->gpr[n] = value;
    }
}

using velkor::get_f32;
using velkor::get_f64;
using velkor::set_f32;
using velkor::set_f64;

/// The 32-bit pattern of float register `n` (even: low word of its slot; odd: through
/// the odd-float pointer).
inline uint32_t get_fpr_bits(const velkor_context* ctx, int n) {
    uint32_t bits;
    const float value = velkor::get_f32(ctx, n);
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
inline void set_fpr_bits(velkor_context* ctx, int n, uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    velkor::set_f32(ctx, n, value);
}

inline float bits_to_f32(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
inline uint32_t f32_to_bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// ---------------------------------------------------------------------------
// Game memory: KSEG0 addresses from 0x80000000, up to the mod heap above 0x81000000.
// Words are host words; a byte at A lies at A ^ 3 and a halfword at A ^ 2; a doubleword
// is two words, the upper at the lower address.

/// Checked mode: with a non-zero limit every access must lie below `limit` bytes of
/// RDRAM and be aligned to its width (an address error on the console), or the program
/// ends naming the game address.
void set_checked_rdram_size(uint64_t limit);
[[noreturn]] void outside_rdram(uint32_t vram);
[[noreturn]] void misaligned_access(uint32_t vram, uint32_t width);

namespace detail {
extern uint64_t checked_rdram_size;

inline void check(uint32_t vram, uint32_t width) {
    if (checked_rdram_size != 0) {
        const uint64_t offset = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(vram)) + 0x80000000LL);
        if (offset + width > checked_rdram_size) {
            outside_rdram(vram);
        }
        if ((vram & (width - 1)) != 0) {
            misaligned_access(vram, width);
        }
    }
}
} // namespace detail

inline uint8_t lbu(uint8_t* rdram, uint32_t vram) {
    detail::check(vram, 1);
    return velkor::load_u8(rdram, vram);
}
inline int8_t lb(uint8_t* rdram, uint32_t vram) { return static_cast<int8_t>(lbu(rdram, vram)); }
inline uint16_t lhu(uint8_t* rdram, uint32_t vram) {
    detail::check(vram, 2);
    return velkor::load_u16(rdram, vram);
}
inline int16_t lh(uint8_t* rdram, uint32_t vram) { return static_cast<int16_t>(lhu(rdram, vram)); }
inline uint32_t lw(uint8_t* rdram, uint32_t vram) {
    detail::check(vram, 4);
    return velkor::load_u32(rdram, vram);
}
inline int32_t lw_s(uint8_t* rdram, uint32_t vram) { return static_cast<int32_t>(lw(rdram, vram)); }
inline uint64_t ld(uint8_t* rdram, uint32_t vram) {
    detail::check(vram, 8);
    return (static_cast<uint64_t>(lw(rdram, vram)) << 32) | lw(rdram, vram + 4);
}

inline void sb(uint8_t* rdram, uint32_t vram, uint8_t value) {
    detail::check(vram, 1);
    velkor::store_u8(rdram, vram, value);
}
inline void sh(uint8_t* rdram, uint32_t vram, uint16_t value) {
    detail::check(vram, 2);
    velkor::store_u16(rdram, vram, value);
}
inline void sw(uint8_t* rdram, uint32_t vram, uint32_t value) {
    detail::check(vram, 4);
    velkor::store_u32(rdram, vram, value);
}
inline void sd(uint8_t* rdram, uint32_t vram, uint64_t value) {
    detail::check(vram, 8);
    sw(rdram, vram, static_cast<uint32_t>(value >> 32));
    sw(rdram, vram + 4, static_cast<uint32_t>(value));
}

inline float lwc1(uint8_t* rdram, uint32_t vram) { return bits_to_f32(lw(rdram, vram)); }
inline void swc1(uint8_t* rdram, uint32_t vram, float value) { sw(rdram, vram, f32_to_bits(value)); }
inline double ldc1(uint8_t* rdram, uint32_t vram) {
    const uint64_t bits = ld(rdram, vram);
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
inline void sdc1(uint8_t* rdram, uint32_t vram, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    sd(rdram, vram, bits);
}

// Unaligned words (big-endian on the console): lwl/swl handle the bytes from A to the
// end of its word, lwr/swr those from the word's start to A. `rt` is the register's
// previous low word, whose other bytes the loads keep.
inline uint32_t lwl(uint8_t* rdram, uint32_t vram, uint32_t rt) {
    const uint32_t shift = 8 * (vram & 3);
    const uint32_t word = lw(rdram, vram & ~3u);
    return (word << shift) | (rt & ((1u << shift) - 1));
}
inline uint32_t lwr(uint8_t* rdram, uint32_t vram, uint32_t rt) {
    const uint32_t shift = 8 * (3 - (vram & 3));
    const uint32_t word = lw(rdram, vram & ~3u);
    const uint32_t kept = shift == 0 ? 0 : rt & ~(0xFFFFFFFFu >> shift);
    return (word >> shift) | kept;
}
inline void swl(uint8_t* rdram, uint32_t vram, uint32_t rt) {
    const uint32_t shift = 8 * (vram & 3);
    const uint32_t word = lw(rdram, vram & ~3u);
    const uint32_t mask = 0xFFFFFFFFu >> shift;
    sw(rdram, vram & ~3u, (word & ~mask) | (rt >> shift));
}
inline void swr(uint8_t* rdram, uint32_t vram, uint32_t rt) {
    const uint32_t shift = 8 * (3 - (vram & 3));
    const uint32_t word = lw(rdram, vram & ~3u);
    const uint32_t mask = 0xFFFFFFFFu << shift;
    sw(rdram, vram & ~3u, (word & ~mask) | (rt << shift));
}

// ---------------------------------------------------------------------------
// Calls and stack frames

/// An indirect call: the host function now loaded at `vram` (an unknown address ends
/// the program in `get_function`).
inline void call_indirect(uint8_t* rdram, velkor_context* ctx, uint32_t vram) {
    get_function(static_cast<int32_t>(vram))(rdram, ctx);
}

/// The 32-bit stack argument `index` as the callee sees it (0 = sp + 16).
using velkor::stack_arg;

/// Lowers sp by a function's frame size for its lifetime; gives the game addresses of
/// frame slots for locals passed by address.
class StackFrame {
public:
    StackFrame(velkor_context* ctx, uint32_t size) : ctx_(ctx), size_(size) {
        set_gpr(ctx_, reg::sp, gpr(ctx_, reg::sp) - size_);
    }
    ~StackFrame() { set_gpr(ctx_, reg::sp, gpr(ctx_, reg::sp) + size_); }
    StackFrame(const StackFrame&) = delete;
    StackFrame& operator=(const StackFrame&) = delete;

    /// Game address of sp + `offset` in this frame.
    uint32_t slot(uint32_t offset) const { return gpr(ctx_, reg::sp) + offset; }
    /// Game address of this frame's outgoing stack argument `index` (sp + 16 + 4 * index).
    uint32_t outgoing_arg(uint32_t index) const { return slot(16 + 4 * index); }
    uint32_t size() const { return size_; }

private:
    velkor_context* ctx_;
    uint32_t size_;
};

// ---------------------------------------------------------------------------
// Integer multiplication and division (hi and lo stay inside a function)

struct HiLo {
    uint32_t hi;
    uint32_t lo;
};

inline HiLo mult32(int32_t a, int32_t b) {
    const uint64_t p = static_cast<uint64_t>(static_cast<int64_t>(a) * static_cast<int64_t>(b));
    return {static_cast<uint32_t>(p >> 32), static_cast<uint32_t>(p)};
}
inline HiLo multu32(uint32_t a, uint32_t b) {
    const uint64_t p = static_cast<uint64_t>(a) * b;
    return {static_cast<uint32_t>(p >> 32), static_cast<uint32_t>(p)};
}

/// Signed division with the console's results: by 0 the quotient is -1 (dividend >= 0)
/// or 1 and the remainder the dividend; INT_MIN / -1 gives INT_MIN and 0. hi = remainder.
inline HiLo div32(int32_t n, int32_t d) {
    if (d == 0) {
        return {static_cast<uint32_t>(n), n >= 0 ? 0xFFFFFFFFu : 1u};
    }
    if (n == INT32_MIN && d == -1) {
        return {0, static_cast<uint32_t>(INT32_MIN)};
    }
    return {static_cast<uint32_t>(n % d), static_cast<uint32_t>(n / d)};
}
/// Unsigned division; by 0 the quotient is all ones and the remainder the dividend.
inline HiLo divu32(uint32_t n, uint32_t d) {
    if (d == 0) {
        return {n, 0xFFFFFFFFu};
    }
    return {n % d, n / d};
}

/// The break that the game's compiler places after a division: `do_break` at
/// `zero_break` for a zero divisor, at `overflow_break` (when non-zero) for INT_MIN / -1.
inline void division_guard(int32_t n, int32_t d, uint32_t zero_break, uint32_t overflow_break) {
    if (d == 0) {
        do_break(zero_break);
    }
    if (overflow_break != 0 && d == -1 && n == INT32_MIN) {
        do_break(overflow_break);
    }
}

// ---------------------------------------------------------------------------
// Float control register: the rounding mode of cvt.w conversions, per game thread
// (0 nearest even, 1 toward zero, 2 toward +infinity, 3 toward -infinity). The host's
// own rounding mode is never changed (velkor/fpu/fpu.h).

using velkor::fpu::ceil_w;
using velkor::fpu::cfc1;
using velkor::fpu::ctc1;
using velkor::fpu::cvt_w;
using velkor::fpu::floor_w;
using velkor::fpu::round_w;
using velkor::fpu::trunc_w;

// ---------------------------------------------------------------------------
// Jump tables

/// The entry number of a jump through a table of `entries` words: `offset` (the
/// index register, a byte offset) >> 2; past the last entry `switch_error` ends the
/// program with the function's name, the jump's and the table's addresses.
inline uint32_t jump_table_entry(uint32_t offset, uint32_t entries, const char* func, uint32_t jump_vram,
                                 uint32_t table_vram) {
    const uint32_t entry = offset >> 2;
    if (entry > entries - 1) {
        switch_error(func, jump_vram, table_vram);
    }
    return entry;
}

} // namespace gvda
