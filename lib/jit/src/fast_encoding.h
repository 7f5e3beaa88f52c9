// In-house x86-64 encoding of the instructions the generator emits most; asmjit's general
// encoder costs more than these few forms need.
#pragma once

#include <asmjit/x86.h>

#include <cstdint>
#include <cstring>

namespace velkor::jit::fast {

namespace x86 = asmjit::x86;

// The most frequent instructions, encoded here into the same bytes asmjit gives them: mov and
// the two-operand arithmetic (add, or, and, sub, xor, cmp) between 32- or 64-bit registers,
// [base + disp] memory and 32-bit immediates, and shifts and rotates of a register by an
// immediate; scalar float moves and arithmetic; movsxd. Any other form is left to asmjit.
constexpr std::size_t kMaxLength = 16;  ///< bytes stored for each instruction, of which `length` count

// A plain 32- or 64-bit general register.
[[gnu::always_inline]] inline bool plain_gp(const asmjit::Operand_& o, unsigned& id, unsigned& size) {
    if (!o.isReg()) return false;
    const x86::Gp& r = o.as<x86::Gp>();
    if (r.isGpq())
        size = 8;
    else if (r.isGpd())
        size = 4;
    else
        return false;
    id = r.id();
    return id < 16;
}

// An xmm register 0 to 15.
[[gnu::always_inline]] inline bool plain_xmm(const asmjit::Operand_& o) {
    return o.isReg() && o.as<x86::Reg>().isXmm() && o._baseId < 16;
}

// Operands built as the generator builds them, each field compared where it lies: an operand
// put together in memory and read back whole would wait on its stores.
constexpr x86::Mem kMem4 = x86::ptr(x86::rax, 0, 4);
constexpr x86::Mem kMem8 = x86::ptr(x86::rax, 0, 8);
constexpr asmjit::Imm kImm = asmjit::Imm(std::int64_t{0});

// [base + disp32] with a general 64-bit base, no index, segment or other option; size 4 or 8.
[[gnu::always_inline]] inline bool plain_mem(const asmjit::Operand_& o, unsigned& base, std::int32_t& disp,
                                             unsigned& size) {
    if (o._signature == kMem8._signature)
        size = 8;
    else if (o._signature == kMem4._signature)
        size = 4;
    else
        return false;
    if (o._data[asmjit::Operand::kDataMemIndexId] != 0 || o._baseId >= 16) return false;
    base = o._baseId;
    disp = static_cast<std::int32_t>(o._data[asmjit::Operand::kDataMemOffsetLo]);
    return true;
}

// An integer immediate as the sign-extended imm32 of an instruction of the given size.
[[gnu::always_inline]] inline bool plain_imm(const asmjit::Operand_& o, unsigned size, std::int32_t& value) {
    if (o._signature != kImm._signature || o._baseId != kImm._baseId) return false;
    const std::int64_t v = o.as<asmjit::Imm>().value();
    if (size == 4 ? (v < INT32_MIN || v > std::int64_t{UINT32_MAX}) : (v < INT32_MIN || v > INT32_MAX)) return false;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return true;
}

// Bytes of one instruction, gathered in registers and stored with a single write: byte stores
// followed by a wide load of the same bytes would stall.
struct InstBytes {
    unsigned __int128 bits = 0;
    unsigned length = 0;

