#include "mipsdec/decoder.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <utility>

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
    pseudo_always = 0x80, // never an option: the all-zero word's nop
};

// The pseudo-instructions that are off, as bits 32-38 of detail::pseudo_off, and bit 40, which
// that word always has and which stands in a leaf's mask when it has no alternative.
constexpr std::uint64_t alt_never = std::uint64_t{0x100} << 32;
constexpr std::uint64_t off_bits(std::uint8_t pseudo_on) {
    return (std::uint64_t{static_cast<std::uint8_t>(~pseudo_on & pseudo_all)} << 32) | alt_never;
}

constexpr std::uint32_t mask_rs = 31u << 21;
constexpr std::uint32_t mask_rt = 31u << 16;
constexpr std::uint32_t mask_rd = 31u << 11;
constexpr std::uint32_t mask_sa = 31u << 6;
constexpr std::uint32_t mask_low11 = 0x7FF;

// One entry of the table as it is built. An inner entry sends the decoder to the `next` entry
// plus the field (w >> shift) & mask; a leaf sends it to itself (mask 0). Every word takes two
// steps from its primary opcode's entry, the deepest path (COP1, format, function) being that
// long. At the leaf: any bit of `zero_mask` set makes the word invalid; otherwise alt1, then alt2,
// replace `id` when the word's bits under their mask are zero and their pseudo-instruction is on.
struct Entry {
    std::uint32_t zero_mask = 0;
    std::uint32_t alt1_mask = 0;
    std::uint32_t alt2_mask = 0;
    InstrId id = InstrId::invalid;
    InstrId alt1 = InstrId::invalid;
    InstrId alt2 = InstrId::invalid;
    std::uint8_t alt1_bit = 0;
    std::uint8_t alt2_bit = 0;
    std::uint16_t next = 0;
    std::uint8_t shift = 0;
    std::uint8_t mask = 0;
};

// Where each level starts in the table.
enum Level : std::uint16_t {
    level_primary = 0,                  // 64 primary opcodes
    level_special = 64,                 // 64 function codes
    level_regimm = level_special + 64,  // 32 rt values
    level_cop0 = level_regimm + 32,     // 32 rs values
    level_cop0_co = level_cop0 + 32,    // 64 function codes
    level_bc0 = level_cop0_co + 64,     // 32 rt values
    level_cop1 = level_bc0 + 32,        // 32 rs values
    level_bc1 = level_cop1 + 32,        // 32 rt values
    level_cop1_s = level_bc1 + 32,      // 64 function codes of each format
    level_cop1_d = level_cop1_s + 64,
    level_cop1_w = level_cop1_d + 64,
    level_cop1_l = level_cop1_w + 64,
    level_cop2 = level_cop1_l + 64,     // 32 rs values
    level_bc2 = level_cop2 + 32,        // 32 rt values
    table_size = level_bc2 + 32,
};
static_assert(table_size == detail::decode_table_size);

constexpr unsigned id_index(InstrId id) { return static_cast<unsigned>(id); }
constexpr InstrId id_at(InstrId base, unsigned offset) { return static_cast<InstrId>(id_index(base) + offset); }

