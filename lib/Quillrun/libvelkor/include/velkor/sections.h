#pragma once
#include "velkor/recomp.h"

#include <cstddef>
#include <cstdint>

// Records of the recompiled code sections, read by mod code as well: offsets are fixed.
namespace velkor {

struct FuncEntry {
    velkor_func_t* func;
    uint32_t offset;   // from the section's ram_addr
    uint32_t rom_size; // bytes of MIPS code; 0 for a host replacement
};
static_assert(sizeof(FuncEntry) == 16);
static_assert(offsetof(FuncEntry, func) == 0);
static_assert(offsetof(FuncEntry, offset) == 8);
static_assert(offsetof(FuncEntry, rom_size) == 12);

struct RelocEntry {
    uint32_t offset;
    uint32_t target_offset;
    uint16_t target_section; // 0xFFFE: a manual patch symbol
    uint16_t padding;
    uint32_t type;           // 4: MIPS 26-bit jump target
};
static_assert(sizeof(RelocEntry) == 16);
static_assert(offsetof(RelocEntry, offset) == 0);
static_assert(offsetof(RelocEntry, target_offset) == 4);
static_assert(offsetof(RelocEntry, padding) == 10);
static_assert(offsetof(RelocEntry, target_section) == 8);
static_assert(offsetof(RelocEntry, type) == 12);

struct SectionTableEntry {
    uint32_t rom_addr;
    uint32_t ram_addr;
    uint32_t size;
    uint32_t padding;
    FuncEntry* funcs;
    size_t num_funcs;
    RelocEntry* relocs;
    size_t num_relocs;
    size_t index;
};
static_assert(sizeof(SectionTableEntry) == 56);
static_assert(offsetof(SectionTableEntry, funcs) == 16);
static_assert(offsetof(SectionTableEntry, num_funcs) == 24);
static_assert(offsetof(SectionTableEntry, relocs) == 32);
static_assert(offsetof(SectionTableEntry, num_relocs) == 40);
static_assert(offsetof(SectionTableEntry, index) == 48);
static_assert(offsetof(SectionTableEntry, rom_addr) == 0);
static_assert(offsetof(SectionTableEntry, ram_addr) == 4);
static_assert(offsetof(SectionTableEntry, size) == 8);
static_assert(offsetof(SectionTableEntry, padding) == 12);

/// A host function the program's patch code reaches at a fixed game address
/// (0x8F000000 + 4k). Tables end with an all-zero row.
struct ManualPatchSymbol {
    uint64_t addr;
    velkor_func_t* func;
};
static_assert(sizeof(ManualPatchSymbol) == 16);
static_assert(offsetof(ManualPatchSymbol, addr) == 0);
static_assert(offsetof(ManualPatchSymbol, func) == 8);

/// A patch function's entry, which the section tables and callee slots name and which
/// tail-calls the body; hooks on the function are put over the entry.
struct PatchForwarder {
    velkor_func_t* entry;
    velkor_func_t* body;
};
static_assert(sizeof(PatchForwarder) == 16);
static_assert(offsetof(PatchForwarder, entry) == 0);
static_assert(offsetof(PatchForwarder, body) == 8);

/// `RelocEntry::target_section` of a relocation aimed at a manual patch symbol.
constexpr uint16_t manual_patch_symbol_section = 0xFFFE;
/// `RelocEntry::type` of a MIPS 26-bit jump target.
constexpr uint32_t reloc_type_mips_26 = 4;

} // namespace velkor
