#include "mipsdec/decoder.h"

#include <array>
#include <atomic>
#include <cstdio>

#include "instr_info.h"

namespace mipsdec {
namespace {

// Bit set of the enabled pseudo-instructions; read on every decode of an affected encoding.
enum PseudoBit : std::uint8_t {
    pseudo_b = 1 << 0,
    pseudo_bal = 1 << 1,
    pseudo_beqz = 1 << 2,
    pseudo_bnez = 1 << 3,
    pseudo_move = 1 << 4,
    pseudo_not = 1 << 5,
    pseudo_negu = 1 << 6,
    pseudo_all = 0x7F,
};

std::atomic<std::uint8_t> g_pseudo_bits{pseudo_all};

bool pseudo_on(PseudoBit bit) { return (g_pseudo_bits.load(std::memory_order_relaxed) & bit) != 0; }

constexpr std::uint32_t field_rs(std::uint32_t w) { return (w >> 21) & 31; }
constexpr std::uint32_t field_rt(std::uint32_t w) { return (w >> 16) & 31; }
constexpr std::uint32_t field_rd(std::uint32_t w) { return (w >> 11) & 31; }
constexpr std::uint32_t field_sa(std::uint32_t w) { return (w >> 6) & 31; }

// Returns `id` when the bits of `mask` are all zero in `w`, else invalid.
constexpr InstrId zero_bits(std::uint32_t w, std::uint32_t mask, InstrId id) {
    return (w & mask) == 0 ? id : InstrId::invalid;
}

constexpr std::uint32_t mask_rs = 31u << 21;
constexpr std::uint32_t mask_rt = 31u << 16;
constexpr std::uint32_t mask_rd = 31u << 11;
constexpr std::uint32_t mask_sa = 31u << 6;
constexpr std::uint32_t mask_low11 = 0x7FF;

InstrId decode_special(std::uint32_t w) {
    using I = InstrId;
    switch (w & 63) {
    case 0: return zero_bits(w, mask_rs, I::sll);
    case 2: return zero_bits(w, mask_rs, I::srl);
    case 3: return zero_bits(w, mask_rs, I::sra);
    case 4: return zero_bits(w, mask_sa, I::sllv);
    case 6: return zero_bits(w, mask_sa, I::srlv);
    case 7: return zero_bits(w, mask_sa, I::srav);
    case 8: return zero_bits(w, mask_rt | mask_rd | mask_sa, I::jr);
    case 9: return zero_bits(w, mask_rt | mask_sa, I::jalr);
    case 12: return I::syscall;
    case 13: return I::break_;
    case 15: return zero_bits(w, 0x03FFFFC0, I::sync);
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
        if (field_sa(w) != 0) return I::invalid;
        return field_rt(w) == 0 && pseudo_on(pseudo_move) ? I::move : I::addu;
    case 34: return zero_bits(w, mask_sa, I::sub);
    case 35:
        if (field_sa(w) != 0) return I::invalid;
        return field_rs(w) == 0 && pseudo_on(pseudo_negu) ? I::negu : I::subu;
    case 36: return zero_bits(w, mask_sa, I::and_);
    case 37:
        if (field_sa(w) != 0) return I::invalid;
        return field_rt(w) == 0 && pseudo_on(pseudo_move) ? I::move : I::or_;
    case 38: return zero_bits(w, mask_sa, I::xor_);
    case 39:
        if (field_sa(w) != 0) return I::invalid;
        return field_rt(w) == 0 && pseudo_on(pseudo_not) ? I::not_ : I::nor;
    case 42: return zero_bits(w, mask_sa, I::slt);
    case 43: return zero_bits(w, mask_sa, I::sltu);
    case 44: return zero_bits(w, mask_sa, I::dadd);
    case 45:
        if (field_sa(w) != 0) return I::invalid;
        return field_rt(w) == 0 && pseudo_on(pseudo_move) ? I::move : I::daddu;
    case 46: return zero_bits(w, mask_sa, I::dsub);
    case 47: return zero_bits(w, mask_sa, I::dsubu);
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

InstrId decode_regimm(std::uint32_t w) {
    using I = InstrId;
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
    case 17: return field_rs(w) == 0 && pseudo_on(pseudo_bal) ? I::bal : I::bgezal;
    case 18: return I::bltzall;
    case 19: return I::bgezall;
    default: return I::invalid;
    }
}

// The four branch forms of a coprocessor, selected by the nd and tf bits; the cc bits must be 0.
InstrId decode_cop_branch(std::uint32_t w, InstrId false_form) {
    const std::uint32_t rt = field_rt(w);
    if (rt > 3) return InstrId::invalid;
    // The identities are laid out f, t, fl, tl.
    return static_cast<InstrId>(static_cast<unsigned>(false_form) + rt);
}

InstrId decode_cop0(std::uint32_t w) {
    using I = InstrId;
    const std::uint32_t rs = field_rs(w);
    if (rs >= 16) {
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
InstrId decode_cop1_float(std::uint32_t w, bool is_double) {
    using I = InstrId;
    const std::uint32_t funct = w & 63;
    const I base = is_double ? I::add_d : I::add_s;
    auto at = [base](unsigned offset) { return static_cast<I>(static_cast<unsigned>(base) + offset); };
    if (funct < 4) return at(funct);
    if (funct < 16) return zero_bits(w, mask_rt, at(funct));
    if (funct >= 48) return zero_bits(w, mask_sa, at(19 + (funct - 48)));
    switch (funct) {
    case 32: return is_double ? zero_bits(w, mask_rt, I::cvt_s_d) : I::invalid;
    case 33: return is_double ? I::invalid : zero_bits(w, mask_rt, I::cvt_d_s);
    case 36: return zero_bits(w, mask_rt, is_double ? I::cvt_w_d : I::cvt_w_s);
    case 37: return zero_bits(w, mask_rt, is_double ? I::cvt_l_d : I::cvt_l_s);
    default: return I::invalid;
    }
}

InstrId decode_cop1(std::uint32_t w) {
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

InstrId decode_cop2(std::uint32_t w) {
    using I = InstrId;
    const std::uint32_t rs = field_rs(w);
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
constexpr std::array<InstrId, 64> primary_table = [] {
    using I = InstrId;
    std::array<InstrId, 64> t{};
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

// The arithmetic layouts that decode_cop1_float and decode_cop_branch rely on.
constexpr unsigned id_index(InstrId id) { return static_cast<unsigned>(id); }
static_assert(id_index(InstrId::floor_w_s) == id_index(InstrId::add_s) + 15);
static_assert(id_index(InstrId::c_f_s) == id_index(InstrId::add_s) + 19);
static_assert(id_index(InstrId::c_ngt_s) == id_index(InstrId::add_s) + 34);
static_assert(id_index(InstrId::floor_w_d) == id_index(InstrId::add_d) + 15);
static_assert(id_index(InstrId::c_f_d) == id_index(InstrId::add_d) + 19);
static_assert(id_index(InstrId::c_ngt_d) == id_index(InstrId::add_d) + 34);
static_assert(id_index(InstrId::bc0tl) == id_index(InstrId::bc0f) + 3);
static_assert(id_index(InstrId::bc1tl) == id_index(InstrId::bc1f) + 3);
static_assert(id_index(InstrId::bc2tl) == id_index(InstrId::bc2f) + 3);

} // namespace

namespace detail {
constinit const std::array<std::uint8_t, instr_id_count> instr_flags = [] {
    std::array<std::uint8_t, instr_id_count> flags{};
    for (std::size_t i = 0; i < instr_id_count; ++i) flags[i] = static_cast<std::uint8_t>(info_table[i].flags);
    return flags;
}();
} // namespace detail

void set_pseudo_options(const PseudoOptions& o) {
    std::uint8_t bits = 0;
    if (o.b) bits |= pseudo_b;
    if (o.bal) bits |= pseudo_bal;
    if (o.beqz) bits |= pseudo_beqz;
    if (o.bnez) bits |= pseudo_bnez;
    if (o.move) bits |= pseudo_move;
    if (o.not_) bits |= pseudo_not;
    if (o.negu) bits |= pseudo_negu;
    g_pseudo_bits.store(bits, std::memory_order_relaxed);
}

PseudoOptions pseudo_options() {
    const std::uint8_t bits = g_pseudo_bits.load(std::memory_order_relaxed);
    PseudoOptions o;
    o.b = bits & pseudo_b;
    o.bal = bits & pseudo_bal;
    o.beqz = bits & pseudo_beqz;
    o.bnez = bits & pseudo_bnez;
    o.move = bits & pseudo_move;
    o.not_ = bits & pseudo_not;
    o.negu = bits & pseudo_negu;
    return o;
}

InstrId decode_id(std::uint32_t w) {
    using I = InstrId;
    if (w == 0) return I::nop;
    switch (w >> 26) {
    case 0: return decode_special(w);
    case 1: return decode_regimm(w);
    case 4:
        if (field_rt(w) == 0) {
            if (field_rs(w) == 0 && pseudo_on(pseudo_b)) return I::b;
            if (pseudo_on(pseudo_beqz)) return I::beqz;
        }
        return I::beq;
    case 5: return field_rt(w) == 0 && pseudo_on(pseudo_bnez) ? I::bnez : I::bne;
    case 6: return zero_bits(w, mask_rt, I::blez);
    case 7: return zero_bits(w, mask_rt, I::bgtz);
    case 15: return zero_bits(w, mask_rs, I::lui);
    case 16: return decode_cop0(w);
    case 17: return decode_cop1(w);
    case 18: return decode_cop2(w);
    case 22: return zero_bits(w, mask_rt, I::blezl);
    case 23: return zero_bits(w, mask_rt, I::bgtzl);
    default: return primary_table[w >> 26];
    }
}

const char* instr_name(InstrId id) { return detail::info(id).name; }
const char* gpr_name(unsigned n) {
    static constexpr const char* names[32] = {
        "$zero", "$at", "$v0", "$v1", "$a0", "$a1", "$a2", "$a3", "$t0", "$t1", "$t2",
        "$t3",   "$t4", "$t5", "$t6", "$t7", "$s0", "$s1", "$s2", "$s3", "$s4", "$s5",
        "$s6",   "$s7", "$t8", "$t9", "$k0", "$k1", "$gp", "$sp", "$fp", "$ra",
    };
    return names[n & 31];
}

std::uint32_t Instruction::target_vram() const {
    if (id_ == InstrId::j || id_ == InstrId::jal) {
        return ((vram_ + 4) & 0xF0000000u) | (jump_field() << 2);
    }
    if (is_branch()) {
        return vram_ + 4 + (static_cast<std::uint32_t>(signed_immediate()) << 2);
    }
    return 0;
}

std::size_t Instruction::disassemble(char* out, std::size_t size) const {
    using detail::Format;
    const char* name = this->name();
    const Format format = detail::info(id_).format;
    const std::uint32_t w = word_;
    const char* rs = gpr_name(this->rs());
    const char* rt = gpr_name(this->rt());
    const char* rd = gpr_name(this->rd());
    const int simm = signed_immediate();
    const unsigned uimm = immediate();
    const unsigned target = target_vram();
    char ops[64];
    ops[0] = '\0';
    switch (format) {
    case Format::none: break;
    case Format::rd_rt_sa: std::snprintf(ops, sizeof ops, "%s, %s, 0x%x", rd, rt, unsigned{sa()}); break;
    case Format::rd_rt_rs: std::snprintf(ops, sizeof ops, "%s, %s, %s", rd, rt, rs); break;
    case Format::rd_rs_rt: std::snprintf(ops, sizeof ops, "%s, %s, %s", rd, rs, rt); break;
    case Format::rd_rs: std::snprintf(ops, sizeof ops, "%s, %s", rd, rs); break;
    case Format::rd_rt: std::snprintf(ops, sizeof ops, "%s, %s", rd, rt); break;
    case Format::rd: std::snprintf(ops, sizeof ops, "%s", rd); break;
    case Format::rs: std::snprintf(ops, sizeof ops, "%s", rs); break;
    case Format::rs_rt: std::snprintf(ops, sizeof ops, "%s, %s", rs, rt); break;
    case Format::zero_rs_rt: std::snprintf(ops, sizeof ops, "$zero, %s, %s", rs, rt); break;
    case Format::jalr:
        if (this->rd() == 31) std::snprintf(ops, sizeof ops, "%s", rs);
        else std::snprintf(ops, sizeof ops, "%s, %s", rd, rs);
        break;
    case Format::code20:
        if (((w >> 6) & 0xFFFFF) != 0) std::snprintf(ops, sizeof ops, "0x%x", (w >> 6) & 0xFFFFF);
        break;
    case Format::break_codes: {
        const unsigned high = (w >> 16) & 0x3FF;
        const unsigned low = (w >> 6) & 0x3FF;
        if (low != 0) std::snprintf(ops, sizeof ops, "0x%x, 0x%x", high, low);
        else if (high != 0) std::snprintf(ops, sizeof ops, "0x%x", high);
        break;
    }
    case Format::rs_rt_code: {
        const unsigned code = (w >> 6) & 0x3FF;
        if (code != 0) std::snprintf(ops, sizeof ops, "%s, %s, 0x%x", rs, rt, code);
        else std::snprintf(ops, sizeof ops, "%s, %s", rs, rt);
        break;
    }
    case Format::rs_simm: std::snprintf(ops, sizeof ops, "%s, %d", rs, simm); break;
    case Format::rs_rt_label: std::snprintf(ops, sizeof ops, "%s, %s, L_%08X", rs, rt, target); break;
    case Format::rs_label: std::snprintf(ops, sizeof ops, "%s, L_%08X", rs, target); break;
    case Format::label: std::snprintf(ops, sizeof ops, "L_%08X", target); break;
    case Format::address: std::snprintf(ops, sizeof ops, "0x%08X", target); break;
    case Format::rt_rs_simm: std::snprintf(ops, sizeof ops, "%s, %s, %d", rt, rs, simm); break;
    case Format::rt_rs_uimm: std::snprintf(ops, sizeof ops, "%s, %s, 0x%x", rt, rs, uimm); break;
    case Format::rt_uimm: std::snprintf(ops, sizeof ops, "%s, 0x%x", rt, uimm); break;
    case Format::rt_mem: std::snprintf(ops, sizeof ops, "%s, %d(%s)", rt, simm, rs); break;
    case Format::ft_mem: std::snprintf(ops, sizeof ops, "$f%u, %d(%s)", unsigned{ft()}, simm, rs); break;
    case Format::cop_mem: std::snprintf(ops, sizeof ops, "$%u, %d(%s)", unsigned{this->rt()}, simm, rs); break;
    case Format::cache_mem: std::snprintf(ops, sizeof ops, "0x%x, %d(%s)", unsigned{this->rt()}, simm, rs); break;
    case Format::rt_cop_reg: std::snprintf(ops, sizeof ops, "%s, $%u", rt, unsigned{this->rd()}); break;
    case Format::rt_fs: std::snprintf(ops, sizeof ops, "%s, $f%u", rt, unsigned{fs()}); break;
    case Format::fd_fs_ft:
        std::snprintf(ops, sizeof ops, "$f%u, $f%u, $f%u", unsigned{fd()}, unsigned{fs()}, unsigned{ft()});
        break;
    case Format::fd_fs: std::snprintf(ops, sizeof ops, "$f%u, $f%u", unsigned{fd()}, unsigned{fs()}); break;
    case Format::fs_ft: std::snprintf(ops, sizeof ops, "$f%u, $f%u", unsigned{fs()}, unsigned{ft()}); break;
    case Format::cop_code: std::snprintf(ops, sizeof ops, "0x%x", w & 0x01FFFFFF); break;
    }
    int length = ops[0] == '\0' ? std::snprintf(out, size, "%s", name)
                                : std::snprintf(out, size, "%-10s %s", name, ops);
    return length < 0 ? 0 : static_cast<std::size_t>(length);
}

std::string Instruction::disassemble() const {
    char text[96];
    const std::size_t length = disassemble(text, sizeof text);
    return std::string(text, length < sizeof text ? length : sizeof text - 1);
}

} // namespace mipsdec
