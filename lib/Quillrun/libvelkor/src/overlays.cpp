/*
 * Maps guest addresses, section offsets and names to host functions. Registration calls fill one
 * shared state with section tables, patch data, forwarders and exports; init_overlays then sorts
 * and indexes the code sections and enters the patch functions in the address map. After that,
 * load_overlays adds the functions of code sections as their ROM ranges are loaded, and
 * get_function resolves a guest address through the same map. The section tables and patches must
 * therefore be registered before init_overlays, and load_overlays depends on the sorted order it
 * leaves behind. The shared state is accessed without any locking here.
 */
#include "velkor/overlays.h"

#include "ostrakern/error_handling.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace velkor::overlays {

// Points into State::section_address_storage and is null until init_overlays runs. Elements are
// selected by a section's index field, not by its position in the table.
int32_t* section_addresses = nullptr;

namespace {

// Both bounds are inclusive; get_function_by_section_offset accepts manual symbols only within
// them.
constexpr uint32_t manual_symbol_first = 0x8F000000u;
constexpr uint32_t manual_symbol_last = 0x8FFFFFFFu;

// The section tables are held by pointer, so the arrays handed in must outlive this state. The
// patch blob is copied and may be released after registration.
struct State {
    SectionTable sections;
    OverlayIndexTable overlay_index;
    SectionTableEntry* patch_sections = nullptr;
    size_t num_patch_sections = 0;
    std::vector<uint8_t> patch_data;

    // Keyed by the unsigned guest address. Callers pass int32_t, so 0x803223B0 arrives as
    // -2144197712 and has to be cast back before a lookup.
    std::unordered_map<uint32_t, velkor_func_t*> loaded_functions;
    std::vector<int32_t> section_address_storage;
    // The values are positions in code_sections after sorting, so the map is only meaningful
    // together with the order made by init_overlays.
    std::unordered_map<uint32_t, uint16_t> code_sections_by_rom;
    std::unordered_map<uint32_t, uint16_t> patch_sections_by_rom;
    std::unordered_map<uint32_t, velkor_func_t*> manual_patch_symbols;
    std::unordered_map<velkor_func_t*, velkor_func_t*> patch_bodies; ///< by entry forwarder

    std::unordered_map<std::string, velkor_func_t*> base_exports;
    std::unordered_map<std::string, ext_base_export_t*> ext_base_exports;
    std::unordered_map<std::string, size_t> base_events;
};

// A function-local static is built on first use, so registration works even from another static
// initializer.
State& state() {
    static State instance;
    return instance;
}

// The noreturn promise holds only as long as ostrakern::fatal_exit does not come back.
[[noreturn]] void fatal(const char* text) {
    std::fputs(text, stderr);
    ostrakern::fatal_exit(1);
}

// Searches by the patch sections' own RAM addresses and returns the first match. With no patches
// registered the loop does not run and the result is null.
velkor_func_t* find_patch_function(uint32_t vram) {
    State& s = state();
    for (size_t i = 0; i < s.num_patch_sections; ++i) {
        const SectionTableEntry& section = s.patch_sections[i];
        for (size_t f = 0; f < section.num_funcs; ++f) {
            if (section.ram_addr + section.funcs[f].offset == vram) {
                return section.funcs[f].func;
            }
        }
    }
    return nullptr;
}

// Matches the start of a function exactly; an offset into the middle of one is not found. On
// failure out is left unchanged.
bool find_entry(const SectionTableEntry& section, uint32_t offset, FuncEntry& out) {
    for (size_t i = 0; i < section.num_funcs; ++i) {
        if (section.funcs[i].offset == offset) {
            out = section.funcs[i];
            return true;
        }
    }
    return false;
}

} // namespace

// Copies the table descriptor but not the entries it points to, so the later sort in init_overlays
// reorders the caller's array.
void register_overlays(const SectionTable& sections, const OverlayIndexTable& overlays) {
    state().sections = sections;
    state().overlay_index = overlays;
}

void register_patches(const uint8_t* blob, size_t size, SectionTableEntry* sections, size_t count) {
    State& s = state();
    s.patch_data.assign(blob, blob + size);
    s.patch_sections = sections;
    s.num_patch_sections = count;
    s.patch_sections_by_rom.clear();
    for (size_t i = 0; i < count; ++i) {
        // If two patch sections share a ROM address, the later one wins.
        s.patch_sections_by_rom[sections[i].rom_addr] = static_cast<uint16_t>(i);
    }
}

// Replaces the whole previous set instead of adding to it.
void register_patch_forwarders(std::span<const PatchForwarder> forwarders) {
    State& s = state();
    s.patch_bodies.clear();
    for (const PatchForwarder& forwarder : forwarders) {
        s.patch_bodies[forwarder.entry] = forwarder.body;
    }
}

