// Operand access and shared emission steps of the live generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "n64velkor/generator.h"
#include "n64velkor/live_generator.h"
#include "velkor/jit/jit.h"
#include "velkor/recomp.h"

namespace N64Velkor::live {

// Context layout the generated code addresses from S1.
inline constexpr std::int32_t gpr_offset = offsetof(velkor_context, gpr);
inline constexpr std::int32_t fpr_offset = offsetof(velkor_context, fpr);
inline constexpr std::int32_t odd_fpr_offset = offsetof(velkor_context, odd_fpr);
inline constexpr std::int32_t status_offset = offsetof(velkor_context, status);
static_assert(gpr_offset == 0);
static_assert(fpr_offset == 256);
static_assert(odd_fpr_offset == 528);
static_assert(status_offset == 536);

/// S0 holds rdram + this; a sign-extended game address added to S0 is its host address.
inline constexpr std::int64_t rdram_bias = 0x80000000;

inline bool is_gpr(OperandKind kind) {
    return kind == OperandKind::rd || kind == OperandKind::rs || kind == OperandKind::rt;
}
inline bool is_low_word(OperandKind kind) {
    return kind == OperandKind::fd_low_word || kind == OperandKind::fs_low_word || kind == OperandKind::ft_low_word;
}
inline bool is_high_word(OperandKind kind) {
    return kind == OperandKind::fd_high_word || kind == OperandKind::fs_high_word ||
           kind == OperandKind::ft_high_word;
}
inline bool is_single(OperandKind kind) {
    return kind == OperandKind::fd_single || kind == OperandKind::fs_single || kind == OperandKind::ft_single;
}

using N64Velkor::register_of;

/// True when the kind names general register 0: such an output is never written.
inline bool is_zero_register(OperandKind kind, const InstructionFields& fields) {
    return is_gpr(kind) && register_of(kind, fields) == 0;
}

/// The jit operand of a kind; a low word of an odd register first loads the odd-float pointer
/// into `odd_pointer`. Empty for the high-word kinds.
std::optional<velkor::jit::Operand> operand(velkor::jit::Compiler& c, OperandKind kind,
                                            const InstructionFields& fields, velkor::jit::Reg odd_pointer);

/// The 64-bit slot of a general register, or the immediate 0 for register 0.
velkor::jit::Operand gpr(std::uint32_t reg);

/// dst <- rdram (S0 - bias).
void load_rdram(velkor::jit::Compiler& c, velkor::jit::Reg dst);
/// R0 <- rdram; R1 <- the context: the arguments of a recompiled function.
void load_rdram_and_context(velkor::jit::Compiler& c);

/// R0 <- the run-time address of the instruction's relocation target.
void load_relocated_address(velkor::jit::Compiler& c, const LiveGeneratorInputs& inputs,
                            const InstructionFields& fields);

/// Calls a host function at `function` with the given signature.
template <typename F>
void call_host(velkor::jit::Compiler& c, velkor::jit::ArgTypes types, F* function) {
    c.emit_icall(velkor::jit::CALL, types,
                 velkor::jit::imm(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(function))));
}

} // namespace N64Velkor::live
