// The decoder's identities written as plain nested switches on the opcode fields: the reference
// that the table-driven decoder is checked against.
#pragma once

#include <array>
#include <cstdint>

#include "mipsdec/decoder.h"

namespace mipsdec_test::reference {

using mipsdec::InstrId;
using mipsdec::PseudoOptions;

// The accessors return a field shifted down to 0-31: 0x00A03025 has rs 5, rt 0, rd 6 and sa 0.
inline constexpr std::uint32_t field_rs(std::uint32_t w) { return (w >> 21) & 31; }
inline constexpr std::uint32_t field_rt(std::uint32_t w) { return (w >> 16) & 31; }
inline constexpr std::uint32_t field_rd(std::uint32_t w) { return (w >> 11) & 31; }
inline constexpr std::uint32_t field_sa(std::uint32_t w) { return (w >> 6) & 31; }

// Returns `id` when the bits of `mask` are all zero in `w`, else invalid.
inline constexpr InstrId zero_bits(std::uint32_t w, std::uint32_t mask, InstrId id) {
    // For example 0x00200000 has rs = 1, so testing it with mask_rs gives invalid instead of sll.
    return (w & mask) == 0 ? id : InstrId::invalid;
}

// The masks stay in word position, unlike the field_ results, so several can be ORed and tested
// with one AND.
inline constexpr std::uint32_t mask_rs = 31u << 21;
inline constexpr std::uint32_t mask_rt = 31u << 16;
inline constexpr std::uint32_t mask_rd = 31u << 11;
inline constexpr std::uint32_t mask_sa = 31u << 6;
// Covers sa and the function code together, the bits that the coprocessor register moves must
// leave zero.
inline constexpr std::uint32_t mask_low11 = 0x7FF;

// The low six bits choose the instruction, then the fields it does not use must be zero. Function
// codes without a case, such as 1 and 5, are invalid.
inline InstrId decode_special(std::uint32_t w, const PseudoOptions& o) {
    using I = InstrId;
    switch (w & 63) {
    // Constant shifts take their amount from sa, so rs is the unused field. The zero word never
    // gets here, as decode_id has already returned nop; 0x00000040 does, and is sll.
    case 0: return zero_bits(w, mask_rs, I::sll);
    case 2: return zero_bits(w, mask_rs, I::srl);
    case 3: return zero_bits(w, mask_rs, I::sra);
    // Variable shifts take the amount from rs, so here sa must be zero instead.
    case 4: return zero_bits(w, mask_sa, I::sllv);
    case 6: return zero_bits(w, mask_sa, I::srlv);
    case 7: return zero_bits(w, mask_sa, I::srav);
    // Only rs is free. 0x03E00408 has sa = 16 and is therefore invalid.
    case 8: return zero_bits(w, mask_rt | mask_rd | mask_sa, I::jr);
    // Unlike jr, rd may be nonzero: it names the link register.
    case 9: return zero_bits(w, mask_rt | mask_sa, I::jalr);
    // syscall and break_ carry a free code field, so no bits are checked.
    case 12: return I::syscall;
    case 13: return I::break_;
    // Everything between the opcode and the function code must be zero, which leaves 0x0000000F as
    // the one sync word.
    case 15: return zero_bits(w, 0x03FFFFC0, I::sync);
    // The moves from HI and LO use rd alone, and the moves to them use rs alone, hence the two
    // different masks.
    case 16: return zero_bits(w, mask_rs | mask_rt | mask_sa, I::mfhi);
    case 17: return zero_bits(w, mask_rt | mask_rd | mask_sa, I::mthi);
    case 18: return zero_bits(w, mask_rs | mask_rt | mask_sa, I::mflo);
    case 19: return zero_bits(w, mask_rt | mask_rd | mask_sa, I::mtlo);
    case 20: return zero_bits(w, mask_sa, I::dsllv);
    case 22: return zero_bits(w, mask_sa, I::dsrlv);
    case 23: return zero_bits(w, mask_sa, I::dsrav);
    case 24: return zero_bits(w, mask_rd | mask_sa, I::mult);
    case 25: return zero_bits(w, mask_rd | mask_sa, I::multu);
    case 26: return zero_bits(w, mask_rd | mask_sa, I::div);
    case 27: return zero_bits(w, mask_rd | mask_sa, I::divu);
    case 28: return zero_bits(w, mask_rd | mask_sa, I::dmult);
    case 29: return zero_bits(w, mask_rd | mask_sa, I::dmultu);
    case 30: return zero_bits(w, mask_rd | mask_sa, I::ddiv);
    case 31: return zero_bits(w, mask_rd | mask_sa, I::ddivu);
    case 32: return zero_bits(w, mask_sa, I::add);
    case 33:
        // The sa check comes before the pseudo choice, so a nonzero sa is invalid under every
        // option set.
        if (field_sa(w) != 0) return I::invalid;
        // Only a zero rt makes a move. With rs zero and rt nonzero the word stays addu, and the
        // or_ and daddu cases follow the same rule.
        return field_rt(w) == 0 && o.move ? I::move : I::addu;
    case 34: return zero_bits(w, mask_sa, I::sub);
    case 35:
        if (field_sa(w) != 0) return I::invalid;
        // negu looks at rs, not rt, because it is a subtraction from $zero: 0x00031023 has rs 0
        // and rt 3.
        return field_rs(w) == 0 && o.negu ? I::negu : I::subu;
    case 36: return zero_bits(w, mask_sa, I::and_);
    case 37:
        if (field_sa(w) != 0) return I::invalid;
        return field_rt(w) == 0 && o.move ? I::move : I::or_;
    case 38: return zero_bits(w, mask_sa, I::xor_);
    case 39:
        if (field_sa(w) != 0) return I::invalid;
        return field_rt(w) == 0 && o.not_ ? I::not_ : I::nor;
    case 42: return zero_bits(w, mask_sa, I::slt);
    case 43: return zero_bits(w, mask_sa, I::sltu);
    case 44: return zero_bits(w, mask_sa, I::dadd);
    case 45:
        if (field_sa(w) != 0) return I::invalid;
        return field_rt(w) == 0 && o.move ? I::move : I::daddu;
    case 46: return zero_bits(w, mask_sa, I::dsub);
    case 47: return zero_bits(w, mask_sa, I::dsubu);
    // The traps, like syscall, have a code field in bits 6-15 that may hold anything.
    case 48: return I::tge;
    case 49: return I::tgeu;
    case 50: return I::tlt;
    case 51: return I::tltu;
    case 52: return I::teq;
    case 54: return I::tne;
    case 56: return zero_bits(w, mask_rs, I::dsll);
    case 58: return zero_bits(w, mask_rs, I::dsrl);
    case 59: return zero_bits(w, mask_rs, I::dsra);
    case 60: return zero_bits(w, mask_rs, I::dsll32);
    case 62: return zero_bits(w, mask_rs, I::dsrl32);
    case 63: return zero_bits(w, mask_rs, I::dsra32);
    default: return I::invalid;
    }
}

inline InstrId decode_regimm(std::uint32_t w, const PseudoOptions& o) {
    using I = InstrId;
    // REGIMM uses rt as its selector, and the low 16 bits are an offset or immediate, so nothing
    // else is checked.
    switch (field_rt(w)) {
    case 0: return I::bltz;
    case 1: return I::bgez;
    case 2: return I::bltzl;
    case 3: return I::bgezl;
    case 8: return I::tgei;
    case 9: return I::tgeiu;
    case 10: return I::tlti;
    case 11: return I::tltiu;
    case 12: return I::teqi;
    case 14: return I::tnei;
    case 16: return I::bltzal;
    // 0x04110005 has rs 0 and becomes bal when that option is on; 0x04910005 has rs 4 and stays
    // bgezal.
    case 17: return field_rs(w) == 0 && o.bal ? I::bal : I::bgezal;
    case 18: return I::bltzall;
    case 19: return I::bgezall;
    default: return I::invalid;
    }
}

// The four branch forms of a coprocessor, selected by the nd and tf bits; the cc bits must be 0.
inline InstrId decode_cop_branch(std::uint32_t w, InstrId false_form) {
    const std::uint32_t rt = field_rt(w);
    // 0x45010003 has rt 1 and is bc1t, while 0x45040003 has rt 4, a condition-code bit, and is
    // invalid.
    if (rt > 3) return InstrId::invalid;
    // The identities are laid out f, t, fl, tl.
    return static_cast<InstrId>(static_cast<unsigned>(false_form) + rt);
}

inline InstrId decode_cop0(std::uint32_t w) {
    using I = InstrId;
    const std::uint32_t rs = field_rs(w);
    if (rs >= 16) {
        // The mask covers bits 6-24 and so includes the low four bits of rs. Of the values 16 to
        // 31 only 16 passes, and the function code then decides: 0x42000018 is eret.
        if ((w & 0x01FFFFC0) != 0) return I::invalid;
        switch (w & 63) {
        case 1: return I::tlbr;
        case 2: return I::tlbwi;
        case 6: return I::tlbwr;
        case 8: return I::tlbp;
        case 24: return I::eret;
        default: return I::invalid;
        }
    }
    switch (rs) {
    case 0: return zero_bits(w, mask_low11, I::mfc0);
    case 1: return zero_bits(w, mask_low11, I::dmfc0);
    case 4: return zero_bits(w, mask_low11, I::mtc0);
    case 5: return zero_bits(w, mask_low11, I::dmtc0);
    case 8: return decode_cop_branch(w, I::bc0f);
    default: return I::invalid;
    }
}

// Function codes 0-15 and 32-63 of the S and D formats, laid out alike from add_s and add_d.
inline InstrId decode_cop1_float(std::uint32_t w, bool is_double) {
    using I = InstrId;
    const std::uint32_t funct = w & 63;
    const I base = is_double ? I::add_d : I::add_s;
    // Adding to the base works only while InstrId lists the S and D identities in the same order,
    // without gaps; reordering the enum would silently change what this returns.
    auto at = [base](unsigned offset) { return static_cast<I>(static_cast<unsigned>(base) + offset); };
    // Functions 0-3 take a second operand in the rt position; 4-15 take one operand, so there rt
    // must be zero.
    if (funct < 4) return at(funct);
    if (funct < 16) return zero_bits(w, mask_rt, at(funct));
    // The sixteen compares start 19 places after the base: 0x4622003A has function 58, offset 19 +
    // 10 = 29, which is c.seq.d. A nonzero sa would hold a condition code or reach fd, and is
    // invalid.
    if (funct >= 48) return zero_bits(w, mask_sa, at(19 + (funct - 48)));
    switch (funct) {
    // A conversion to the format the operand already has is invalid, so 32 exists only for D and
    // 33 only for S.
    case 32: return is_double ? zero_bits(w, mask_rt, I::cvt_s_d) : I::invalid;
    case 33: return is_double ? I::invalid : zero_bits(w, mask_rt, I::cvt_d_s);
    case 36: return zero_bits(w, mask_rt, is_double ? I::cvt_w_d : I::cvt_w_s);
    case 37: return zero_bits(w, mask_rt, is_double ? I::cvt_l_d : I::cvt_l_s);
    default: return I::invalid;
    }
}

inline InstrId decode_cop1(std::uint32_t w) {
    using I = InstrId;
    switch (field_rs(w)) {
    case 0: return zero_bits(w, mask_low11, I::mfc1);
    case 1: return zero_bits(w, mask_low11, I::dmfc1);
    case 2: return zero_bits(w, mask_low11, I::cfc1);
    case 4: return zero_bits(w, mask_low11, I::mtc1);
    case 5: return zero_bits(w, mask_low11, I::dmtc1);
    case 6: return zero_bits(w, mask_low11, I::ctc1);
    case 8: return decode_cop_branch(w, I::bc1f);
    case 16: return decode_cop1_float(w, false);
    case 17: return decode_cop1_float(w, true);
    // The W and L formats have only the conversions to S and D; 0x46800000, an add on W, is
    // invalid.
    case 20:
    case 21: {
        const bool is_long = field_rs(w) == 21;
        if ((w & mask_rt) != 0) return I::invalid;
        switch (w & 63) {
        case 32: return is_long ? I::cvt_s_l : I::cvt_s_w;
        case 33: return is_long ? I::cvt_d_l : I::cvt_d_w;
        default: return I::invalid;
        }
    }
    default: return I::invalid;
    }
}

inline InstrId decode_cop2(std::uint32_t w) {
    using I = InstrId;
    const std::uint32_t rs = field_rs(w);
    // Every word with the top bit of rs set is accepted as cop2 whatever its other bits, unlike in
    // decode_cop0, which checks them.
    if (rs >= 16) return I::cop2;
    switch (rs) {
    case 0: return zero_bits(w, mask_low11, I::mfc2);
    case 1: return zero_bits(w, mask_low11, I::dmfc2);
    case 2: return zero_bits(w, mask_low11, I::cfc2);
    case 4: return zero_bits(w, mask_low11, I::mtc2);
    case 5: return zero_bits(w, mask_low11, I::dmtc2);
    case 6: return zero_bits(w, mask_low11, I::ctc2);
    case 8: return decode_cop_branch(w, I::bc2f);
    default: return I::invalid;
    }
}

// Identities of the primary opcodes that need no further field checks; invalid marks the
// opcodes decoded by a function of their own or reserved.
inline constexpr std::array<InstrId, 64> primary_table = [] {
    using I = InstrId;
    std::array<InstrId, 64> t{};
    // The fill makes each slot not assigned below invalid, whatever enumerator has the value 0.
    t.fill(I::invalid);
    t[2] = I::j;
    t[3] = I::jal;
    t[8] = I::addi;
    t[9] = I::addiu;
    t[10] = I::slti;
    t[11] = I::sltiu;
    t[12] = I::andi;
    t[13] = I::ori;
    t[14] = I::xori;
    // The likely branches have no pseudo forms, so even 0x50000003, with both registers $zero,
    // stays beql.
    t[20] = I::beql;
    t[21] = I::bnel;
    t[24] = I::daddi;
    t[25] = I::daddiu;
    t[26] = I::ldl;
    t[27] = I::ldr;
    t[32] = I::lb;
    t[33] = I::lh;
    t[34] = I::lwl;
    t[35] = I::lw;
    t[36] = I::lbu;
    t[37] = I::lhu;
    t[38] = I::lwr;
    t[39] = I::lwu;
    t[40] = I::sb;
    t[41] = I::sh;
    t[42] = I::swl;
    t[43] = I::sw;
    t[44] = I::sdl;
    t[45] = I::sdr;
    t[46] = I::swr;
    t[47] = I::cache;
    t[48] = I::ll;
    t[49] = I::lwc1;
    t[50] = I::lwc2;
    t[52] = I::lld;
    t[53] = I::ldc1;
    t[54] = I::ldc2;
    t[55] = I::ld;
    t[56] = I::sc;
    t[57] = I::swc1;
    t[58] = I::swc2;
    t[60] = I::scd;
    t[61] = I::sdc1;
    t[62] = I::sdc2;
    t[63] = I::sd;
    return t;
}();

inline InstrId decode_id(std::uint32_t w, const PseudoOptions& o) {
    using I = InstrId;
    // Tested first, since the zero word would otherwise decode as sll. No option controls nop.
    if (w == 0) return I::nop;
    switch (w >> 26) {
    case 0: return decode_special(w, o);
    case 1: return decode_regimm(w, o);
    case 4:
        if (field_rt(w) == 0) {
            // b is tried before beqz because its words meet both conditions. With b off and beqz
            // on, 0x10000003 is beqz; with both off it is beq.
            if (field_rs(w) == 0 && o.b) return I::b;
            if (o.beqz) return I::beqz;
        }
        return I::beq;
    // There is no counterpart to b here: bne with both registers $zero is bnez or bne, depending
    // on the option.
    case 5: return field_rt(w) == 0 && o.bnez ? I::bnez : I::bne;
    case 6: return zero_bits(w, mask_rt, I::blez);
    case 7: return zero_bits(w, mask_rt, I::bgtz);
    case 15: return zero_bits(w, mask_rs, I::lui);
    case 16: return decode_cop0(w);
    case 17: return decode_cop1(w);
    case 18: return decode_cop2(w);
    case 22: return zero_bits(w, mask_rt, I::blezl);
    case 23: return zero_bits(w, mask_rt, I::bgtzl);
    // The shift leaves 0 to 63, so the index is always in range. Reserved opcodes such as 19, 28
    // and 51 find the filled-in invalid.
    default: return primary_table[w >> 26];
    }
}

} // namespace mipsdec_test::reference