// Null means that the function is not the entry of a registered forwarder.
velkor_func_t* get_patch_body(velkor_func_t* entry) {
    const auto found = state().patch_bodies.find(entry);
    return found == state().patch_bodies.end() ? nullptr : found->second;
}

void register_manual_patch_symbols(const ManualPatchSymbol* table) {
    State& s = state();
    // The table ends at a row where both fields are zero; a row with only one of them zero is
    // still entered.
    for (const ManualPatchSymbol* row = table; row->addr != 0 || row->func != nullptr; ++row) {
        const uint32_t addr = static_cast<uint32_t>(row->addr);
        // emplace leaves an existing key alone and reports it, which exposes the duplicate. The
        // map is kept between calls, so a clash between two tables is found as well.
        if (!s.manual_patch_symbols.emplace(addr, row->func).second) {
            std::printf("Duplicate manual patch symbol address: %08X\n", addr);
            ostrakern::report_error("Duplicate manual patch symbol address (syms.ld)!");
            ostrakern::exit_with_status("overlays", 324, "velkor::overlays::register_manual_patch_symbols", 1);
        }
    }
}

// Rewrites function entries in place, so it must run before load_overlays copies this section's
// pointers into the address map; a later change would not reach functions already loaded.
void enter_os_replacements(SectionTableEntry& main_section, std::span<const OsReplacement> replacements) {
    for (const OsReplacement& replacement : replacements) {
        // Entries store offsets from the section start: with a section at 0x80300000, address
        // 0x803223B0 becomes offset 0x223B0.
        const uint32_t offset = replacement.vram - main_section.ram_addr;
        bool entered = false;
        for (size_t i = 0; i < main_section.num_funcs; ++i) {
            FuncEntry& entry = main_section.funcs[i];
            if (entry.offset == offset) {
                entry.func = replacement.func;
                entry.rom_size = 0;
                entered = true;
            }
        }
        if (!entered) {
            std::fprintf(stderr, "No function entry for the OS routine %s at 0x%08X\n", replacement.name,
                         replacement.vram);
            fatal("The recompiled code does not match this runtime.\n");
        }
    }
}

// The first registration of a name stays; a later one with the same name has no effect.
void register_base_export(const std::string& name, velkor_func_t* func) { state().base_exports.emplace(name, func); }

void register_ext_base_export(const std::string& name, ext_base_export_t* func) {
    state().ext_base_exports.emplace(name, func);
}

// Rows end at a null name. Addresses are looked up among the patch sections, so register_patches
// has to come first.
void register_base_exports(const BaseExportRow* rows) {
    for (const BaseExportRow* row = rows; row->name != nullptr; ++row) {
        velkor_func_t* func = find_patch_function(row->vram);
        if (func == nullptr) {
            std::fprintf(stderr, "Base export %s names no patch function (0x%08X)\n", row->name, row->vram);
            fatal("");
        }
        register_base_export(row->name, func);
    }
}

void register_base_events(const char* const* names) {
    State& s = state();
    for (const char* const* name = names; *name != nullptr; ++name) {
        // The index is the map size before insertion, so names are numbered from 0 in order. A
        // repeated name keeps its old index and uses up no number: a, b, a, c gives 0, 1 and 2 for
        // a, b and c.
        s.base_events.emplace(*name, s.base_events.size());
    }
}

// Starts from an empty address map, so anything added earlier through add_loaded_function is
// dropped.
void init_overlays() {
    State& s = state();
    s.loaded_functions.clear();
    s.section_address_storage.assign(s.sections.total_num_sections, 0);
    // assign may move the storage, so the public pointer is taken again after it.
    section_addresses = s.section_address_storage.data();

    SectionTableEntry* begin = s.sections.code_sections;
    SectionTableEntry* end = begin + s.sections.num_code_sections;
    // Sorting in place changes what a section number means: later lookups by number use the sorted
    // positions, and a reference to an entry taken before this may now show another section. The
    // binary search in load_overlays needs this order.
    std::sort(begin, end, [](const SectionTableEntry& a, const SectionTableEntry& b) { return a.rom_addr < b.rom_addr; });
    s.code_sections_by_rom.clear();
    for (size_t i = 0; i < s.sections.num_code_sections; ++i) {
        const SectionTableEntry& section = begin[i];
        if (section.index < s.section_address_storage.size()) {
            // Until a section is loaded elsewhere, its address is the one from the table.
            s.section_address_storage[section.index] = static_cast<int32_t>(section.ram_addr);
        }
        s.code_sections_by_rom[section.rom_addr] = static_cast<uint16_t>(i);
    }

    // Only patch functions become callable by address here; those of the code sections are entered
    // when load_overlays covers them.
    for (size_t i = 0; i < s.num_patch_sections; ++i) {
        const SectionTableEntry& section = s.patch_sections[i];
        for (size_t f = 0; f < section.num_funcs; ++f) {
            s.loaded_functions[section.ram_addr + section.funcs[f].offset] = section.funcs[f].func;
        }
    }
}

