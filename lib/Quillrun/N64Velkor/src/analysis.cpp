/*
 * Recovers the jump tables of a function by following address arithmetic through registers and
 * stack slots, then reading the entries from the mod's code bytes. analyze_function passes the
 * instructions in order to analyze_instruction, which updates shared register and stack tracks and
 * adds a table at a jr through a loaded entry. The walk is linear and follows no branches. Sizes
 * are worked out only after the whole walk, because a table ends no later than the start of the
 * next one.
 */
#include "n64velkor/analysis.h"

#include <algorithm>
#include <cstdio>

#include <fmt/core.h>

namespace N64Velkor {
namespace {

constexpr std::uint8_t reg_sp = 29;
constexpr std::uint8_t reg_ra = 31;

// Checks an sp-relative offset of lw or sw and returns its slot, growing the stack tracks to
// hold it; false when the offset is unaligned or negative.
bool stack_slot(const mipsdec::Instruction& instruction, std::vector<RegisterTrack>& stack_tracks,
                std::size_t& slot) {
    const bool is_load = instruction.id() == mipsdec::InstrId::lw;
    const std::int32_t offset = instruction.signed_immediate();
    if (offset % 4 != 0) {
        if (is_load) fmt::print(stderr, "Invalid alignment on offset for lw from stack: {}\n", offset);
        else fmt::print(stderr, "Invalid alignment on offset for sw to stack: {}\n", offset);
        return false;
    }
    if (offset < 0) {
        if (is_load) fmt::print(stderr, "Negative offset for lw from stack: {}\n", offset);
        else fmt::print(stderr, "Negative offset for sw to stack: {}\n", offset);
        return false;
    }
    // Offset 0x10 is slot 4 and grows the vector to five. Slots added by the resize hold empty
    // tracks, so a load from a slot that was not stored to yields an unknown value.
    slot = static_cast<std::size_t>(offset / 4);
    if (stack_tracks.size() < slot + 1) stack_tracks.resize(slot + 1);
    return true;
}

// Copies the track of rs or rt to rd when the other one is register 0, else clears rd.
void pass_through_zero(RegisterTracks& tracks, const mipsdec::Instruction& instruction) {
    // With register 0 on one side, or_, daddu and addu are plain moves, so what is known about the
    // value survives them.
    const RegisterTrack source = instruction.rs() == 0   ? tracks[instruction.rt()]
                                 : instruction.rt() == 0 ? tracks[instruction.rs()]
                                                         : RegisterTrack{};
    tracks[instruction.rd()] = source;
}

bool ranges_overlap(std::uint64_t a_start, std::uint64_t a_size, std::uint64_t b_start, std::uint64_t b_size) {
    // Ranges are half-open, so sections that merely touch do not overlap. The 64-bit sums keep a
    // section that ends at 0x100000000 from wrapping to 0.
    return a_start < b_start + b_size && b_start < a_start + a_size;
}

bool contains(const SymbolSection& section, std::uint32_t vram) {
    return vram >= section.vram && std::uint64_t{vram} < std::uint64_t{section.vram} + section.size;
}

// The caller checks that four bytes exist at the offset.
std::uint32_t read_be32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
           (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
}

} // namespace

// Returns false only for an sp-relative lw or sw with a bad offset. Example: lui 0x8010, addu with
// an index register, lw with immediate 0x1230 and jr on the result record a table at 0x80101230,
// with the index register as addend.
bool analyze_instruction(const mipsdec::Instruction& instruction, std::vector<JumpTable>& tables,
                         RegisterTracks& tracks, std::vector<RegisterTrack>& stack_tracks) {
    using mipsdec::InstrId;
    const std::uint8_t rs = instruction.rs();
    const std::uint8_t rt = instruction.rt();
    const std::uint8_t rd = instruction.rd();

    switch (instruction.id()) {
    case InstrId::addiu: {
        RegisterTrack track = tracks[rs];
        // A track has room for one addiu offset, so a second addiu makes the value unknown instead
        // of dropping the first offset.
        if (track.has_addiu) {
            track = RegisterTrack{};
        } else {
            track.addiu_offset = instruction.signed_immediate();
            track.has_addiu = true;
        }
        tracks[rt] = track;
        break;
    }
    case InstrId::lui: {
        RegisterTrack track;
        track.lui_value = std::uint32_t{instruction.immediate()} << 16;
        track.has_lui = true;
        tracks[rt] = track;
        break;
    }
    case InstrId::addu: {
        const RegisterTrack a = tracks[rs];
        const RegisterTrack b = tracks[rt];
        // Exactly one operand built from a lui is taken as table base plus index, and the other
        // register becomes the addend. Otherwise the addu counts only as a possible move.
        if (a.has_lui != b.has_lui) {
            RegisterTrack track = a.has_lui ? a : b;
            track.addu_vram = instruction.vram();
            track.addend_register = a.has_lui ? rt : rs;
            track.has_addend = true;
            tracks[rd] = track;
        } else {
            pass_through_zero(tracks, instruction);
        }
        break;
    }
    case InstrId::or_:
    case InstrId::daddu:
        pass_through_zero(tracks, instruction);
        break;
    case InstrId::lw:
        if (rs == reg_sp) {
            std::size_t slot = 0;
            if (!stack_slot(instruction, stack_tracks, slot)) return false;
            // Reloading a spilled register brings back the track that sw stored, so a table
            // address or entry can pass through the stack.
            tracks[rt] = stack_tracks[slot];
        } else {
            const RegisterTrack base = tracks[rs];
            RegisterTrack loaded;
            // The low part of the table address may sit in an addiu or in the lw itself, but not
            // in both. It is signed: lui 0x8011 with immediate 0x9A40 gives 0x80110000 - 0x65C0 =
            // 0x80109A40.
            if (base.has_lui && base.has_addend) {
                bool known = true;
                std::uint32_t address = 0;
                if (instruction.immediate() == 0) {
                    address = base.lui_value + static_cast<std::uint32_t>(base.addiu_offset);
                } else if (!base.has_addiu) {
                    address = base.lui_value + static_cast<std::uint32_t>(instruction.signed_immediate());
                } else {
                    known = false;
                }
                if (known) {
                    loaded.load_vram = instruction.vram();
                    loaded.load_addu_vram = base.addu_vram;
                    loaded.table_address = address;
                    loaded.load_addend_register = base.addend_register;
                    loaded.has_table_load = true;
                }
            }
            tracks[rt] = loaded;
        }
        break;
    case InstrId::sw:
        if (rs == reg_sp) {
            std::size_t slot = 0;
            if (!stack_slot(instruction, stack_tracks, slot)) return false;
            stack_tracks[slot] = tracks[rt];
        }
        break;
    case InstrId::jr:
        // A jr through the return address register is a return. A jr through a register without a
        // table load adds no table.
        if (rs != reg_ra && tracks[rs].has_table_load) {
            const RegisterTrack& entry = tracks[rs];
            JumpTable table;
            table.vram = entry.table_address;
            table.addend_register = entry.load_addend_register;
            table.lw_vram = entry.load_vram;
            table.addu_vram = entry.load_addu_vram;
            table.jr_vram = instruction.vram();
            tables.push_back(std::move(table));
        }
        break;
    default:
        // Any other write makes the register unknown, since an old track left in place could pass
        // for a table address at a later jr.
        if (instruction.writes_rd()) tracks[rd] = RegisterTrack{};
        if (instruction.writes_rt()) tracks[rt] = RegisterTrack{};
        break;
    }
    return true;
}

// Fails on a bad stack offset or on a table without a single valid entry. Results of an earlier
// call are cleared first.
bool analyze_function(const SymbolContext& context, const SymbolFunction& function,
                      const std::vector<mipsdec::Instruction>& instructions, std::vector<JumpTable>& tables) {
    RegisterTracks tracks{};
    std::vector<RegisterTrack> stack_tracks;
    tables.clear();

    for (const mipsdec::Instruction& instruction : instructions) {
        if (!analyze_instruction(instruction, tables, tracks, stack_tracks)) return false;
    }

    // Ascending order lets the loop below bound each table by the next. The stable sort keeps
    // jumps that share a table in instruction order.
    std::stable_sort(tables.begin(), tables.end(),
                     [](const JumpTable& a, const JumpTable& b) { return a.vram < b.vram; });

    const std::uint64_t function_start = function.vram;
    const std::uint64_t function_end = function_start + 4 * std::uint64_t{function.words.size()};
    const std::vector<std::uint8_t>& code = context.code_bytes;
    const SymbolSection* own_section =
        function.section_index < context.sections.size() ? &context.sections[function.section_index] : nullptr;

    for (std::size_t i = 0; i < tables.size(); ++i) {
        JumpTable& table = tables[i];
        // Stop at the next table, or at the end of the address space for the last one. Two jr
        // through the same table share its entries, so the next table is the next one above.
        std::size_t next = i + 1;
        while (next < tables.size() && tables[next].vram == table.vram) ++next;
        const std::uint64_t end = next < tables.size() ? tables[next].vram : 0xFFFFFFFFull;

        table.section_index = function.section_index;
        // The difference may wrap, and adding it to a vram wraps back: rom 0x1000 and vram
        // 0x80001000 give 0x80000000, which maps 0x80001004 to 0x1004.
        std::uint32_t delta = function.rom - function.vram;
        // A table outside the function's own section is looked up in the others, and the first
        // match supplies the rom mapping. Sections that overlap the own one are passed over;
        // without a match the own mapping stays.
        if (own_section != nullptr && !contains(*own_section, table.vram)) {
            for (std::size_t s = 0; s < context.sections.size(); ++s) {
                const SymbolSection& section = context.sections[s];
                if (!ranges_overlap(section.vram, section.size, own_section->vram, own_section->size) &&
                    contains(section, table.vram)) {
                    table.section_index = static_cast<std::uint16_t>(s);
                    delta = section.rom - section.vram;
                    break;
                }
            }
        }
        table.rom = table.vram + delta;

        for (std::uint64_t address = table.vram; address < end; address += 4) {
            const std::uint32_t offset = static_cast<std::uint32_t>(address) + delta;
            // The check is done in 64 bits, so an offset near the top of the range cannot wrap and
            // pass.
            if (std::uint64_t{offset} + 4 > code.size()) break;
            const std::uint32_t entry = read_be32(code, offset);
            // A misaligned word is no instruction address, so it ends the table too.
            if (entry < function_start || entry >= function_end || entry % 4 != 0) break;
            table.entries.push_back(entry);
        }
        if (table.entries.empty()) {
            fmt::print("Failed to determine size of jump table at 0x{:08X} for instruction at 0x{:08X}\n", table.vram,
                       table.jr_vram);
            return false;
        }
    }
    return true;
}

} // namespace N64Velkor
