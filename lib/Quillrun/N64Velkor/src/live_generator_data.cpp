// The data operations: two-input, one-input, store, multiply and divide.
#include <cmath>

#include "live_operands.h"
#include "n64velkor/live_generator.h"
#include "velkor/fpu/fpu.h"

namespace N64Velkor {

using namespace velkor::jit;
using live::call_host;
using live::is_high_word;
using live::is_low_word;
using live::operand;

namespace {

float host_sqrtf(float value) { return std::sqrt(value); }
double host_sqrt(double value) { return std::sqrt(value); }

// Relies on the declaration order of BinaryKind: the load kinds must stay one contiguous run from
// LD to do_lwr. A load kind placed outside that run would be denied its low-half relocation in
// binary_operation.
bool is_load(BinaryKind kind) { return kind >= BinaryKind::LD && kind <= BinaryKind::do_lwr; }

// Flag request and condition of an integer compare kind.
struct Compare {
    // The request is or-ed into the compare so that the flag gets computed, and cond then reads
    // that same flag. The two have to match, which is why they are picked as a pair.
    Op request;
    Cond cond;
};
// Equality ignores is_signed, since the bit patterns decide it either way. The default branch
// stands for GE, so callers must pass one of the six integer compare kinds.
Compare integer_compare(BinaryKind kind, bool is_signed) {
    switch (kind) {
    case BinaryKind::EQ: return {SET_Z, EQUAL};
    case BinaryKind::NE: return {SET_Z, NOT_EQUAL};
    case BinaryKind::LT: return is_signed ? Compare{SET_SIG_LESS, SIG_LESS} : Compare{SET_LESS, LESS};
    case BinaryKind::LE:
        return is_signed ? Compare{SET_SIG_LESS_EQUAL, SIG_LESS_EQUAL} : Compare{SET_LESS_EQUAL, LESS_EQUAL};
    case BinaryKind::GT: return is_signed ? Compare{SET_SIG_GREATER, SIG_GREATER} : Compare{SET_GREATER, GREATER};
    default:
        return is_signed ? Compare{SET_SIG_GREATER_EQUAL, SIG_GREATER_EQUAL}
                         : Compare{SET_GREATER_EQUAL, GREATER_EQUAL};
    }
}

// For the address in R0 of an unaligned access: R0 <- the aligned unit's address, dst <- the
// unit (a word sign-extended, a doubleword with its halves swapped back), R1 <- the shift s:
// 8 x the byte offset in the unit, counted from the unit's end for the right forms.
void load_unit(Compiler& c, bool word, bool left, Reg dst) {
    // m is both the offset mask and the highest byte offset in the unit. For a word access at an
    // address ending in 1, the aligned address ends in 0 and the offset is 1: the left form shifts
    // by 1 * 8 = 8, the right form by (3 - 1) * 8 = 16.
    const std::int64_t m = word ? 3 : 7;
    // The offset has to be taken first, because the next step clears those bits in R0.
    c.emit_op2(AND, reg(R1), reg(R0), imm(m));
    c.emit_op2(AND, reg(R0), reg(R0), imm(~m));
    if (word) {
        // With dst == R0 this load overwrites the aligned address. The unaligned loads can accept
        // that; the stores pass R2 so that R0 still addresses the unit for the write back.
        c.emit_op1(MOV_S32, reg(dst), mem(S0, R0));
    } else {
        c.emit_op1(MOV, reg(dst), mem(S0, R0));
        // Memory keeps each 32-bit word in host byte order, with the more significant word at the
        // lower address, so a plain 64-bit load brings the halves in exchanged.
        c.emit_op2(ROTL, reg(dst), reg(dst), imm(32));
    }
    if (!left) c.emit_op2(SUB, reg(R1), imm(m), reg(R1));
    c.emit_op2(SHL, reg(R1), reg(R1), imm(3));
}

// lwl, lwr, ldl, ldr: the unaligned part of the unit at a + b merged into out.
void emit_unaligned_load(Compiler& c, BinaryKind kind, Operand a, Operand b, Operand out) {
    const bool word = kind == BinaryKind::do_lwl || kind == BinaryKind::do_lwr;
    const bool left = kind == BinaryKind::do_lwl || kind == BinaryKind::do_ldl;
    // The address is formed before out is written, so out may be the same register as a or b.
    c.emit_op2(ADD, reg(R0), a, b);
    load_unit(c, word, left, R0);
    // The left forms move the unit's bytes up to the top of the register, the right forms move
    // them down to the bottom. The same shift applied to all ones gives the mask of the bits that
    // the load replaces.
    const Op shift = left ? MSHL : MLSHR;
    if (word) {
        // The mask is shifted in 32 bits and then sign-extended, which settles the fate of the
        // upper half. lwl with s = 8 gives 0xFFFFFF00, extended to 0xFFFFFFFFFFFFFF00, so the
        // upper half is replaced. lwr with s = 16 gives 0x0000FFFF and keeps the upper half of
        // out; with s = 0 the mask becomes all ones and the whole register is replaced.
        c.emit_op2(shift | OP32, reg(R2), imm(0xFFFFFFFF), reg(R1));
        c.emit_op1(MOV_S32, reg(R2), reg(R2));
    } else {
        c.emit_op2(shift, reg(R2), imm(-1), reg(R1));
    }
    c.emit_op2(shift, reg(R0), reg(R0), reg(R1));
    // The 64-bit shift leaves old word bits above bit 31, so the sign is taken again from the new
    // bit 31. The unit 0x11882233 with s = 8 becomes 0x88223300 and then 0xFFFFFFFF88223300. lwr
    // skips this, because its mask either drops the upper bits or, at s = 0, nothing was shifted.
    if (kind == BinaryKind::do_lwl) c.emit_op1(MOV_S32, reg(R0), reg(R0));
    c.emit_op2(AND, reg(R0), reg(R0), reg(R2));
    c.emit_op2(XOR, reg(R2), reg(R2), imm(-1));
    // Picks the bits of out that survive, so the old register value must still be in place here.
    c.emit_op2(AND, reg(R2), reg(R2), out);
    c.emit_op2(OR, out, reg(R2), reg(R0));
}

// swl, swr, sdl, sdr of value at the address in R0.
void emit_unaligned_store(Compiler& c, StoreKind kind, Operand value) {
    const bool word = kind == StoreKind::swl || kind == StoreKind::swr;
    const bool left = kind == StoreKind::swl || kind == StoreKind::sdl;
    // R2 takes the unit, so R0 keeps the aligned address for the final store. value must not be
    // reached through R0, R1 or R2, since they are overwritten before it is read.
    load_unit(c, word, left, R2);
    const Op shift = left ? MLSHR : MSHL;
    // This needs the shift count in R1, which the mask replaces in the next step.
    c.emit_op2(shift, reg(R3), value, reg(R1));
    // Marks the bytes of the unit to overwrite. swl with s = 8 and the value 0xAABBCCDD gives the
    // mask 0x00FFFFFF and the new bytes 0x00AABBCC, so the unit's top byte is kept. The mask also
    // strips the sign bits that the 64-bit shift moved down into the word.
    if (word)
        c.emit_op2(shift | OP32, reg(R1), imm(0xFFFFFFFF), reg(R1));
    else
        c.emit_op2(shift, reg(R1), imm(-1), reg(R1));
    c.emit_op2(AND, reg(R3), reg(R3), reg(R1));
    c.emit_op2(XOR, reg(R1), reg(R1), imm(-1));
    c.emit_op2(AND, reg(R2), reg(R2), reg(R1));
    if (word) {
        // The 32-bit form writes four bytes, so the neighbouring word in memory stays as it was.
        c.emit_op2(OR | OP32, mem(S0, R0), reg(R3), reg(R2));
    } else {
        c.emit_op2(OR, reg(R3), reg(R3), reg(R2));
        // Restores the exchanged order of the halves that load_unit undid after reading.
        c.emit_op2(ROTL, reg(R3), reg(R3), imm(32));
        c.emit_op1(MOV, mem(S0, R0), reg(R3));
    }
}

} // namespace

void LiveGenerator::binary_operation(const BinaryOperation& op, const InstructionFields& fields) {
    // Comes before the checks, so an operation that targets register 0 emits nothing, not even its
    // memory read, and cannot set failed.
    if (live::is_zero_register(op.output, fields)) return;
    const ValueConversion conv0 = op.input_conversions[0];
    const ValueConversion conv1 = op.input_conversions[1];
    // Single-precision low words are accepted in one place, as the output of a word load. The two
    // inputs also take different conversions: to_u32 is accepted on the first, the shift-count
    // masks on the second.
    const bool refused =
        is_low_word(op.inputs[0]) || is_low_word(op.inputs[1]) ||
        (is_low_word(op.output) && op.kind != BinaryKind::MEM_W) || is_high_word(op.output) ||
        is_high_word(op.inputs[0]) || is_high_word(op.inputs[1]) ||
        (conv0 != ValueConversion::none && conv0 != ValueConversion::to_u32 && conv0 != ValueConversion::to_s64 &&
         conv0 != ValueConversion::to_u64) ||
        (conv1 != ValueConversion::none && conv1 != ValueConversion::to_s64 && conv1 != ValueConversion::to_u64 &&
         conv1 != ValueConversion::mask_5_bits && conv1 != ValueConversion::mask_6_bits);
    const bool relocated = fields.reloc_type != reloc_none;
    const bool second_is_immediate = op.inputs[1] == OperandKind::imm_zero_extended ||
                                     op.inputs[1] == OperandKind::imm_sign_extended;
    // A relocation can be honoured only where the immediate is the low half of an address, that is
    // in an add or a load. Elsewhere the whole generation fails rather than use the unrelocated
    // immediate.
    const bool relocation_allowed = fields.reloc_type == reloc_mips_lo16 && second_is_immediate &&
                                    (op.kind == BinaryKind::ADD32 || op.kind == BinaryKind::ADD64 || is_load(op.kind));
    if (refused || op.kind == BinaryKind::TRUE || (relocated && !relocation_allowed)) {
        failed = true;
        return;
    }

    Compiler& c = *compiler;
    std::optional<Operand> out = operand(c, op.output, fields, R1);
    // Low-word inputs were refused above, so R1 can hold an odd-float pointer for the output
    // alone. It has to survive until the result is written, which is why the intermediate steps
    // below work in R0.
    std::optional<Operand> a = operand(c, op.inputs[0], fields, R1);
    std::optional<Operand> b = operand(c, op.inputs[1], fields, R1);
    if (!out || !a || !b) {
        failed = true;
        return;
    }
    if (relocated) {
        live::load_relocated_address(c, inputs, fields);
        // The low half is sign-extended to match what the relocated lui leaves behind. For the
        // target 0x80128000 lui yields 0x80130000, the low half is -0x8000, and their sum is the
        // target again.
        c.emit_op1(MOV_S16, reg(R0), reg(R0));
        b = reg(R0);
    }
    // Signedness is read from the first input's conversion alone; without to_s64 there, the
    // ordering compares are unsigned.
    const bool is_signed = conv0 == ValueConversion::to_s64;

    auto op32 = [&](Op o) {
        // General registers hold 32-bit results sign-extended to 64 bits. The extension is done in
        // R0 and followed by a full-width move, because a 32-bit move into the register's slot
        // would leave its upper half stale.
        c.emit_op2(o | OP32, reg(R0), *a, *b);
        c.emit_op1(MOV_S32, reg(R0), reg(R0));
        c.emit_op1(MOV, *out, reg(R0));
    };
    auto memory = [&](Op load, std::int64_t lane) {
        c.emit_op2(ADD, reg(R0), *a, *b);
        // Words lie in host byte order, so narrower accesses have to flip the low address bits: 3
        // for a byte, 2 for a halfword. A byte at offset 1 is read from offset 1 ^ 3 = 2, a
        // halfword at offset 0 from offset 2.
        if (lane != 0) c.emit_op2(XOR, reg(R0), reg(R0), imm(lane));
        c.emit_op1(load, reg(R0), mem(S0, R0));
        // A low-word output gets 32 bits only, which leaves the other half of its float slot
        // alone.
        c.emit_op1(is_low_word(op.output) ? MOV32 : MOV, *out, reg(R0));
    };
    auto float_compare = [&](Op compare, Op request, Cond cond) {
        // The flag must be read by the very next emission, before another operation can change it.
        // The output becomes 1 or 0.
        c.emit_fop1(compare | request, *a, *b);
        c.emit_op_flags(MOV, *out, cond);
    };

    switch (op.kind) {
    case BinaryKind::ADD32: op32(ADD); break;
    case BinaryKind::SUB32: op32(SUB); break;
    case BinaryKind::ADD64: c.emit_op2(ADD, *out, *a, *b); break;
    case BinaryKind::SUB64: c.emit_op2(SUB, *out, *a, *b); break;
    case BinaryKind::ADD_S: c.emit_fop2(ADD_F32, *out, *a, *b); break;
    case BinaryKind::SUB_S: c.emit_fop2(SUB_F32, *out, *a, *b); break;
    case BinaryKind::MUL_S: c.emit_fop2(MUL_F32, *out, *a, *b); break;
    case BinaryKind::DIV_S: c.emit_fop2(DIV_F32, *out, *a, *b); break;
    case BinaryKind::ADD_D: c.emit_fop2(ADD_F64, *out, *a, *b); break;
    case BinaryKind::SUB_D: c.emit_fop2(SUB_F64, *out, *a, *b); break;
    case BinaryKind::MUL_D: c.emit_fop2(MUL_F64, *out, *a, *b); break;
    case BinaryKind::DIV_D: c.emit_fop2(DIV_F64, *out, *a, *b); break;
    case BinaryKind::AND64: c.emit_op2(AND, *out, *a, *b); break;
    case BinaryKind::OR64: c.emit_op2(OR, *out, *a, *b); break;
    case BinaryKind::XOR64: c.emit_op2(XOR, *out, *a, *b); break;
    case BinaryKind::NOR64:
        c.emit_op2(OR, reg(R0), *a, *b);
        c.emit_op2(XOR, *out, reg(R0), imm(-1));
        break;
    // The masked shift forms reduce the count to the operand width themselves, so the mask_5_bits
    // and mask_6_bits conversions need no code of their own.
    case BinaryKind::SLL32: op32(MSHL); break;
    case BinaryKind::SRL32: op32(MLSHR); break;
    case BinaryKind::SRA32:
        // The shift below is 64 bits wide and would accept counts up to 63, so the count is first
        // cut to five bits: 36 becomes 4.
        c.emit_op2(AND | OP32, reg(R0), *b, imm(31));
        // Shifting the full register lets bits 32 and up move into the result. 0x0000000100000000
        // shifted by 4 gives 0x10000000, where a 32-bit shift would give 0.
        c.emit_op2(MASHR, reg(R0), *a, reg(R0));
        c.emit_op1(MOV_S32, reg(R0), reg(R0));
        c.emit_op1(MOV, *out, reg(R0));
        break;
    case BinaryKind::SLL64: c.emit_op2(MSHL, *out, *a, *b); break;
    case BinaryKind::SRL64: c.emit_op2(MLSHR, *out, *a, *b); break;
    case BinaryKind::SRA64: c.emit_op2(MASHR, *out, *a, *b); break;
    case BinaryKind::EQ:
    case BinaryKind::NE:
    case BinaryKind::LT:
    case BinaryKind::LE:
    case BinaryKind::GT:
    case BinaryKind::GE: {
        const Compare compare = integer_compare(op.kind, is_signed);
        // The subtraction is emitted for its flags alone; the difference is not stored.
        c.emit_op2u(SUB | compare.request, *a, *b);
        c.emit_op_flags(MOV, *out, compare.cond);
        break;
    }
    case BinaryKind::EQ_S: float_compare(CMP_F32, SET_F_EQUAL, F_EQUAL); break;
    case BinaryKind::LT_S: float_compare(CMP_F32, SET_F_LESS, F_LESS); break;
    case BinaryKind::LE_S: float_compare(CMP_F32, SET_F_LESS_EQUAL, F_LESS_EQUAL); break;
    case BinaryKind::EQ_D: float_compare(CMP_F64, SET_F_EQUAL, F_EQUAL); break;
    case BinaryKind::LT_D: float_compare(CMP_F64, SET_F_LESS, F_LESS); break;
    case BinaryKind::LE_D: float_compare(CMP_F64, SET_F_LESS_EQUAL, F_LESS_EQUAL); break;
    case BinaryKind::LD:
        c.emit_op2(ADD, reg(R0), *a, *b);
        c.emit_op1(MOV, reg(R0), mem(S0, R0));
        // Exchanges the two word halves, as load_unit does for a doubleword.
        c.emit_op2(ROTL, reg(R0), reg(R0), imm(32));
        c.emit_op1(MOV, *out, reg(R0));
        break;
    case BinaryKind::MEM_W: memory(MOV_S32, 0); break;
    case BinaryKind::MEM_WU: memory(MOV_U32, 0); break;
    case BinaryKind::MEM_H: memory(MOV_S16, 2); break;
    case BinaryKind::MEM_HU: memory(MOV_U16, 2); break;
    case BinaryKind::MEM_B: memory(MOV_S8, 3); break;
    case BinaryKind::MEM_BU: memory(MOV_U8, 3); break;
    case BinaryKind::do_ldl:
    case BinaryKind::do_ldr:
    case BinaryKind::do_lwl:
    // These merge into the old contents of the output register, so out is read as well as written.
    case BinaryKind::do_lwr: emit_unaligned_load(c, op.kind, *a, *b, *out); break;
    case BinaryKind::FALSE: c.emit_op1(MOV, *out, imm(0)); break;
    default: failed = true; break;
    }
}

void LiveGenerator::unary_operation(const UnaryOperation& op, const InstructionFields& fields) {
    if (live::is_zero_register(op.output, fields)) return;
    // Both operands share R2 as their odd-float pointer, so a move from one low word to another
    // cannot be expressed here.
    if ((is_low_word(op.output) && is_low_word(op.input)) || is_high_word(op.output) || is_high_word(op.input)) {
        failed = true;
        return;
    }
    const bool relocated = fields.reloc_type != reloc_none;
    if (relocated && !(op.kind == ValueConversion::lui && op.input == OperandKind::imm_zero_extended &&
                       fields.reloc_type == reloc_mips_hi16)) {
        failed = true;
        return;
    }
    Compiler& c = *compiler;
    std::optional<Operand> out = operand(c, op.output, fields, R2);
    std::optional<Operand> in = operand(c, op.input, fields, R2);
    if (!out || !in) {
        failed = true;
        return;
    }
    // Helper calls: the input goes to FR0 as a double; the result arrives in R0.
    auto helper = [&](bool single, auto* function, bool word_result) {
        // Widening a single to a double is exact, so one host helper that takes a double serves
        // both precisions.
        if (single)
            c.emit_fop1(CONV_F64_FROM_F32, freg(FR0), *in);
        else
            c.emit_fop1(MOV_F64, freg(FR0), *in);
        call_host(c, args(word_result ? ARG_32 : ARG_W, ARG_F64), function);
        // The call does not keep the odd-float pointer.
        std::optional<Operand> result = operand(c, op.output, fields, R2);
        if (word_result)
            c.emit_op1(is_low_word(op.output) ? MOV32 : MOV_S32, *result, reg(R0));
        else
            c.emit_op1(MOV, *result, reg(R0));
    };
    auto float_call = [&](bool single, auto* function) {
        // Argument and result both travel in FR0, at the precision of the operation.
        c.emit_fop1(single ? MOV_F32 : MOV_F64, freg(FR0), *in);
        call_host(c, args(single ? ARG_F32 : ARG_F64, single ? ARG_F32 : ARG_F64), function);
        c.emit_fop1(single ? MOV_F32 : MOV_F64, *out, freg(FR0));
    };

    using V = ValueConversion;
    switch (op.kind) {
    case V::none: {
        // A single or a raw word moves 32 bits, leaving the rest of its slot.
        const bool narrow = is_low_word(op.output) || live::is_single(op.output);
        c.emit_op1(narrow ? MOV32 : MOV, *out, *in);
        break;
    }
    case V::to_s32:
    case V::float_word_to_s32:
        // Extends in R0 first so that the final move writes all 64 bits: 0x80000000 arrives as
        // 0xFFFFFFFF80000000.
        c.emit_op1(MOV_S32, reg(R0), *in);
        c.emit_op1(MOV, *out, reg(R0));
        break;
    case V::lui:
        // The shift by 16 is computed while generating, so the input has to be an immediate.
        if (in->kind != Operand::Kind::Imm) {
            failed = true;
            break;
        }
        if (relocated) {
            live::load_relocated_address(c, inputs, fields);
            // Subtracting the signed low half leaves an upper half that already carries the
            // correction for the paired low-half add: 0x80128000 - (-0x8000) = 0x80130000.
            c.emit_op1(MOV_S16, reg(R1), reg(R0));
            c.emit_op2(SUB, *out, reg(R0), reg(R1));
        } else {
            // The unsigned shift avoids signed overflow, and the cast then sign-extends the word:
            // 0x8012 becomes 0xFFFFFFFF80120000.
            c.emit_op1(MOV, *out, imm(static_cast<std::int32_t>(static_cast<std::uint32_t>(in->value) << 16)));
        }
        break;
    case V::neg_s: c.emit_fop1(NEG_F32, *out, *in); break;
    case V::neg_d: c.emit_fop1(NEG_F64, *out, *in); break;
    case V::abs_s: c.emit_fop1(ABS_F32, *out, *in); break;
    case V::abs_d: c.emit_fop1(ABS_F64, *out, *in); break;
    case V::sqrt_s: float_call(true, &host_sqrtf); break;
    case V::sqrt_d: float_call(false, &host_sqrt); break;
    case V::cvt_s_w: c.emit_fop1(CONV_F32_FROM_S32, *out, *in); break;
    case V::cvt_d_w: c.emit_fop1(CONV_F64_FROM_S32, *out, *in); break;
    case V::cvt_s_l: c.emit_fop1(CONV_F32_FROM_SW, *out, *in); break;
    case V::cvt_d_l: c.emit_fop1(CONV_F64_FROM_SW, *out, *in); break;
    case V::cvt_d_s: c.emit_fop1(CONV_F64_FROM_F32, *out, *in); break;
    case V::cvt_s_d: c.emit_fop1(CONV_F32_FROM_F64, *out, *in); break;
    // The inline conversions round toward zero, which is what the trunc kinds need. The kinds with
    // other rounding go through host helpers below.
    case V::trunc_w_s: c.emit_fop1(CONV_S32_FROM_F32, *out, *in); break;
    case V::trunc_w_d: c.emit_fop1(CONV_S32_FROM_F64, *out, *in); break;
    case V::trunc_l_s: c.emit_fop1(CONV_SW_FROM_F32, *out, *in); break;
    case V::trunc_l_d: c.emit_fop1(CONV_SW_FROM_F64, *out, *in); break;
    case V::cvt_w_s: helper(true, &velkor::fpu::cvt_w, true); break;
    case V::cvt_w_d: helper(false, &velkor::fpu::cvt_w, true); break;
    case V::cvt_l_s: helper(true, &velkor::fpu::cvt_l, false); break;
    case V::cvt_l_d: helper(false, &velkor::fpu::cvt_l, false); break;
    case V::round_w_s: helper(true, &velkor::fpu::round_w, true); break;
    case V::round_w_d: helper(false, &velkor::fpu::round_w, true); break;
    case V::round_l_s: helper(true, &velkor::fpu::round_l, false); break;
    case V::round_l_d: helper(false, &velkor::fpu::round_l, false); break;
    case V::ceil_w_s: helper(true, &velkor::fpu::ceil_w, true); break;
    case V::ceil_w_d: helper(false, &velkor::fpu::ceil_w, true); break;
    case V::ceil_l_s: helper(true, &velkor::fpu::ceil_l, false); break;
    case V::ceil_l_d: helper(false, &velkor::fpu::ceil_l, false); break;
    case V::floor_w_s: helper(true, &velkor::fpu::floor_w, true); break;
    case V::floor_w_d: helper(false, &velkor::fpu::floor_w, true); break;
    case V::floor_l_s: helper(true, &velkor::fpu::floor_l, false); break;
    case V::floor_l_d: helper(false, &velkor::fpu::floor_l, false); break;
    default: failed = true; break; // to_u32, to_s64, to_u64, mask_5_bits, mask_6_bits
    }
}

void LiveGenerator::store_operation(const StoreOperation& op, const InstructionFields& fields) {
    // Low words may be stored, high words may not. A store has no output register, so there is no
    // early exit for register 0; its value is the immediate 0.
    if (is_high_word(op.value) ||
        (fields.reloc_type != reloc_none && fields.reloc_type != reloc_mips_lo16)) {
        failed = true;
        return;
    }
    Compiler& c = *compiler;
    std::optional<Operand> value = operand(c, op.value, fields, R1);
    if (!value) {
        failed = true;
        return;
    }
    const Operand rs = live::gpr(fields.rs);
    if (fields.reloc_type == reloc_mips_lo16) {
        live::load_relocated_address(c, inputs, fields);
        // The relocated low half takes the place of the instruction's own offset, sign-extended in
        // the same way.
        c.emit_op1(MOV_S16, reg(R0), reg(R0));
        c.emit_op2(ADD, reg(R0), reg(R0), rs);
    } else {
        // The offset is signed: 0xFFFC addresses four bytes below rs.
        c.emit_op2(ADD, reg(R0), rs, imm(static_cast<std::int16_t>(fields.immediate)));
    }
    switch (op.kind) {
    case StoreKind::sd:
    case StoreKind::sdc1:
        // Rotates in R2, because R0 holds the address and R1 may hold the odd-float pointer
        // through which value is read.
        c.emit_op2(ROTL, reg(R2), *value, imm(32));
        c.emit_op1(MOV, mem(S0, R0), reg(R2));
        break;
    case StoreKind::sw:
    case StoreKind::swc1: c.emit_op1(MOV_U32, mem(S0, R0), *value); break;
    case StoreKind::sh:
        // The same address flip as for the narrow loads, so that a stored halfword or byte is
        // found again at its game address.
        c.emit_op2(XOR, reg(R0), reg(R0), imm(2));
        c.emit_op1(MOV_U16, mem(S0, R0), *value);
        break;
    case StoreKind::sb:
        c.emit_op2(XOR, reg(R0), reg(R0), imm(3));
        c.emit_op1(MOV_U8, mem(S0, R0), *value);
        break;
    case StoreKind::sdl:
    case StoreKind::sdr:
    case StoreKind::swl:
    case StoreKind::swr: emit_unaligned_store(c, op.kind, *value); break;
    default: failed = true; break;
    }
}

// Leaves the high half or the remainder in S3 and the low half or the quotient in S4. An id
// outside the handled ones emits nothing and does not set failed.
void LiveGenerator::multiply_divide(mipsdec::InstrId id, std::uint32_t rs, std::uint32_t rt) {
    using mipsdec::InstrId;
    Compiler& c = *compiler;
    const Operand a = live::gpr(rs);
    const Operand b = live::gpr(rt);
    switch (id) {
    case InstrId::mult:
    case InstrId::multu: {
        // Both operands from their low words: rs need not be sign-extended.
        const Op load = id == InstrId::mult ? MOV_S32 : MOV_U32;
        c.emit_op1(load, reg(R0), a);
        c.emit_op1(load, reg(R1), b);
        c.emit_op0(id == InstrId::mult ? LMUL_SW : LMUL_UW);
        // The product of two extended 32-bit operands fits in R0, so R1 is not needed. Both halves
        // are sign-extended, for multu too: 0xFFFFFFFF squared is 0xFFFFFFFE00000001, giving S3 =
        // 0xFFFFFFFFFFFFFFFE and S4 = 1.
        c.emit_op2(MASHR, reg(S3), reg(R0), imm(32));
        c.emit_op1(MOV_S32, reg(S4), reg(R0));
        return;
    }
    case InstrId::dmult:
    case InstrId::dmultu:
        c.emit_op1(MOV, reg(R0), a);
        c.emit_op1(MOV, reg(R1), b);
        c.emit_op0(id == InstrId::dmult ? LMUL_SW : LMUL_UW);
        // The wide multiply returns its upper 64 bits in R1 and its lower 64 bits in R0.
        c.emit_op1(MOV, reg(S3), reg(R1));
        c.emit_op1(MOV, reg(S4), reg(R0));
        return;
    case InstrId::div:
    case InstrId::divu:
    case InstrId::ddiv:
    case InstrId::ddivu: break;
    default: return;
    }

    const bool word = id == InstrId::div || id == InstrId::divu;
    const bool is_signed = id == InstrId::div || id == InstrId::ddiv;
    // The word forms must drop the upper register halves before the zero test and the division, or
    // stray bits there would change both.
    const Op load = id == InstrId::div ? MOV_S32 : id == InstrId::divu ? MOV_U32 : MOV;
    c.emit_op1(load, reg(R0), a);
    c.emit_op1(load, reg(R1), b);
    if (id == InstrId::ddiv) {
        // The most negative dividend over -1 divides by 1 instead: quotient the dividend, remainder 0.
        c.emit_op2(XOR, reg(R2), reg(R0), imm(INT64_MIN));
        c.emit_op2(XOR, reg(R3), reg(R1), imm(-1));
        // R2 ends up zero only when both differences are zero, so the select swaps the divisor for
        // that one pair. Without it the host's signed division would overflow.
        c.emit_op2(OR | SET_Z, reg(R2), reg(R2), reg(R3));
        c.emit_select(ZERO, R1, imm(1), R1);
    }
    Jump* by_zero = c.emit_cmp(EQUAL, reg(R1), imm(0));
    // div runs as a 64-bit division, so -2^31 / -1 gives 2^31 without overflow, and the 32-bit
    // extension below turns it into 0xFFFFFFFF80000000. The quotient comes back in R0, the
    // remainder in R1.
    c.emit_op0(id == InstrId::divu ? (DIVMOD_UW | OP32) : is_signed ? DIVMOD_SW : DIVMOD_UW);
    c.emit_op1(word ? MOV_S32 : MOV, reg(S3), reg(R1));
    c.emit_op1(word ? MOV_S32 : MOV, reg(S4), reg(R0));
    Jump* end = c.emit_jump(JUMP);

    set_label(by_zero, c.emit_label());
    // The division was jumped over, so R0 still holds the dividend, which becomes the remainder.
    c.emit_op1(word ? MOV_S32 : MOV, reg(S3), reg(R0));
    if (is_signed) {
        // -1 for a dividend that is not negative, +1 for a negative one.
        c.emit_op2(XOR, reg(R2), reg(R0), imm(-1));
        // Spreads the inverted sign bit over the register. A dividend of 5 gives -1, and the or
        // with 1 keeps -1; a dividend of -5 gives 0, and the or makes it 1.
        c.emit_op2(MASHR, reg(R2), reg(R2), imm(63));
        c.emit_op2(OR, reg(S4), reg(R2), imm(1));
    } else {
        c.emit_op1(MOV, reg(S4), imm(-1));
    }
    set_label(end, c.emit_label());
}

} // namespace N64Velkor
