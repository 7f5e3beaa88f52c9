// Encoders of the few MIPS instructions the analysis tests assemble, and a one-function mod.
#pragma once

#include <cstdint>
#include <vector>

#include "mipsdec/decoder.h"
#include "n64velkor/symbol_context.h"

namespace mips_asm {

// The values are the hardware register numbers, so an enumerator converts implicitly into the
// five-bit field that the encoders below shift into place.
enum Reg : std::uint32_t { zero = 0, t0 = 8, t1 = 9, t2 = 10, t3 = 11, t9 = 25, sp = 29, ra = 31 };

// The mask keeps a negative immediate from spilling its sign bits over the register and opcode
// fields; the other arguments are not masked and must fit their fields. For example, addiu(sp, sp,
// -8) gives 0x27BDFFF8.
inline std::uint32_t itype(std::uint32_t op, std::uint32_t rs, std::uint32_t rt, std::int32_t imm) {
    return (op << 26) | (rs << 21) | (rt << 16) | (static_cast<std::uint32_t>(imm) & 0xFFFF);
}
inline std::uint32_t rtype(std::uint32_t rs, std::uint32_t rt, std::uint32_t rd, std::uint32_t funct) {
    return (rs << 21) | (rt << 16) | (rd << 11) | funct;
}
inline std::uint32_t lui(Reg rt, std::uint32_t imm) { return itype(15, 0, rt, static_cast<std::int32_t>(imm)); }
inline std::uint32_t addiu(Reg rt, Reg rs, std::int32_t imm) { return itype(9, rs, rt, imm); }
inline std::uint32_t lw(Reg rt, std::int32_t offset, Reg base) { return itype(35, base, rt, offset); }
inline std::uint32_t sw(Reg rt, std::int32_t offset, Reg base) { return itype(43, base, rt, offset); }
inline std::uint32_t addu(Reg rd, Reg rs, Reg rt) { return rtype(rs, rt, rd, 0x21); }
inline std::uint32_t or_(Reg rd, Reg rs, Reg rt) { return rtype(rs, rt, rd, 0x25); }
// The shift amount occupies bits 6 to 10, so it must be below 32.
inline std::uint32_t sll(Reg rd, Reg rt, std::uint32_t sa) { return rtype(0, rt, rd, 0) | (sa << 6); }
inline std::uint32_t jr(Reg rs) { return rtype(rs, 0, 0, 8); }
inline constexpr std::uint32_t nop = 0;

// Reverses the four bytes: 0x27BDFFF8 becomes 0xF8FFBD27.
inline std::uint32_t byte_swap(std::uint32_t w) {
    return (w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | (w << 24);
}

/// A mod with one section at `vram` (rom 0) holding `code` followed by `data`; function 0
/// covers `code` alone.
struct Mod {
    N64Velkor::SymbolContext context;
    std::vector<mipsdec::Instruction> instructions;

    // The same code is stored in three forms that must agree: byte-swapped words in the function,
    // big-endian bytes in the context, and instructions decoded from the plain words at increasing
    // vrams. The data words reach only the section size and the code bytes.
    Mod(std::uint32_t vram, const std::vector<std::uint32_t>& code, const std::vector<std::uint32_t>& data = {}) {
        N64Velkor::SymbolSection section;
        section.vram = vram;
        section.size = static_cast<std::uint32_t>(4 * (code.size() + data.size()));
        section.relocatable = true;
        context.sections.push_back(section);
        N64Velkor::SymbolFunction function;
        function.vram = vram;
        for (std::uint32_t w : code) function.words.push_back(byte_swap(w));
        context.functions.push_back(function);
        append_words(code);
        append_words(data);
        for (std::size_t i = 0; i < code.size(); ++i) {
            instructions.emplace_back(code[i], vram + static_cast<std::uint32_t>(4 * i));
        }
    }

    // Emits the most significant byte first whatever the host's byte order, so 0x27BDFFF8 is
    // appended as 27 BD FF F8.
    void append_words(const std::vector<std::uint32_t>& words) {
        for (std::uint32_t w : words) {
            for (int shift = 24; shift >= 0; shift -= 8) context.code_bytes.push_back(static_cast<std::uint8_t>(w >> shift));
        }
    }

    // The reference points into this object's context, so it must not outlive the Mod.
    const N64Velkor::SymbolFunction& function() const { return context.functions[0]; }
};

} // namespace mips_asm
