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

} // namespace velkor