    [[gnu::always_inline]] void put(unsigned byte) {
        bits |= static_cast<unsigned __int128>(byte & 0xFFu) << (8 * length);
        ++length;
    }
    [[gnu::always_inline]] void put32(std::int32_t v) {
        bits |= static_cast<unsigned __int128>(static_cast<std::uint32_t>(v)) << (8 * length);
        length += 4;
    }
    [[gnu::always_inline]] void rex(unsigned size, unsigned reg, unsigned rm) {
        const unsigned r = 0x40 | (size == 8 ? 8u : 0u) | ((reg & 8) >> 1) | ((rm & 8) >> 3);
        if (r != 0x40) put(r);
    }
    // ModRM (and SIB, displacement) of [base + disp] with the given reg field.
    [[gnu::always_inline]] void mem(unsigned reg, unsigned base, std::int32_t disp) {
        const unsigned b = base & 7;
        unsigned mod = 2;
        if (disp == 0 && b != 5)
            mod = 0;
        else if (disp >= -128 && disp <= 127)
            mod = 1;
        put((mod << 6) | ((reg & 7) << 3) | b);
        if (b == 4) put(0x24);
        if (mod == 1) put(static_cast<unsigned>(disp));
        if (mod == 2) put32(disp);
    }
    [[gnu::always_inline]] void modrm_reg(unsigned reg, unsigned rm) { put(0xC0 | ((reg & 7) << 3) | (rm & 7)); }
};

// Scalar float moves and arithmetic between xmm registers and plain memory of the element's
// size, and movsxd of a 32-bit register or memory.
[[gnu::always_inline]] inline bool encode_other(InstBytes& b, asmjit::InstId id, const asmjit::Operand_& o0,
                                                const asmjit::Operand_& o1) {
    unsigned prefix = 0xF3, op = 0, size = 4;  // single precision unless set otherwise
    bool store_form = false;                   // movss/movsd may store
    switch (id) {
    case x86::Inst::kIdMovsxd: {
        unsigned d = 0, d_size = 0, s = 0, s_size = 0, base = 0;
        std::int32_t disp = 0;
        if (!plain_gp(o0, d, d_size) || d_size != 8) return false;
        if (plain_gp(o1, s, s_size)) {
            if (s_size != 4) return false;
            b.rex(8, d, s);
            b.put(0x63);
            b.modrm_reg(d, s);
            return true;
        }
        if (!plain_mem(o1, base, disp, s_size) || s_size != 4) return false;
        b.rex(8, d, base);
        b.put(0x63);
        b.mem(d, base, disp);
        return true;
    }
    case x86::Inst::kIdMovsd: prefix = 0xF2; size = 8; [[fallthrough]];
    case x86::Inst::kIdMovss: op = 0x10; store_form = true; break;
    case x86::Inst::kIdAddsd: prefix = 0xF2; size = 8; [[fallthrough]];
    case x86::Inst::kIdAddss: op = 0x58; break;
    case x86::Inst::kIdSubsd: prefix = 0xF2; size = 8; [[fallthrough]];
    case x86::Inst::kIdSubss: op = 0x5C; break;
    case x86::Inst::kIdMulsd: prefix = 0xF2; size = 8; [[fallthrough]];
    case x86::Inst::kIdMulss: op = 0x59; break;
    case x86::Inst::kIdDivsd: prefix = 0xF2; size = 8; [[fallthrough]];
    case x86::Inst::kIdDivss: op = 0x5E; break;
    default: return false;
    }
    unsigned base = 0, m_size = 0;
    std::int32_t disp = 0;
    if (plain_xmm(o0)) {
        const unsigned d = o0._baseId;
        b.put(prefix);
        if (plain_xmm(o1)) {
            const unsigned s = o1._baseId;
            b.rex(4, d, s);
            b.put(0x0F);
            b.put(op);
            b.modrm_reg(d, s);
            return true;
        }
        if (!plain_mem(o1, base, disp, m_size) || m_size != size) return false;
        b.rex(4, d, base);
        b.put(0x0F);
        b.put(op);
        b.mem(d, base, disp);
        return true;
    }
    if (!store_form || !plain_xmm(o1) || !plain_mem(o0, base, disp, m_size) || m_size != size) return false;
    const unsigned s = o1._baseId;
    b.put(prefix);
    b.rex(4, s, base);
    b.put(0x0F);
    b.put(op + 1);
    b.mem(s, base, disp);
    return true;
}

// Fills `out` and returns true for the forms above; false leaves the instruction to asmjit.
[[gnu::always_inline]] inline bool encode(InstBytes& out, asmjit::InstId id, const asmjit::Operand_& o0,
                                          const asmjit::Operand_& o1) {
    int alu = -1;  // the /digit of the 81 and 83 forms, 8 for mov
    int shift = -1;
    switch (id) {
    case x86::Inst::kIdAdd: alu = 0; break;
    case x86::Inst::kIdOr: alu = 1; break;
    case x86::Inst::kIdAnd: alu = 4; break;
    case x86::Inst::kIdSub: alu = 5; break;
    case x86::Inst::kIdXor: alu = 6; break;
    case x86::Inst::kIdCmp: alu = 7; break;
    case x86::Inst::kIdMov: alu = 8; break;
    case x86::Inst::kIdRol: shift = 0; break;
    case x86::Inst::kIdShl: shift = 4; break;
    case x86::Inst::kIdShr: shift = 5; break;
    case x86::Inst::kIdSar: shift = 7; break;
    default: return encode_other(out, id, o0, o1);
    }
    const bool mov = alu == 8;
    const unsigned op_rm_r = mov ? 0x89u : static_cast<unsigned>(alu * 8 + 1);
    const unsigned op_r_rm = mov ? 0x8Bu : static_cast<unsigned>(alu * 8 + 3);
    const unsigned digit = static_cast<unsigned>(alu);
    unsigned d = 0, size = 0, s = 0, s_size = 0, base = 0;
    std::int32_t disp = 0, imm = 0;
    InstBytes& b = out;

    if (plain_gp(o0, d, size)) {
        if (shift >= 0) {
            if (!plain_imm(o1, size, imm) || imm < 1 || imm > static_cast<std::int32_t>(size * 8 - 1)) return false;
            b.rex(size, 0, d);
            b.put(imm == 1 ? 0xD1 : 0xC1);
            b.modrm_reg(static_cast<unsigned>(shift), d);
            if (imm != 1) b.put(static_cast<unsigned>(imm));
            return true;
        }
        if (plain_gp(o1, s, s_size)) {
            if (s_size != size) return false;
            b.rex(size, s, d);
            b.put(op_rm_r);
            b.modrm_reg(s, d);
            return true;
        }
        if (plain_mem(o1, base, disp, s_size)) {
            if (s_size != size) return false;
            b.rex(size, d, base);
            b.put(op_r_rm);
            b.mem(d, base, disp);
            return true;
        }
        if (!plain_imm(o1, size, imm)) return false;
        b.rex(size, 0, d);
        if (mov) {
            if (size == 4) {
                b.put(0xB8 | (d & 7));
            } else {
                b.put(0xC7);
                b.modrm_reg(0, d);
            }
            b.put32(imm);
            return true;
        }
        if (imm >= -128 && imm <= 127) {
            b.put(0x83);
            b.modrm_reg(digit, d);
            b.put(static_cast<unsigned>(imm));
            return true;
        }
        if (d == 0) {
            b.put(digit * 8 + 5);
        } else {
            b.put(0x81);
            b.modrm_reg(digit, d);
        }
        b.put32(imm);
        return true;
    }

    if (shift >= 0 || !plain_mem(o0, base, disp, size)) return false;
    if (plain_gp(o1, s, s_size)) {
        if (s_size != size) return false;
        b.rex(size, s, base);
        b.put(op_rm_r);
        b.mem(s, base, disp);
        return true;
    }
    if (!plain_imm(o1, size, imm)) return false;
    b.rex(size, 0, base);
    if (mov) {
        b.put(0xC7);
        b.mem(0, base, disp);
        b.put32(imm);
        return true;
    }
    const bool short_imm = imm >= -128 && imm <= 127;
    b.put(short_imm ? 0x83 : 0x81);
    b.mem(digit, base, disp);
    if (short_imm)
        b.put(static_cast<unsigned>(imm));
    else
        b.put32(imm);
    return true;
}

}  // namespace velkor::jit::fast