// Enters the sections that lie wholly inside the ROM range and moves them along with it. Loading
// 0x300 bytes from ROM 0x1000 to 0x80400000 puts a section at ROM 0x1200 with size 0x100 at
// 0x80400200.
void load_overlays(uint32_t rom, int32_t ram, uint32_t size) {
    State& s = state();
    SectionTableEntry* begin = s.sections.code_sections;
    SectionTableEntry* end = begin + s.sections.num_code_sections;
    // The sum is 64 bits wide so that a range ending beyond 0xFFFFFFFF does not wrap to a small
    // value.
    const uint64_t range_end = static_cast<uint64_t>(rom) + size;
    // Finds the first section starting at or after rom; one that starts earlier is left out even
    // if it reaches into the range.
    SectionTableEntry* it = std::lower_bound(
        begin, end, rom, [](const SectionTableEntry& section, uint32_t value) { return section.rom_addr < value; });
    // Stops at the first section that does not fit completely, without looking at those behind it.
    for (; it != end && static_cast<uint64_t>(it->rom_addr) + it->size <= range_end; ++it) {
        const uint32_t load_address = static_cast<uint32_t>(ram) + (it->rom_addr - rom);
        for (size_t f = 0; f < it->num_funcs; ++f) {
            // Assignment lets a newly loaded overlay take over an address that an earlier one
            // used.
            s.loaded_functions[load_address + it->funcs[f].offset] = it->funcs[f].func;
        }
        if (it->index < s.section_address_storage.size()) {
            s.section_address_storage[it->index] = static_cast<int32_t>(load_address);
        }
    }
}

void add_loaded_function(int32_t vram, velkor_func_t* func) {
    state().loaded_functions[static_cast<uint32_t>(vram)] = func;
}

// Passing null removes the mapping. The old function is returned, or null if there was none, so
// handing that value back in a second call restores the earlier state.
velkor_func_t* exchange_loaded_function(int32_t vram, velkor_func_t* func) {
    auto& functions = state().loaded_functions;
    const auto it = functions.find(static_cast<uint32_t>(vram));
    velkor_func_t* const previous = it == functions.end() ? nullptr : it->second;
    if (func != nullptr) {
        functions[static_cast<uint32_t>(vram)] = func;
    } else if (it != functions.end()) {
        functions.erase(it);
    }
    return previous;
}

void read_patch_data(uint8_t* rdram, int32_t vram) {
    const std::vector<uint8_t>& data = state().patch_data;
    for (size_t i = 0; i < data.size(); ++i) {
        // Bytes go through store_u8 one at a time, which leaves their placement within rdram to
        // that function.
        store_u8(rdram, static_cast<uint32_t>(vram) + i, data[i]);
    }
}

// Code section numbers are tried first. For manual_patch_symbol_section the offset is not relative
// to anything: it is the full symbol address used as the key.
velkor_func_t* get_function_by_section_offset(uint16_t section, uint32_t offset) {
    State& s = state();
    if (section < s.sections.num_code_sections) {
        const SectionTableEntry& entry = s.sections.code_sections[section];
        FuncEntry found{};
        if (offset < entry.size && find_entry(entry, offset, found)) {
            return found.func;
        }
        return nullptr;
    }
    if (section == manual_patch_symbol_section && offset >= manual_symbol_first && offset <= manual_symbol_last) {
        auto it = s.manual_patch_symbols.find(offset);
        return it == s.manual_patch_symbols.end() ? nullptr : it->second;
    }
    return nullptr;
}

// Uses the section's table address, not the place it was last loaded to. A vram below that address
// wraps to a very large unsigned offset, which the size or entry check then rejects.
velkor_func_t* get_function_by_section_rom(uint32_t rom, int32_t vram) {
    State& s = state();
    auto it = s.code_sections_by_rom.find(rom);
    if (it == s.code_sections_by_rom.end()) {
        return nullptr;
    }
    const SectionTableEntry& section = s.sections.code_sections[it->second];
    return get_function_by_section_offset(it->second, static_cast<uint32_t>(vram) - section.ram_addr);
}

bool get_func_entry_by_section_index(uint16_t section, uint32_t offset, FuncEntry& out) {
    State& s = state();
    if (section >= s.sections.num_code_sections) {
        return false;
    }
    return find_entry(s.sections.code_sections[section], offset, out);
}

bool get_func_entry_by_patch_section_index(uint16_t section, uint32_t offset, FuncEntry& out) {
    State& s = state();
    if (section >= s.num_patch_sections) {
        return false;
    }
    return find_entry(s.patch_sections[section], offset, out);
}

