#pragma once
#include "gvda/functions.h"
#include "gvda/rsp/aspMain.h"
#include "velkor/recomp.h"
#include "velkor/sections.h"

#include <cstddef>
#include <cstdint>

// The recompiled game: its section tables, the patch data and the entry points the
// runtime calls directly.
namespace gvda::generated {

extern velkor::SectionTableEntry* const section_table;
extern const size_t section_table_size;
extern const size_t num_sections; // slots of the section-address array

extern velkor::SectionTableEntry* const patch_section_table;
extern const size_t patch_section_table_size;

/// The entry forwarder and body of every patch function.
extern const velkor::PatchForwarder patch_forwarders[];
extern const size_t num_patch_forwarders;

constexpr size_t patch_data_size = 64000;
extern const uint8_t patch_data[patch_data_size];

/// The host name of each callee slot (a game function or an OS replacement).
extern const char* const callee_names[fn::count];

/// Names of the game functions still to be written, up to a null entry.
extern const char* const unwritten_functions[];
extern const size_t num_unwritten_functions;

} // namespace gvda::generated

// The game's entry function, at 0x80246000, is declared with the others in
// gvda/functions.h.
