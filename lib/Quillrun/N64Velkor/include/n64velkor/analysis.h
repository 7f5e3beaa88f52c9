#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "mipsdec/decoder.h"
#include "n64velkor/symbol_context.h"

namespace N64Velkor {

/// How a general register or a 4-byte stack slot was built; all zero means nothing is known.
struct RegisterTrack {
    std::uint32_t lui_value = 0;   ///< immediate of the last lui into it, shifted left by 16
    std::int32_t addiu_offset = 0; ///< sign-extended immediate of one addiu applied to it
    std::uint32_t addu_vram = 0;   ///< vram of the addu that added the index register
    std::uint8_t addend_register = 0;
    bool has_lui = false;
    bool has_addiu = false;
    bool has_addend = false;

    std::uint32_t load_vram = 0;      ///< vram of the lw that read through a tracked address
    std::uint32_t load_addu_vram = 0; ///< addu_vram of that address
    std::uint32_t table_address = 0;  ///< the guest address the lw read
    std::uint8_t load_addend_register = 0;
    bool has_table_load = false;
};

/// A jump table found in a function: where it lies and the targets it holds.
struct JumpTable {
    std::uint32_t vram = 0;            ///< guest address of the first entry
    std::uint32_t addend_register = 0; ///< index register added by the table's addu
    std::uint32_t rom = 0;             ///< offset of the first entry in the code bytes
    std::uint32_t lw_vram = 0;
    std::uint32_t addu_vram = 0;
    std::uint32_t jr_vram = 0;
    std::uint16_t section_index = 0;
    std::vector<std::uint32_t> entries; ///< target vrams in table order
};

using RegisterTracks = std::array<RegisterTrack, 32>;

/// Finds the jump tables of `function` from its decoded instructions (in address order) and
/// reads their entries from the context's code bytes into `tables`, sorted by vram. Returns
/// false, after printing why, on a bad stack offset or a table without entries.
bool analyze_function(const SymbolContext& context, const SymbolFunction& function,
                      const std::vector<mipsdec::Instruction>& instructions, std::vector<JumpTable>& tables);

/// Updates the tracks for one instruction, recording a table at a jr through a loaded entry.
/// Returns false only for a negative or unaligned sp offset of lw or sw.
bool analyze_instruction(const mipsdec::Instruction& instruction, std::vector<JumpTable>& tables,
                         RegisterTracks& tracks, std::vector<RegisterTrack>& stack_tracks);

} // namespace N64Velkor
