// A small x86-64 code emitter for host functions made at run time.
//
// Code is described against virtual registers: scratch R0-R3 (rax, rdx, r8, r9) and
// FR0 (xmm0), which do not survive a call, and saved S0-S4 (rbx, r12-r15), which do.
// A Compiler collects any number of functions; generate_code turns them into one
// block of executable memory. Every call checks its arguments: a malformed call
// prints what is wrong on stderr and ends the process.
//
// Rewritable calls go through a table of call targets beside the code ("call [slot]"),
// so the code is never written once it is executable; set_jump_addr writes the slot.
// A slot that was never set reports the unresolved call and ends the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velkor::jit {

enum class Reg : std::uint8_t { R0, R1, R2, R3, S0, S1, S2, S3, S4 };
inline constexpr Reg R0 = Reg::R0;
inline constexpr Reg R1 = Reg::R1;
inline constexpr Reg R2 = Reg::R2;
inline constexpr Reg R3 = Reg::R3;
inline constexpr Reg S0 = Reg::S0;
inline constexpr Reg S1 = Reg::S1;
inline constexpr Reg S2 = Reg::S2;
inline constexpr Reg S3 = Reg::S3;
inline constexpr Reg S4 = Reg::S4;

enum class FReg : std::uint8_t { FR0 };
inline constexpr FReg FR0 = FReg::FR0;

/// One operand: a register, an immediate or a memory location.
struct Operand {
    enum class Kind : std::uint8_t { Reg, FReg, Imm, MemBase, MemBaseIndex, MemAbs };
    Kind kind = Kind::Imm;
    Reg base = Reg::R0;   // Reg, MemBase, MemBaseIndex
    Reg index = Reg::R0;  // MemBaseIndex
    FReg freg = FReg::FR0;
    std::int64_t value = 0;  // Imm value, MemBase displacement or MemAbs address
};

constexpr Operand reg(Reg r) { return {Operand::Kind::Reg, r, Reg::R0, FReg::FR0, 0}; }
constexpr Operand freg(FReg r) { return {Operand::Kind::FReg, Reg::R0, Reg::R0, r, 0}; }
/// An immediate; 64-bit operations take the full value, 32-bit ones its low half.
constexpr Operand imm(std::int64_t v) { return {Operand::Kind::Imm, Reg::R0, Reg::R0, FReg::FR0, v}; }
/// [base + disp].
constexpr Operand mem(Reg base, std::int32_t disp = 0) {
    return {Operand::Kind::MemBase, base, Reg::R0, FReg::FR0, disp};
}
/// [base + index].
constexpr Operand mem(Reg base, Reg index) {
    return {Operand::Kind::MemBaseIndex, base, index, FReg::FR0, 0};
}
/// [address], any 64-bit address.
inline Operand mem_abs(const void* address) {
    return {Operand::Kind::MemAbs, Reg::R0, Reg::R0, FReg::FR0,
            static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(address))};
}

// Operation codes. OP32 selects the 32-bit integer form or the single-precision form.
using Op = std::uint32_t;
inline constexpr Op OP32 = 0x100;

// emit_op0: fixed registers.
inline constexpr Op LMUL_UW = 0x01;    ///< R1:R0 <- R0 * R1, unsigned 128-bit product
inline constexpr Op LMUL_SW = 0x02;    ///< R1:R0 <- R0 * R1, signed 128-bit product
inline constexpr Op DIVMOD_UW = 0x03;  ///< R0 <- R0 / R1, R1 <- R0 % R1, unsigned
inline constexpr Op DIVMOD_SW = 0x04;  ///< R0 <- R0 / R1, R1 <- R0 % R1, signed

// emit_op1. Into a register the load is extended as named; into memory the named
// width is stored.
inline constexpr Op MOV = 0x10;
inline constexpr Op MOV_U8 = 0x11;
inline constexpr Op MOV_S8 = 0x12;
inline constexpr Op MOV_U16 = 0x13;
inline constexpr Op MOV_S16 = 0x14;
inline constexpr Op MOV_U32 = 0x15;
inline constexpr Op MOV_S32 = 0x16;
inline constexpr Op MOV_P = 0x17;
inline constexpr Op MOV32 = MOV | OP32;

// emit_op2 / emit_op2u. SHL takes an immediate count below the width; the masked
// shifts and ROTL take the count modulo the width.
inline constexpr Op ADD = 0x20;
inline constexpr Op SUB = 0x21;
inline constexpr Op AND = 0x22;
inline constexpr Op OR = 0x23;
inline constexpr Op XOR = 0x24;
inline constexpr Op SHL = 0x25;
inline constexpr Op MSHL = 0x26;
inline constexpr Op MLSHR = 0x27;
inline constexpr Op MASHR = 0x28;
inline constexpr Op ROTL = 0x29;

