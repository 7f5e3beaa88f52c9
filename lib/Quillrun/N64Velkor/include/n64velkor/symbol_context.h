#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace N64Velkor {

/// Target section index of relocations against an import of the mod.
inline constexpr std::uint16_t import_section = 0xFFFD;
/// Target section index of relocations against an event of the mod.
inline constexpr std::uint16_t event_section = 0xFFFC;

/// A relocated word of a mod section.
struct SymbolReloc {
    std::uint32_t address = 0; ///< vram of the relocated word
    std::uint32_t target_section_offset = 0;
    std::uint32_t symbol_index = 0;
    std::uint16_t target_section = 0;
    std::uint8_t type = 0; ///< MIPS ELF relocation type
    bool reference = false; ///< the target lies outside the mod's own sections
};

/// One section of a mod's code and data.
struct SymbolSection {
    std::uint32_t rom = 0; ///< offset of the section's bytes in the mod binary
    std::uint32_t vram = 0;
    std::uint32_t size = 0;
    std::uint32_t bss_size = 0;
    std::vector<SymbolReloc> relocs; ///< in ascending address order
    std::string name;
    bool relocatable = false;
    bool fixed_address = false;
    bool globally_loaded = false;
};

/// One function of a mod.
struct SymbolFunction {
    std::uint32_t vram = 0;
    std::uint32_t rom = 0;
    /// The instruction words as they stand in the mod binary (big-endian bytes in a host word);
    /// swap each before decoding.
    std::vector<std::uint32_t> words;
    std::string name; ///< empty unless the mod exports the function
    std::uint16_t section_index = 0;
};

struct SymbolLocation {
    std::uint16_t section_index = 0;
    std::uint32_t section_offset = 0;
    bool is_function = false;
};

struct SymbolImport {
    std::string name;
    SymbolLocation location;
    std::uint64_t dependency_index = 0;
};

struct SymbolDependencyEvent {
    std::uint64_t dependency_index = 0;
    std::string name;
};

struct SymbolEvent {
    std::string name;
    SymbolLocation location;
};

struct SymbolCallback {
    std::uint64_t function_index = 0;
    std::uint64_t dependency_event_index = 0;
};

struct SymbolReplacement {
    std::uint32_t function_index = 0;
    std::uint32_t original_section_rom = 0;
    std::uint32_t original_vram = 0;
    std::uint32_t flags = 0;
};

struct SymbolHook {
    std::uint32_t function_index = 0;
    std::uint32_t original_section_rom = 0;
    std::uint32_t original_vram = 0;
    std::uint32_t flags = 0;
};

/// A mod's symbols and code: what the symbol-file reader fills and the recompiler works on.
struct SymbolContext {
    std::unordered_map<std::string, std::pair<std::uint16_t, std::uint64_t>> symbol_names;
    std::vector<SymbolSection> sections;
    std::vector<SymbolFunction> functions;
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> functions_by_vram;
    std::vector<std::string> dependency_names;
    std::unordered_map<std::string, std::size_t> dependency_index_by_name;
    std::vector<SymbolImport> imports;
    std::vector<SymbolDependencyEvent> dependency_events;
    std::vector<std::unordered_map<std::string, std::size_t>> dependency_events_by_name;
    std::vector<std::unordered_map<std::string, std::size_t>> imports_by_name;
    std::vector<SymbolReplacement> replacements;
    std::vector<std::uint64_t> exports;
    std::vector<SymbolCallback> callbacks;
    std::vector<SymbolEvent> events;
    std::vector<SymbolHook> hooks;

    /// False, changing nothing, when a dependency of that name exists.
    bool add_dependency(const std::string& name);
    /// The new import's index is the number of imports so far; it takes over the name.
    void add_import(const std::string& name, std::uint64_t dependency_index);
    /// False when the dependency index is out of range; an event already held under the
    /// name gives its index.
    bool add_dependency_event(const std::string& name, std::uint64_t dependency_index, std::uint64_t& index);
    /// Always true.
    bool add_callback(std::uint64_t dependency_event_index, std::uint64_t function_index);
    /// The new event's index is the number of events so far; the name maps to it.
    void add_event(const std::string& name);

    /// The whole mod binary, stored by the loader after a successful read.
    std::vector<std::uint8_t> code_bytes;

    /// HI16 and LO16 relocations against game sections keep their reference; when clear they
    /// are dropped and the instruction's own immediate (the fixed address) stands.
    bool keep_game_section_hi_lo = false;
    /// The target offset of an R_MIPS_26 relocation is taken as it stands; when clear it must
    /// be word-aligned and, against an own section, name the instruction's jump target.
    bool unchecked_jump_offsets = false;
    /// Hooked game or patch code: a call to a vram that no function of the context starts goes
    /// through the run-time function lookup instead of failing.
    bool is_program_code = false;
};

} // namespace N64Velkor