constexpr std::array<Entry, table_size> decode_table = [] {
    using I = InstrId;
    std::array<Entry, table_size> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i].next = static_cast<std::uint16_t>(i);
    auto leaf = [&t](unsigned at, InstrId id, std::uint32_t zero_mask = 0) -> Entry& {
        t[at].id = id;
        t[at].zero_mask = zero_mask;
        return t[at];
    };
    auto inner = [&t](unsigned at, Level level, unsigned shift, unsigned mask) {
        t[at].next = level;
        t[at].shift = static_cast<std::uint8_t>(shift);
        t[at].mask = static_cast<std::uint8_t>(mask);
    };
    auto alt1 = [](Entry& e, InstrId id, std::uint32_t mask, PseudoBit bit) {
        e.alt1 = id;
        e.alt1_mask = mask;
        e.alt1_bit = bit;
    };
    auto alt2 = [](Entry& e, InstrId id, std::uint32_t mask, PseudoBit bit) {
        e.alt2 = id;
        e.alt2_mask = mask;
        e.alt2_bit = bit;
    };
    // The four branch forms of a coprocessor by rt (f, t, fl, tl); the cc bits must be 0.
    auto cop_branches = [&](Level level, InstrId false_form) {
        for (unsigned rt = 0; rt < 4; ++rt) leaf(level + rt, id_at(false_form, rt));
    };

    // The register moves of COP1 and COP2 by rs (mfc, dmfc, cfc at 0-2, mtc, dmtc, ctc at 4-6) and
    // their branches at rs 8.
    auto cop_moves = [&](Level level, std::array<InstrId, 6> moves, Level branches) {
        for (unsigned i = 0; i < 6; ++i) leaf(level + (i < 3 ? i : i + 1), moves[i], mask_low11);
        inner(level + 8, branches, 16, 31);
    };

    // Primary opcodes.
    inner(level_primary + 0, level_special, 0, 63);
    inner(level_primary + 1, level_regimm, 16, 31);
    leaf(level_primary + 2, I::j);
    leaf(level_primary + 3, I::jal);
    {
        Entry& beq = leaf(level_primary + 4, I::beq);
        alt1(beq, I::b, mask_rs | mask_rt, pseudo_b);
        alt2(beq, I::beqz, mask_rt, pseudo_beqz);
    }
    alt1(leaf(level_primary + 5, I::bne), I::bnez, mask_rt, pseudo_bnez);
    leaf(level_primary + 6, I::blez, mask_rt);
    leaf(level_primary + 7, I::bgtz, mask_rt);
    leaf(level_primary + 15, I::lui, mask_rs);
    inner(level_primary + 16, level_cop0, 21, 31);
    inner(level_primary + 17, level_cop1, 21, 31);
    inner(level_primary + 18, level_cop2, 21, 31);
    leaf(level_primary + 22, I::blezl, mask_rt);
    leaf(level_primary + 23, I::bgtzl, mask_rt);
    constexpr std::pair<unsigned, InstrId> plain[] = {
        {8, I::addi},   {9, I::addiu}, {10, I::slti}, {11, I::sltiu}, {12, I::andi}, {13, I::ori},  {14, I::xori},
        {20, I::beql},  {21, I::bnel}, {24, I::daddi}, {25, I::daddiu}, {26, I::ldl}, {27, I::ldr}, {32, I::lb},
        {33, I::lh},    {34, I::lwl},  {35, I::lw},   {36, I::lbu},   {37, I::lhu},  {38, I::lwr},  {39, I::lwu},
        {40, I::sb},    {41, I::sh},   {42, I::swl},  {43, I::sw},    {44, I::sdl},  {45, I::sdr},  {46, I::swr},
        {47, I::cache}, {48, I::ll},   {49, I::lwc1}, {50, I::lwc2},  {52, I::lld},  {53, I::ldc1}, {54, I::ldc2},
        {55, I::ld},    {56, I::sc},   {57, I::swc1}, {58, I::swc2},  {60, I::scd},  {61, I::sdc1}, {62, I::sdc2},
        {63, I::sd},
    };
    for (const auto& [opcode, id] : plain) leaf(level_primary + opcode, id);

    // SPECIAL, by function code.
    constexpr struct {
        unsigned funct;
        InstrId id;
        std::uint32_t zero_mask;
    } special[] = {
        {0, I::sll, mask_rs},
        {2, I::srl, mask_rs},
        {3, I::sra, mask_rs},
        {4, I::sllv, mask_sa},
        {6, I::srlv, mask_sa},
        {7, I::srav, mask_sa},
        {8, I::jr, mask_rt | mask_rd | mask_sa},
        {9, I::jalr, mask_rt | mask_sa},
        {12, I::syscall, 0},
        {13, I::break_, 0},
        {15, I::sync, 0x03FFFFC0},
        {16, I::mfhi, mask_rs | mask_rt | mask_sa},
        {17, I::mthi, mask_rt | mask_rd | mask_sa},
        {18, I::mflo, mask_rs | mask_rt | mask_sa},
        {19, I::mtlo, mask_rt | mask_rd | mask_sa},
        {20, I::dsllv, mask_sa},
        {22, I::dsrlv, mask_sa},
        {23, I::dsrav, mask_sa},
        {24, I::mult, mask_rd | mask_sa},
        {25, I::multu, mask_rd | mask_sa},
        {26, I::div, mask_rd | mask_sa},
        {27, I::divu, mask_rd | mask_sa},
        {28, I::dmult, mask_rd | mask_sa},
        {29, I::dmultu, mask_rd | mask_sa},
        {30, I::ddiv, mask_rd | mask_sa},
        {31, I::ddivu, mask_rd | mask_sa},
        {32, I::add, mask_sa},
        {33, I::addu, mask_sa},
        {34, I::sub, mask_sa},
        {35, I::subu, mask_sa},
        {36, I::and_, mask_sa},
        {37, I::or_, mask_sa},
        {38, I::xor_, mask_sa},
        {39, I::nor, mask_sa},
        {42, I::slt, mask_sa},
        {43, I::sltu, mask_sa},
        {44, I::dadd, mask_sa},
        {45, I::daddu, mask_sa},
        {46, I::dsub, mask_sa},
        {47, I::dsubu, mask_sa},
        {48, I::tge, 0},
        {49, I::tgeu, 0},
        {50, I::tlt, 0},
        {51, I::tltu, 0},
        {52, I::teq, 0},
        {54, I::tne, 0},
        {56, I::dsll, mask_rs},
        {58, I::dsrl, mask_rs},
        {59, I::dsra, mask_rs},
        {60, I::dsll32, mask_rs},
        {62, I::dsrl32, mask_rs},
        {63, I::dsra32, mask_rs},
    };
    for (const auto& s : special) leaf(level_special + s.funct, s.id, s.zero_mask);
    alt1(t[level_special + 0], I::nop, 0xFFFFFFFF, pseudo_always);
    alt1(t[level_special + 33], I::move, mask_rt, pseudo_move);
    alt1(t[level_special + 35], I::negu, mask_rs, pseudo_negu);
    alt1(t[level_special + 37], I::move, mask_rt, pseudo_move);
    alt1(t[level_special + 39], I::not_, mask_rt, pseudo_not);
    alt1(t[level_special + 45], I::move, mask_rt, pseudo_move);

    // REGIMM, by rt.
    constexpr std::pair<unsigned, InstrId> regimm[] = {
        {0, I::bltz},  {1, I::bgez},  {2, I::bltzl},  {3, I::bgezl},    {8, I::tgei},    {9, I::tgeiu},  {10, I::tlti},
        {11, I::tltiu}, {12, I::teqi}, {14, I::tnei}, {16, I::bltzal}, {17, I::bgezal}, {18, I::bltzall},
        {19, I::bgezall},
    };
    for (const auto& [rt, id] : regimm) leaf(level_regimm + rt, id);
    alt1(t[level_regimm + 17], I::bal, mask_rs, pseudo_bal);

    // COP0, by rs; rs 16 and above are the CO operations, which need bits 6-24 clear.
    leaf(level_cop0 + 0, I::mfc0, mask_low11);
    leaf(level_cop0 + 1, I::dmfc0, mask_low11);
    leaf(level_cop0 + 4, I::mtc0, mask_low11);
    leaf(level_cop0 + 5, I::dmtc0, mask_low11);
    inner(level_cop0 + 8, level_bc0, 16, 31);
    for (unsigned rs = 16; rs < 32; ++rs) inner(level_cop0 + rs, level_cop0_co, 0, 63);
    constexpr std::pair<unsigned, InstrId> cop0_co[] = {
        {1, I::tlbr}, {2, I::tlbwi}, {6, I::tlbwr}, {8, I::tlbp}, {24, I::eret},
    };
    for (const auto& [funct, id] : cop0_co) leaf(level_cop0_co + funct, id, 0x01FFFFC0);
    cop_branches(level_bc0, I::bc0f);

    // COP1, by rs, then by function code for the S, D, W and L formats.
    cop_moves(level_cop1, {I::mfc1, I::dmfc1, I::cfc1, I::mtc1, I::dmtc1, I::ctc1}, level_bc1);
    inner(level_cop1 + 16, level_cop1_s, 0, 63);
    inner(level_cop1 + 17, level_cop1_d, 0, 63);
    inner(level_cop1 + 20, level_cop1_w, 0, 63);
    inner(level_cop1 + 21, level_cop1_l, 0, 63);
    cop_branches(level_bc1, I::bc1f);
    // S and D lay out function codes 0-15 and 48-63 alike from add_s and add_d.
    for (const auto& [level, base] : {std::pair{level_cop1_s, I::add_s}, std::pair{level_cop1_d, I::add_d}}) {
        for (unsigned funct = 0; funct < 4; ++funct) leaf(level + funct, id_at(base, funct));
        for (unsigned funct = 4; funct < 16; ++funct) leaf(level + funct, id_at(base, funct), mask_rt);
        for (unsigned funct = 48; funct < 64; ++funct) leaf(level + funct, id_at(base, 19 + funct - 48), mask_sa);
    }
    leaf(level_cop1_d + 32, I::cvt_s_d, mask_rt);
    leaf(level_cop1_s + 33, I::cvt_d_s, mask_rt);
    leaf(level_cop1_s + 36, I::cvt_w_s, mask_rt);
    leaf(level_cop1_d + 36, I::cvt_w_d, mask_rt);
    leaf(level_cop1_s + 37, I::cvt_l_s, mask_rt);
    leaf(level_cop1_d + 37, I::cvt_l_d, mask_rt);
    leaf(level_cop1_w + 32, I::cvt_s_w, mask_rt);
    leaf(level_cop1_w + 33, I::cvt_d_w, mask_rt);
    leaf(level_cop1_l + 32, I::cvt_s_l, mask_rt);
    leaf(level_cop1_l + 33, I::cvt_d_l, mask_rt);

    // COP2, by rs; rs 16 and above are its operations, all one identity.
    cop_moves(level_cop2, {I::mfc2, I::dmfc2, I::cfc2, I::mtc2, I::dmtc2, I::ctc2}, level_bc2);
    for (unsigned rs = 16; rs < 32; ++rs) leaf(level_cop2 + rs, I::cop2);
    cop_branches(level_bc2, I::bc2f);
    return t;
}();

