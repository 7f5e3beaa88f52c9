#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "mipsdec/instr_id.h"

namespace N64Velkor {

/// Where an input or output of an operation lives.
enum class OperandKind : std::uint32_t {
    rd,
    rs,
    rt,
    fd_single,
    fs_single,
    ft_single,
    fd_double,
    fs_double,
    ft_double,
    fd_low_word,
    fs_low_word,
    ft_low_word,
    fd_high_word,
    fs_high_word,
    ft_high_word,
    fd_raw,
    fs_raw,
    ft_raw,
    imm_zero_extended,
    imm_sign_extended,
    shift_amount,
    shift_amount_plus_32,
    fpu_condition,
    hi,
    lo,
    zero,
    count
};
static_assert(static_cast<std::uint32_t>(OperandKind::count) == 26);

/// The operation of a one-input record, or the conversion applied to an input first.
enum class ValueConversion : std::uint32_t {
    none,
    to_s32,
    to_u32,
    to_s64,
    to_u64,
    lui,
    mask_5_bits,
    mask_6_bits,
    float_word_to_s32,
    neg_s,
    neg_d,
    abs_s,
    abs_d,
    sqrt_s,
    sqrt_d,
    cvt_s_w,
    cvt_w_s,
    cvt_d_w,
    cvt_w_d,
    cvt_d_s,
    cvt_s_d,
    cvt_d_l,
    cvt_l_d,
    cvt_s_l,
    cvt_l_s,
    trunc_w_s,
    trunc_w_d,
    trunc_l_s,
    trunc_l_d,
    round_w_s,
    round_w_d,
    round_l_s,
    round_l_d,
    ceil_w_s,
    ceil_w_d,
    ceil_l_s,
    ceil_l_d,
    floor_w_s,
    floor_w_d,
    floor_l_s,
    floor_l_d,
    count
};
static_assert(static_cast<std::uint32_t>(ValueConversion::cvt_s_w) == 15);
static_assert(static_cast<std::uint32_t>(ValueConversion::trunc_w_s) == 25);
static_assert(static_cast<std::uint32_t>(ValueConversion::floor_w_s) == 37);
static_assert(static_cast<std::uint32_t>(ValueConversion::count) == 41);

/// The operation of a two-input record, or the comparison of a branch.
enum class BinaryKind : std::uint32_t {
    ADD32,
    SUB32,
    ADD64,
    SUB64,
    ADD_S,
    ADD_D,
    SUB_S,
    SUB_D,
    MUL_S,
    MUL_D,
    DIV_S,
    DIV_D,
    AND64,
    OR64,
    NOR64,
    XOR64,
    SLL32,
    SLL64,
    SRL32,
    SRL64,
    SRA32,
    SRA64,
    EQ,
    NE,
    LT,
    LE,
    GT,
    GE,
    EQ_S,
    LT_S,
    LE_S,
    EQ_D,
    LT_D,
    LE_D,
    LD,
    MEM_W,
    MEM_WU,
    MEM_H,
    MEM_HU,
    MEM_B,
    MEM_BU,
    do_ldl,
    do_ldr,
    do_lwl,
    do_lwr,
    TRUE,
    FALSE,
    count
};
static_assert(static_cast<std::uint32_t>(BinaryKind::EQ) == 22);
static_assert(static_cast<std::uint32_t>(BinaryKind::LD) == 34);
static_assert(static_cast<std::uint32_t>(BinaryKind::count) == 47);

/// How a store writes its value at rs + sign-extended immediate.
enum class StoreKind : std::uint32_t { sd, sdl, sdr, sw, swl, swr, sh, sb, sdc1, swc1, count };
static_assert(static_cast<std::uint32_t>(StoreKind::count) == 10);

/// A one-input operation: output = kind(input).
struct UnaryOperation {
    ValueConversion kind;
    OperandKind output;
    OperandKind input;
    bool needs_float_mode_check;
    bool needs_nan_check;
};

/// A two-input operation: output = kind(conversion 0 (input 0), conversion 1 (input 1)).
struct BinaryOperation {
    BinaryKind kind;
    OperandKind output;
    std::array<ValueConversion, 2> input_conversions;
    std::array<OperandKind, 2> inputs;
    bool needs_float_mode_check;
    bool needs_nan_check;
};

/// A conditional branch taken when comparison (converted inputs) is 1.
struct ConditionalBranch {
    BinaryKind comparison;
    std::array<ValueConversion, 2> input_conversions;
    std::array<OperandKind, 2> inputs;
    bool links;  ///< the branch calls its target and returns
    bool likely; ///< the delay slot runs only when the branch is taken
};

/// A store of `value` as the instruction `kind` stores.
struct StoreOperation {
    StoreKind kind;
    OperandKind value;
};

/// Immutable lookups from instruction identity to record, built during static initialisation;
/// an identity has a row in at most one of the four.
extern const std::unordered_map<mipsdec::InstrId, UnaryOperation> unary_table;
extern const std::unordered_map<mipsdec::InstrId, BinaryOperation> binary_table;
extern const std::unordered_map<mipsdec::InstrId, ConditionalBranch> branch_table;
extern const std::unordered_map<mipsdec::InstrId, StoreOperation> store_table;

} // namespace N64Velkor