// Returns a pointer into the registered table, so a write through it changes the patch entry
// itself. The address map holds its own copy of the function pointer from init_overlays.
FuncEntry* get_patch_func_entry(uint16_t section, size_t index) {
    State& s = state();
    if (section >= s.num_patch_sections || index >= s.patch_sections[section].num_funcs) {
        return nullptr;
    }
    return &s.patch_sections[section].funcs[index];
}

// This accessor and the next index directly, so the caller must pass a number below
// num_code_sections.
uint32_t get_section_ram_addr(uint16_t section) { return state().sections.code_sections[section].ram_addr; }
size_t get_section_index(uint16_t section) { return state().sections.code_sections[section].index; }

// The 64-bit return type keeps -1 distinct from every 32-bit address; 0xFFFFFFFF comes back as
// 4294967295.
int64_t get_patch_section_ram_addr(uint16_t section) {
    State& s = state();
    return section < s.num_patch_sections ? static_cast<int64_t>(s.patch_sections[section].ram_addr) : -1;
}

int64_t get_patch_section_rom_addr(uint16_t section) {
    State& s = state();
    return section < s.num_patch_sections ? static_cast<int64_t>(s.patch_sections[section].rom_addr) : -1;
}

// An unknown section and a section without relocations both give an empty span.
std::span<const RelocEntry> get_section_relocs(uint16_t section) {
    State& s = state();
    if (section >= s.sections.num_code_sections || s.sections.code_sections[section].relocs == nullptr) {
        return {};
    }
    const SectionTableEntry& entry = s.sections.code_sections[section];
    return {entry.relocs, entry.num_relocs};
}

std::span<const RelocEntry> get_patch_section_relocs(uint16_t section) {
    State& s = state();
    if (section >= s.num_patch_sections || s.patch_sections[section].relocs == nullptr) {
        return {};
    }
    const SectionTableEntry& entry = s.patch_sections[section];
    return {entry.relocs, entry.num_relocs};
}

// This and the patch map below are returned by reference, so callers see later registrations and
// must not hold iterators across them.
const std::unordered_map<uint32_t, uint16_t>& get_code_sections_by_rom() { return state().code_sections_by_rom; }
const std::unordered_map<uint32_t, uint16_t>& get_patch_sections_by_rom() { return state().patch_sections_by_rom; }
std::span<const uint8_t> get_patch_data() { return state().patch_data; }

// Finds code section entries whose function pointer is also a patch function. The first pass
// indexes patch functions by pointer, the second looks up each code entry. The result maps the
// pointer value to the patch section number and the function's index in it.
std::unordered_map<uint64_t, std::pair<uint64_t, uint64_t>> get_base_patched_funcs() {
    State& s = state();
    std::unordered_map<velkor_func_t*, std::pair<uint64_t, uint64_t>> patch_funcs;
    for (size_t i = 0; i < s.num_patch_sections; ++i) {
        for (size_t f = 0; f < s.patch_sections[i].num_funcs; ++f) {
            patch_funcs.emplace(s.patch_sections[i].funcs[f].func, std::pair<uint64_t, uint64_t>{i, f});
        }
    }
    std::unordered_map<uint64_t, std::pair<uint64_t, uint64_t>> result;
    for (size_t i = 0; i < s.sections.num_code_sections; ++i) {
        const SectionTableEntry& section = s.sections.code_sections[i];
        for (size_t f = 0; f < section.num_funcs; ++f) {
            auto it = patch_funcs.find(section.funcs[f].func);
            if (it != patch_funcs.end()) {
                result.emplace(reinterpret_cast<uint64_t>(section.funcs[f].func), it->second);
            }
        }
    }
    return result;
}

velkor_func_t* get_base_export(const std::string& name) {
    auto it = state().base_exports.find(name);
    return it == state().base_exports.end() ? nullptr : it->second;
}

ext_base_export_t* get_ext_base_export(const std::string& name) {
    auto it = state().ext_base_exports.find(name);
    return it == state().ext_base_exports.end() ? nullptr : it->second;
}

// Index 0 is a valid event, so an unknown name is reported as -1.
int64_t get_base_event_index(const std::string& name) {
    auto it = state().base_events.find(name);
    return it == state().base_events.end() ? -1 : static_cast<int64_t>(it->second);
}

size_t num_base_events() { return state().base_events.size(); }

} // namespace velkor::overlays

// Resolves calls by guest address at run time. A missing entry ends the program, as there is
// nothing to call.
extern "C" velkor_func_t* get_function(int32_t vram) {
    auto& functions = velkor::overlays::state().loaded_functions;
    auto it = functions.find(static_cast<uint32_t>(vram));
    if (it == functions.end()) {
        std::fprintf(stderr, "Failed to find function at 0x%08X\n", static_cast<uint32_t>(vram));
        ostrakern::fatal_exit(1);
    }
    return it->second;
}