// The arithmetic layouts that the S and D formats and the coprocessor branches rely on.
static_assert(id_index(InstrId::floor_w_s) == id_index(InstrId::add_s) + 15);
static_assert(id_index(InstrId::c_f_s) == id_index(InstrId::add_s) + 19);
static_assert(id_index(InstrId::c_ngt_s) == id_index(InstrId::add_s) + 34);
static_assert(id_index(InstrId::floor_w_d) == id_index(InstrId::add_d) + 15);
static_assert(id_index(InstrId::c_f_d) == id_index(InstrId::add_d) + 19);
static_assert(id_index(InstrId::c_ngt_d) == id_index(InstrId::add_d) + 34);
static_assert(id_index(InstrId::bc0tl) == id_index(InstrId::bc0f) + 3);
static_assert(id_index(InstrId::bc1tl) == id_index(InstrId::bc1f) + 3);
static_assert(id_index(InstrId::bc2tl) == id_index(InstrId::bc2f) + 3);
static_assert(id_index(InstrId::invalid) == 0, "a decoded 0 is invalid with no flags");

constexpr std::uint32_t packed(InstrId id) { return id_index(id) | detail::info(id).flags << 16; }
// The nop's alternative (pseudo_always) tests the word alone.
constexpr std::uint64_t alt_mask(std::uint32_t mask, std::uint8_t bit) {
    return bit == 0 ? alt_never : mask | std::uint64_t{static_cast<std::uint8_t>(bit & pseudo_all)} << 32;
}

} // namespace