// emit_fop1. Conversions to integers truncate toward zero.
inline constexpr Op MOV_F64 = 0x40;
inline constexpr Op NEG_F64 = 0x41;
inline constexpr Op ABS_F64 = 0x42;
inline constexpr Op CONV_F64_FROM_F32 = 0x43;
inline constexpr Op CONV_SW_FROM_F64 = 0x44;
inline constexpr Op CONV_S32_FROM_F64 = 0x45;
inline constexpr Op CONV_F64_FROM_SW = 0x46;
inline constexpr Op CONV_F64_FROM_S32 = 0x47;
inline constexpr Op CMP_F64 = 0x48;
inline constexpr Op MOV_F32 = MOV_F64 | OP32;
inline constexpr Op NEG_F32 = NEG_F64 | OP32;
inline constexpr Op ABS_F32 = ABS_F64 | OP32;
inline constexpr Op CONV_F32_FROM_F64 = CONV_F64_FROM_F32 | OP32;
inline constexpr Op CONV_SW_FROM_F32 = CONV_SW_FROM_F64 | OP32;
inline constexpr Op CONV_S32_FROM_F32 = CONV_S32_FROM_F64 | OP32;
inline constexpr Op CONV_F32_FROM_SW = CONV_F64_FROM_SW | OP32;
inline constexpr Op CONV_F32_FROM_S32 = CONV_F64_FROM_S32 | OP32;
inline constexpr Op CMP_F32 = CMP_F64 | OP32;

// emit_fop2.
inline constexpr Op ADD_F64 = 0x60;
inline constexpr Op SUB_F64 = 0x61;
inline constexpr Op MUL_F64 = 0x62;
inline constexpr Op DIV_F64 = 0x63;
inline constexpr Op ADD_F32 = ADD_F64 | OP32;
inline constexpr Op SUB_F32 = SUB_F64 | OP32;
inline constexpr Op MUL_F32 = MUL_F64 | OP32;
inline constexpr Op DIV_F32 = DIV_F64 | OP32;

// Conditions, for emit_cmp, emit_op_flags and emit_select. LESS and GREATER forms
// without SIG_ are unsigned. The float conditions are false when either side is NaN.
using Cond = std::uint32_t;
inline constexpr Cond EQUAL = 0;
inline constexpr Cond NOT_EQUAL = 1;
inline constexpr Cond LESS = 2;
inline constexpr Cond GREATER_EQUAL = 3;
inline constexpr Cond GREATER = 4;
inline constexpr Cond LESS_EQUAL = 5;
inline constexpr Cond SIG_LESS = 6;
inline constexpr Cond SIG_GREATER_EQUAL = 7;
inline constexpr Cond SIG_GREATER = 8;
inline constexpr Cond SIG_LESS_EQUAL = 9;
inline constexpr Cond F_EQUAL = 10;
inline constexpr Cond F_LESS = 11;
inline constexpr Cond F_LESS_EQUAL = 12;
inline constexpr Cond ZERO = EQUAL;
inline constexpr Cond NOT_ZERO = NOT_EQUAL;

// Flag requests, or-ed into an emit_op2 / emit_op2u / emit_fop1 (CMP) operation. A
// request allows its condition and, for integer conditions, the inverse. SUB may set
// any integer condition, ADD, AND, OR and XOR only SET_Z. The flags stay valid across
// emit_op1, emit_op_flags and emit_select; any other call ends them.
inline constexpr Op SET_Z = 0x200;
constexpr Op set_flag(Cond c) { return (c + 1) << 10; }
inline constexpr Op SET_LESS = set_flag(LESS);
inline constexpr Op SET_GREATER = set_flag(GREATER);
inline constexpr Op SET_SIG_LESS = set_flag(SIG_LESS);
inline constexpr Op SET_SIG_GREATER = set_flag(SIG_GREATER);
// A request also allows the inverse condition, so these name the same requests.
inline constexpr Op SET_GREATER_EQUAL = SET_LESS;
inline constexpr Op SET_LESS_EQUAL = SET_GREATER;
inline constexpr Op SET_SIG_GREATER_EQUAL = SET_SIG_LESS;
inline constexpr Op SET_SIG_LESS_EQUAL = SET_SIG_GREATER;
inline constexpr Op SET_F_EQUAL = set_flag(F_EQUAL);
inline constexpr Op SET_F_LESS = set_flag(F_LESS);
inline constexpr Op SET_F_LESS_EQUAL = set_flag(F_LESS_EQUAL);

// Jump and call types.
inline constexpr std::uint32_t JUMP = 0x20;
inline constexpr std::uint32_t CALL = 0x21;
inline constexpr std::uint32_t REWRITABLE_JUMP = 0x1000;  ///< with CALL in emit_call
inline constexpr std::uint32_t CALL_RETURN = 0x2000;      ///< with CALL in emit_icall: a tail call

