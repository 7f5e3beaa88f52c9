#pragma once
#include "velkor/recomp.h"
#include "velkor/sections.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

// The code sections of the recompiled game and of the program's patches, the map
// from game address to the host function loaded there, and the registries of base
// exports and events that mods link against.
//
// Registration runs before any game thread exists; loads and lookups run on game
// threads, one at a time under the scheduler, so no lock guards this state.
namespace velkor::overlays {

/// The game section table as the generated code hands it over.
struct SectionTable {
    SectionTableEntry* code_sections = nullptr;
    size_t num_code_sections = 0;
    size_t total_num_sections = 0; // slots of `section_addresses`
};

/// A second table of the generated code; stored and not used.
struct OverlayIndexTable {
    int32_t* table = nullptr;
    size_t len = 0;
};

/// A row of `register_base_exports`: a name and the vram of a patch function.
struct BaseExportRow {
    const char* name;
    uint32_t vram;
};
static_assert(sizeof(BaseExportRow) == 16);

/// A host replacement of a console OS routine: entered in the main section's function
/// table at the routine's vram with ROM size 0.
struct OsReplacement {
    uint32_t vram;
    const char* name;
    velkor_func_t* func;
};

using ext_base_export_t = void(uint8_t* rdram, velkor_context* ctx, uint64_t mod_index);

/// Load address of each section slot; handed to mod code. Valid after `init_overlays`.
extern int32_t* section_addresses;

void register_overlays(const SectionTable& sections, const OverlayIndexTable& overlays);
/// Copies the patch blob and stores the patch section table.
void register_patches(const uint8_t* blob, size_t size, SectionTableEntry* sections, size_t count);
/// Stores the entry forwarders of the patch functions (the table outlives the process).
void register_patch_forwarders(std::span<const PatchForwarder> forwarders);
/// The body behind a patch function's entry forwarder, or null when `entry` is none.
velkor_func_t* get_patch_body(velkor_func_t* entry);
/// Inserts rows up to the all-zero row; a second row at an address is fatal.
void register_manual_patch_symbols(const ManualPatchSymbol* table);
/// Points the function entries of `main_section` at the replacements; a replacement
/// whose vram has no entry there is fatal (the tables do not match this runtime).
void enter_os_replacements(SectionTableEntry& main_section, std::span<const OsReplacement> replacements);

/// The first registration of a name is kept.
void register_base_export(const std::string& name, velkor_func_t* func);
void register_ext_base_export(const std::string& name, ext_base_export_t* func);
/// Rows up to a null name; each vram must be that of a patch function.
void register_base_exports(const BaseExportRow* rows);
/// Names up to a null pointer, numbered in list order.
void register_base_events(const char* const* names);

/// Clears the loaded functions, places the game sections at their link addresses in
/// `section_addresses` and maps every patch function.
void init_overlays();
/// Maps the functions of each game section lying wholly inside ROM [rom, rom + size),
/// copied to vram `ram`.
void load_overlays(uint32_t rom, int32_t ram, uint32_t size);
void add_loaded_function(int32_t vram, velkor_func_t* func);
/// Puts `func` at `vram` (null: no function) and returns what was there (null: none).
velkor_func_t* exchange_loaded_function(int32_t vram, velkor_func_t* func);
/// Copies the patch data to RDRAM at `vram` in the console's byte order.
void read_patch_data(uint8_t* rdram, int32_t vram);

/// A game section's function at `offset`, or the manual patch symbol at address
/// `offset` for section 0xFFFE; null when absent.
velkor_func_t* get_function_by_section_offset(uint16_t section, uint32_t offset);
velkor_func_t* get_function_by_section_rom(uint32_t rom, int32_t vram);
bool get_func_entry_by_section_index(uint16_t section, uint32_t offset, FuncEntry& out);
bool get_func_entry_by_patch_section_index(uint16_t section, uint32_t offset, FuncEntry& out);
FuncEntry* get_patch_func_entry(uint16_t section, size_t index);

/// `section` must be below the game section count.
uint32_t get_section_ram_addr(uint16_t section);
/// The slot of a game section in `section_addresses`.
size_t get_section_index(uint16_t section);
int64_t get_patch_section_ram_addr(uint16_t section);
int64_t get_patch_section_rom_addr(uint16_t section);
std::span<const RelocEntry> get_section_relocs(uint16_t section);
std::span<const RelocEntry> get_patch_section_relocs(uint16_t section);

const std::unordered_map<uint32_t, uint16_t>& get_code_sections_by_rom();
const std::unordered_map<uint32_t, uint16_t>& get_patch_sections_by_rom();
std::span<const uint8_t> get_patch_data();

/// Host function address of every game function that a patch function replaces (they
/// share the host function) -> that patch function's (patch section, index).
std::unordered_map<uint64_t, std::pair<uint64_t, uint64_t>> get_base_patched_funcs();

velkor_func_t* get_base_export(const std::string& name);
ext_base_export_t* get_ext_base_export(const std::string& name);
/// The index of a base event, or -1.
int64_t get_base_event_index(const std::string& name);
size_t num_base_events();

} // namespace velkor::overlays