namespace detail {
// The built table in the two parts that a decode reads: the steps, which lead a word to its leaf
// by a chain of dependent loads within 3 KiB, and the leaves.
alignas(64) constinit const std::array<DecodeStep, decode_table_size> decode_steps = [] {
    std::array<DecodeStep, decode_table_size> s{};
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = {decode_table[i].next, decode_table[i].shift, decode_table[i].mask};
    }
    return s;
}();

alignas(64) constinit const std::array<DecodeLeaf, decode_table_size> decode_leaves = [] {
    std::array<DecodeLeaf, decode_table_size> l{};
    for (std::size_t i = 0; i < l.size(); ++i) {
        const Entry& e = decode_table[i];
        l[i] = {alt_mask(e.alt1_mask, e.alt1_bit), alt_mask(e.alt2_mask, e.alt2_bit), e.zero_mask, packed(e.id),
                packed(e.alt1), packed(e.alt2)};
    }
    return l;
}();

constinit std::atomic<std::uint64_t> pseudo_off{off_bits(pseudo_all)};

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
    detail::pseudo_off.store(off_bits(bits), std::memory_order_relaxed);
}

PseudoOptions pseudo_options() {
    const std::uint8_t bits = ~(detail::pseudo_off.load(std::memory_order_relaxed) >> 32) & pseudo_all;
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

const char* instr_name(InstrId id) { return detail::info(id).name; }
const char* gpr_name(unsigned n) {
    static constexpr const char* names[32] = {
        "$zero", "$at", "$v0", "$v1", "$a0", "$a1", "$a2", "$a3", "$t0", "$t1", "$t2",
        "$t3",   "$t4", "$t5", "$t6", "$t7", "$s0", "$s1", "$s2", "$s3", "$s4", "$s5",
        "$s6",   "$s7", "$t8", "$t9", "$k0", "$k1", "$gp", "$sp", "$fp", "$ra",
    };
    return names[n & 31];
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