// Argument and result types. Integer arguments travel in R0, R1, R2 in order; a float
// argument in FR0. Results arrive in R0 or FR0.
using ArgType = std::uint8_t;
inline constexpr ArgType ARG_VOID = 0;
inline constexpr ArgType ARG_W = 1;    ///< 64-bit integer
inline constexpr ArgType ARG_32 = 2;   ///< 32-bit integer
inline constexpr ArgType ARG_P = 3;    ///< pointer
inline constexpr ArgType ARG_F64 = 4;
inline constexpr ArgType ARG_F32 = 5;
/// With emit_enter: the argument arrives in scratch register R<n> instead of S<n>.
inline constexpr ArgType ARG_SCRATCH_REG = 0x80;

struct ArgTypes {
    ArgType result = ARG_VOID;
    ArgType args[3] = {ARG_VOID, ARG_VOID, ARG_VOID};
    std::uint8_t count = 0;
};

/// Signature with a result and up to three arguments.
template <typename... A>
constexpr ArgTypes args(ArgType result, A... a) {
    static_assert(sizeof...(A) <= 3, "at most three arguments");
    ArgTypes t;
    t.result = result;
    ArgType list[] = {static_cast<ArgType>(a)..., ARG_VOID};
    for (std::size_t i = 0; i < sizeof...(A); ++i) t.args[i] = list[i];
    t.count = sizeof...(A);
    return t;
}
/// Signature without a result.
template <typename... A>
constexpr ArgTypes args_v(A... a) {
    return args(ARG_VOID, a...);
}

struct Label;  ///< A position in the code; owned by its Compiler.
struct Jump;   ///< A jump or call whose target is set later; owned by its Compiler.

class Compiler {
public:
    Compiler();
    ~Compiler();
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    /// Starts a function: options 0, arguments (integer or pointer) in S0.. or, with
    /// ARG_SCRATCH_REG, in R0.., the register counts it uses (at most 4 scratch, 5 saved,
    /// 1 float scratch) and local_size 0. Saved registers are kept for the caller.
    void emit_enter(std::uint32_t options, ArgTypes arg_types, int scratches, int saveds,
                    int fscratches, int local_size);
    /// Returns from the function last entered, restoring its saved registers.
    void emit_return_void();

    void emit_op0(Op op);
    void emit_op1(Op op, Operand dst, Operand src);
    void emit_op2(Op op, Operand dst, Operand src1, Operand src2);
    /// emit_op2 without a result, for its flags.
    void emit_op2u(Op op, Operand src1, Operand src2);
    /// dst <- 1 when the condition of the latest flag-setting operation holds, else 0
    /// (op MOV or MOV32).
    void emit_op_flags(Op op, Operand dst, Cond type);
    /// dst_reg <- condition ? src1 : src2_reg (integer conditions; OP32 for 32 bits).
    void emit_select(Cond type, Reg dst_reg, Operand src1, Reg src2_reg);
    void emit_fop1(Op op, Operand dst, Operand src);
    void emit_fop2(Op op, Operand dst, Operand src1, Operand src2);

    Label* emit_label();
    /// An unconditional jump (JUMP) to a label given by set_label.
    Jump* emit_jump(std::uint32_t type);
    /// Compares and jumps when the integer condition holds (OP32 for 32 bits).
    Jump* emit_cmp(std::uint32_t type, Operand src1, Operand src2);
    /// Jumps (JUMP) to the address in src.
    void emit_ijump(std::uint32_t type, Operand src);
    /// A call (CALL) to a label given by set_label, or with REWRITABLE_JUMP a call
    /// through a slot whose target is set after generation (get_jump_addr, set_jump_addr).
    Jump* emit_call(std::uint32_t type, ArgTypes arg_types);
    /// A call (CALL, optionally with CALL_RETURN) to an immediate address or to the
    /// address in a register or memory, read before the arguments move.
    void emit_icall(std::uint32_t type, ArgTypes arg_types, Operand src);

    /// Places the code in executable memory; null when the memory cannot be had.
    /// Can be called once. Free the result with free_code.
    void* generate_code();
    /// Size in bytes of the generated code.
    std::size_t get_generated_code_size() const;
    /// Difference between the writable and executable view of the code; always 0 here.
    std::intptr_t get_executable_offset() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

/// Points a jump or a non-rewritable call at a label of the same compiler.
void set_label(Jump* jump, Label* label);
/// Sets the placeholder target of a rewritable call, reported if it is ever called.
void set_target(Jump* jump, std::uintptr_t target);
/// Address of a label in the generated code.
std::uintptr_t get_label_addr(const Label* label);
/// Address of a rewritable call's slot in the generated code.
std::uintptr_t get_jump_addr(const Jump* jump);
/// Makes the rewritable call whose slot is at addr reach new_target.
void set_jump_addr(std::uintptr_t addr, std::uintptr_t new_target, std::intptr_t executable_offset);
/// Frees code returned by generate_code; null is ignored. Its pages go back to the code arena,
/// which keeps them for later code.
void free_code(void* code);
/// Gives the arena's wholly unused mappings back to the system; returns the bytes released.
std::size_t release_free_code_memory();

}  // namespace velkor::jit
