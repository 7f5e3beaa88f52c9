// Placing, giving code to and linking the code mods of a game start.
#include "velkor/mod_context.h"

#include "n64velkor/live_generator.h"
#include "n64velkor/symbol_file.h"
#include "ostrakern/error_handling.h"
#include "velkor/mod_code_handle.h"
#include "velkor/mod_events.h"
#include "velkor/mod_hooking.h"
#include "velkor/mod_hooks.h"
#include "velkor/mods.h"
#include "velkor/overlays.h"
#include "velkor/platform/virtual_memory.h"
#include "velkor/runtime.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <tuple>

namespace fs = std::filesystem;

namespace velkor::mods {

namespace {

// Bounds for mod sections, held in 64 bits so that an address plus a size near the top of the
// 32-bit range is compared as it is instead of wrapping to a small number.
constexpr uint64_t rdram_start = 0x80000000ull;
constexpr uint64_t rdram_end = rdram_start + rdram_commit_size;
// The one relocation type applied in this file: a full 32-bit word inside a section, moved by the
// distance its target section moved.
constexpr uint8_t reloc_word32 = 2;
// Bytes saved from a host function before it is redirected and put back on unload. The jump itself
// fills only 12 of them, so CodeWrite::count is 12 for a redirect and 16 for a restore.
constexpr size_t redirect_size = 16;

/// Bytes to put over the start of a host function.
struct CodeWrite {
    uint64_t address = 0;
    std::array<uint8_t, redirect_size> bytes{};
    size_t count = 0;
};

/// Writes every entry, each page touched made writable once. The pages never lose execute
/// (other threads may run code there) and end up read-execute.
bool write_host_code(const std::vector<CodeWrite>& writes) {
    // With nothing to write no page changes its protection, so callers may pass the list of a mod
    // that replaces nothing.
    if (writes.empty()) {
        return true;
    }
    const uint64_t page = platform::page_size();
    std::vector<std::pair<uint64_t, uint64_t>> ranges; // page-rounded [first, end)
    for (const CodeWrite& write : writes) {
        // Rounds the start down and the end up to whole pages, which needs a page size that is a
        // power of two. With 4096-byte pages, 12 bytes at 0x1FF8 give [0x1000, 0x3000), because
        // the write crosses into the second page.
        ranges.emplace_back(write.address & ~(page - 1), (write.address + write.count + page - 1) & ~(page - 1));
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<uint64_t, uint64_t>> merged;
    for (const auto& range : ranges) {
        // After sorting, only the last merged range can overlap the next one. The test also joins
        // ranges that just touch: [0x1000, 0x3000) and [0x3000, 0x4000) become one call.
        if (!merged.empty() && range.first <= merged.back().second) {
            merged.back().second = std::max(merged.back().second, range.second);
        } else {
            merged.push_back(range);
        }
    }
    auto protect = [&](platform::MemoryAccess access) {
        bool all = true;
        for (const auto& [first, end] : merged) {
            // The call stands before "&& all" so that it runs for each range even after one has
            // failed. The other way round, the first failure would leave the remaining ranges
            // unprotected by this pass.
            all = platform::protect_memory(reinterpret_cast<void*>(first), end - first, access) && all;
        }
        return all;
    };
    // Some ranges may have become writable before another refused, so all are set back to
    // read-execute. Nothing has been copied at this point.
    if (!protect(platform::MemoryAccess::read_write_execute)) {
        protect(platform::MemoryAccess::read_execute);
        return false;
    }
    for (const CodeWrite& write : writes) {
        std::memcpy(reinterpret_cast<void*>(write.address), write.bytes.data(), write.count);
    }
    // The bytes are already in place here, so false from this line tells of the protection change
    // and not of the copies.
    return protect(platform::MemoryAccess::read_execute);
}

/// mov rax, target; jmp rax.
CodeWrite redirect(uint64_t address, velkor_func_t* target) {
    CodeWrite write;
    write.address = address;
    // 48 B8 loads the eight-byte value that follows at offset 2, and FF E0 at offset 10 jumps to
    // it, 12 bytes in all. The target is absolute, so the new code may lie at any distance from
    // the game's code. The jump pushes no return address, so the replacement returns straight to
    // the original caller.
    write.bytes[0] = 0x48;
    write.bytes[1] = 0xB8;
    const auto target_address = reinterpret_cast<uint64_t>(target);
    std::memcpy(write.bytes.data() + 2, &target_address, sizeof target_address);
    write.bytes[10] = 0xFF;
    write.bytes[11] = 0xE0;
    write.count = 12;
    return write;
}

/// Copies bytes as the console stores them: word by word where whole words are covered.
void copy_to_rdram(uint8_t* rdram, uint32_t vram, const uint8_t* bytes, uint32_t count) {
    uint32_t i = 0;
    // Single bytes until the address is a multiple of four, since only whole aligned words can be
    // swapped. For 7 bytes at an address ending in 2, this stores 2, the word loop 4 and the last
    // loop 1.
    for (; i < count && ((vram + i) & 3) != 0; ++i) store_u8(rdram, vram + i, bytes[i]);
    const uint32_t words = (count - i) / 4;
    uint8_t* out = rdram_ptr(rdram, vram + i);
    for (uint32_t w = 0; w < words; ++w) {
        uint32_t word;
        std::memcpy(&word, bytes + i + 4 * w, sizeof word);
        // RDRAM holds each word in the host's byte order. The file bytes 11 22 33 44 are stored as
        // 44 33 22 11, which a little-endian host reads back as 0x11223344.
        word = __builtin_bswap32(word);
        std::memcpy(out + 4 * w, &word, sizeof word);
    }
    i += 4 * words;
    for (; i < count; ++i) store_u8(rdram, vram + i, bytes[i]);
}

// Clears count bytes. A zero word looks the same in either byte order, so the aligned middle can
// use memset. The ends go through store_u8, because a single byte sits at a different place within
// its stored word. With 10 bytes at an address ending in 3 the split is 1, 8 and 1.
void zero_rdram(uint8_t* rdram, uint32_t vram, uint32_t count) {
    uint32_t i = 0;
    for (; i < count && ((vram + i) & 3) != 0; ++i) store_u8(rdram, vram + i, 0);
    const uint32_t whole = (count - i) & ~3u;
    if (whole != 0) std::memset(rdram_ptr(rdram, vram + i), 0, whole);
    for (i += whole; i < count; ++i) store_u8(rdram, vram + i, 0);
}

// Joins the error's text and its detail as "text:detail"; an empty detail adds no colon.
std::string with_detail(CodeModLoadError error, const std::string& detail) {
    std::string text = error_to_string(error);
    if (!detail.empty()) {
        text += ":" + detail;
    }
    return text;
}

} // namespace

[[noreturn]] void unmet_dependency_handler(uint8_t*, velkor_context*, uint64_t constant) {
    // Undoes the packing done in resolve_code_dependencies: the mod index is in the low 32 bits
    // and the import index in the high 32. The constant 0x0000000300000005 means import 3 of mod
    // 5.
    const auto mod_index = static_cast<size_t>(constant & 0xFFFFFFFFu);
    const auto import_index = static_cast<size_t>(constant >> 32);
    const std::string mod_name = get_mod_display_name(mod_index);
    const auto [dependency, function] = get_mod_import_info(mod_index, import_index);
    // The error report ends the line itself.
    ostrakern::report_error("Fatal error in mod \"" + mod_name + "\": Called function \"" + function +
                            "\" in unmet optional dependency \"" + dependency + "\".");
    ostrakern::exit_with_status("lib/Quillrun/libvelkor/src/mods", 2907, "unmet_dependency_handler", 1);
}

// The mod handle's lookups.

CodeModLoadError ModHandle::load_native_library(const NativeLibraryManifest& library, std::string& error_param) {
    const std::string file_name = library.name + ".so";
    // Native libraries are looked up beside the mod, not inside it: a mod at mods/a.nvm that lists
    // "foo" opens mods/foo.so.
    const fs::path path = manifest.mod_root_path.parent_path() / file_name;
    // The mod owns the library from here on, even if a check below fails. The reference taken next
    // stays valid when the vector grows, because the vector holds pointers. The addresses put into
    // native_library_exports point into this library, so it must outlive them.
    native_libraries.push_back(std::make_unique<DynamicLibrary>(path));
    DynamicLibrary& opened = *native_libraries.back();
    if (!opened.loaded()) {
        error_param = missing_library_detail(path, file_name);
        return CodeModLoadError::FailedToLoadModLibrary;
    }
    std::string version_text;
    const CodeModLoadError version = check_dll_api_version(opened.api_version, version_text);
    if (version != CodeModLoadError::Good) {
        error_param = version_text.empty() ? file_name : file_name + ":" + version_text;
        return version;
    }
    for (const std::string& name : library.exports) {
        // The names of all native libraries of one mod share a single table, so the same name in
        // two libraries is an error, as is a name listed twice in one.
        if (native_library_exports.contains(name)) {
            error_param = name;
            return CodeModLoadError::DuplicateExport;
        }
        void* address = opened.get_export(name);
        if (address == nullptr) {
            error_param = library.name + ":" + name;
            return CodeModLoadError::FailedToFindNativeExport;
        }
        native_library_exports.emplace(name, reinterpret_cast<velkor_func_t*>(address));
    }
    return CodeModLoadError::Good;
}

// Looks among the mod's own exported functions first and then its native libraries, so a
// recompiled function wins over a native one of the same name. The first case needs code_handle,
// hence init_mod_code must have run. On false, out is left as it was.
bool ModHandle::get_export_function(const std::string& name, CodeFunction& out) {
    if (auto found = exported_functions.find(name); found != exported_functions.end()) {
        out = code_handle->get_function(found->second);
        return true;
    }
    if (auto found = native_library_exports.find(name); found != native_library_exports.end()) {
        out = found->second;
        return true;
    }
    return false;
}

// Turns the mod's own event number into the number used across all mods by adding the mod's base.
// Event 2 of a mod whose base is 10 is event 12. It needs code_handle to be set.
bool ModHandle::get_global_event_index(const std::string& name, size_t& out) {
    auto found = exported_events.find(name);
    if (found == exported_events.end()) {
        return false;
    }
    out = found->second + code_handle->get_base_event_index();
    return true;
}

// Keeps a pointer to the record, not a copy, so the record must stay alive while mods can be
// loaded. Registering the same hash again replaces the earlier record.
void ModContext::register_precompiled_mod(uint64_t hash, const PrecompiledCodeRecord& record) {
    precompiled_mods[hash] = &record;
}

// Placement.

CodeModLoadError ModContext::load_mod_code(uint8_t* rdram, const std::unordered_map<uint32_t, uint16_t>& sections_by_rom,
                                           ModHandle& mod, uint32_t load_address, bool rom_available, int32_t& size,
                                           std::string& detail) {
    size = 0;
    std::vector<char> syms_file;
    std::vector<char> binary_file;
    uint64_t syms_size = 0;
    uint64_t binary_size = 0;
    const MemberRead syms_read =
        mod.manifest.file_handle->read_member("mod_syms.bin", max_symbols_size, syms_file, syms_size);
    // Only a member over its limit is reported here with its size. Other results that are not Good
    // count as an absent member in the checks below.
    if (syms_read == MemberRead::TooLarge) {
        detail = member_too_large_text("mod_syms.bin", syms_size, max_symbols_size, "symbol file");
        return CodeModLoadError::FailedToParseSyms;
    }
    const MemberRead binary_read =
        mod.manifest.file_handle->read_member("mod_binary.bin", max_binary_size, binary_file, binary_size);
    if (binary_read == MemberRead::TooLarge) {
        detail = member_too_large_text("mod_binary.bin", binary_size, max_binary_size, "mod binary");
        return CodeModLoadError::InternalError;
    }
    // The two members go together, and having just one is an error with its own code. With
    // neither, both checks pass and the symbol parser decides.
    const bool syms_exist = syms_read == MemberRead::Good;
    const bool binary_exists = binary_read == MemberRead::Good;
    if (syms_exist && !binary_exists) {
        return CodeModLoadError::HasSymsButNoBinary;
    }
    if (binary_exists && !syms_exist) {
        return CodeModLoadError::HasBinaryButNoSyms;
    }
    const std::span<const uint8_t> syms(reinterpret_cast<const uint8_t*>(syms_file.data()), syms_file.size());
    const std::span<const uint8_t> binary(reinterpret_cast<const uint8_t*>(binary_file.data()), binary_file.size());

    // Cleared first, so that a record found by an earlier load cannot be used for changed code.
    // The hash covers both the binary and the symbols.
    mod.precompiled_record = nullptr;
    if (!precompiled_mods.empty()) {
        const auto precompiled = precompiled_mods.find(hash_mod_code(binary, syms));
        mod.precompiled_record = precompiled != precompiled_mods.end() ? precompiled->second : nullptr;
    }

    *mod.recompiler_context = N64Velkor::SymbolContext{};
    N64Velkor::SymbolContext& context = *mod.recompiler_context;
    if (N64Velkor::read_symbol_file(syms.data(), syms.size(), binary.data(), binary.size(), sections_by_rom,
                                    context) != N64Velkor::SymbolFileStatus::ok) {
        return CodeModLoadError::FailedToParseSyms;
    }
    // A hook on a game function that no mod replaces is made by recompiling that function from the
    // ROM image. Without an image such a mod is turned away before anything is written to RDRAM.
    if (!rom_available && !context.hooks.empty()) {
        return CodeModLoadError::HooksUnavailable;
    }

    mod.exported_functions.clear();
    mod.exported_events.clear();
    for (uint64_t function_index : context.exports) {
        // An export index past the function table is passed over without an error. For a repeated
        // name, emplace keeps the first function.
        if (function_index < context.functions.size()) {
            mod.exported_functions.emplace(context.functions[size_t(function_index)].name, size_t(function_index));
        }
    }
    for (size_t i = 0; i < context.events.size(); ++i) {
        mod.exported_events.emplace(context.events[i].name, i);
    }
    for (const std::string& dependency : context.dependency_names) {
        // "*" names the base program and "." the mod itself, so neither needs an entry in the
        // manifest.
        if (dependency != "*" && dependency != "." && !mod.manifest.dependencies_by_id.contains(dependency)) {
            return CodeModLoadError::MissingDependencyInManifest;
        }
    }

    // Every address is checked before anything is written, in 64 bits.
    std::vector<uint32_t> addresses(context.sections.size(), 0);
    uint64_t running = load_address;
    for (size_t i = 0; i < context.sections.size(); ++i) {
        const N64Velkor::SymbolSection& section = context.sections[i];
        const uint64_t extent = uint64_t{section.size} + section.bss_size;
        // Only the stored bytes must lie inside the binary. The bss part has no bytes there and
        // counts only towards the room needed in RDRAM.
        if (uint64_t{section.rom} + section.size > binary.size()) {
            return CodeModLoadError::FailedToParseSyms;
        }
        // A section with a fixed address keeps its own address and takes no room from the running
        // placement. The copy loop below skips it as well.
        if (section.fixed_address) {
            if (section.vram < rdram_start || section.vram + extent > rdram_end) {
                return CodeModLoadError::FailedToParseSyms;
            }
            addresses[i] = section.vram;
            continue;
        }
        if (running + extent > rdram_end) {
            detail = "mod code does not fit in RDRAM";
            return CodeModLoadError::InternalError;
        }
        addresses[i] = static_cast<uint32_t>(running);
        // Rounds the end up to 16 bytes and leaves a gap of 1024. A section of 0x123 bytes at
        // 0x80400000 puts the next one at 0x80400530. The gap after the last section is part of
        // the size returned, so it also separates one mod from the next.
        running = ((running + extent + 15) & ~uint64_t{15}) + 1024;
    }
    for (const N64Velkor::SymbolSection& section : context.sections) {
        for (const N64Velkor::SymbolReloc& reloc : section.relocs) {
            if (reloc.type != reloc_word32 || reloc.reference) {
                continue;
            }
            // The target section is used as an index when relocations are applied, and the four
            // bytes to patch must lie inside their section. An address below the section start is
            // ruled out first, since the unsigned subtraction after it would wrap.
            if (reloc.target_section >= context.sections.size() || reloc.address < section.vram ||
                uint64_t{reloc.address} - section.vram + 4 > uint64_t{section.size} + section.bss_size) {
                return CodeModLoadError::FailedToParseSyms;
            }
        }
    }

    for (size_t i = 0; i < context.sections.size(); ++i) {
        const N64Velkor::SymbolSection& section = context.sections[i];
        if (section.fixed_address) {
            continue;
        }
        // All sections are copied before any relocation is applied, because the next loop changes
        // words written here. Copying later would put the unrelocated values back.
        copy_to_rdram(rdram, addresses[i], binary.data() + section.rom, section.size);
        zero_rdram(rdram, addresses[i] + section.size, section.bss_size);
    }
    for (size_t i = 0; i < context.sections.size(); ++i) {
        const N64Velkor::SymbolSection& section = context.sections[i];
        for (const N64Velkor::SymbolReloc& reloc : section.relocs) {
            if (reloc.type != reloc_word32 || reloc.reference) {
                continue;
            }
            // The place of the word moves with its own section, while its value moves with the
            // section it points to. If the target was linked at 0x81000000 and placed at
            // 0x80400000, the shift wraps to 0xFF400000, and a stored 0x81000010 becomes
            // 0x80400010.
            const uint32_t word_address = addresses[i] + (reloc.address - section.vram);
            const uint32_t shift = addresses[reloc.target_section] - context.sections[reloc.target_section].vram;
            store_u32(rdram, word_address, load_u32(rdram, word_address) + shift);
        }
    }
    mod.section_load_addresses = std::move(addresses);
    size = static_cast<int32_t>(running - load_address);

    // Counted only once nothing can fail any more, so a rejected mod uses up no event numbers. The
    // caller reads num_events before this call to get the mod's base.
    num_events += context.events.size();
    for (const N64Velkor::SymbolHook& hook : context.hooks) {
        // A new target gets the next free slot, and a known one keeps its slot. If two mods hook
        // the same function at entry they share slot 0, and a hook at that function's return gets
        // slot 1. Bit 0 of the flags chooses the return.
        hook_slots.try_emplace(HookTarget{hook.original_section_rom, hook.original_vram, (hook.flags & 1) != 0},
                               hook_slots.size());
    }
    prepare_mod_symbol_context(context, binary);
    return CodeModLoadError::Good;
}

// Code handles.

CodeModLoadError ModContext::init_mod_code(ModHandle& mod, uint32_t base_event_index, std::string& error_param) {
    const N64Velkor::SymbolContext& context = *mod.recompiler_context;
    // Hook slots by the index of the mod function that replaces a hooked game function. The hooks
    // are compiled into the replacement, since that is the code that will run.
    HookSlotMap entry_hooks;
    HookSlotMap return_hooks;
    for (const N64Velkor::SymbolReplacement& replacement : context.replacements) {
        for (bool at_return : {false, true}) {
            auto slot = hook_slots.find(HookTarget{replacement.original_section_rom, replacement.original_vram, at_return});
            if (slot == hook_slots.end()) {
                continue;
            }
            (at_return ? return_hooks : entry_hooks)[replacement.function_index] = slot->second;
            // Keeps load_code_mods from passing this slot on to regenerate_with_hooks. The vector
            // must already have one entry for each slot, which load_code_mods sees to before the
            // first mod comes here.
            processed_hook_slots[slot->second] = true;
        }
    }
    const CodeModAbi abi = make_code_mod_abi(base_event_index);
    const std::string mod_path = mod.manifest.mod_root_path.string();
    const std::string offline_suffix = ".offline.nvm";

    mod.code_handle.reset();
    if (mod.precompiled_record != nullptr) {
        // Hooks are put in during recompilation, so code that is already compiled cannot take
        // them. The same holds for the offline library below.
        if (!entry_hooks.empty() || !return_hooks.empty()) {
            return CodeModLoadError::OfflineModHooked;
        }
        mod.code_handle = std::make_unique<PrecompiledCodeHandle>(*mod.precompiled_record, context);
        *mod.precompiled_record->base_event_index = base_event_index;
        *mod.precompiled_record->reference_section_addresses = abi.reference_section_addresses;
        if (!mod.code_handle->good()) {
            mod.code_handle.reset();
            error_param = mod.manifest.mod_id;
            return CodeModLoadError::FailedToLoadOfflineLibrary;
        }
    } else if (mod_path.size() >= offline_suffix.size() && mod_path.ends_with(offline_suffix)) {
        if (!entry_hooks.empty() || !return_hooks.empty()) {
            return CodeModLoadError::OfflineModHooked;
        }
        fs::path library_path = mod.manifest.mod_root_path;
        // Only the last extension is replaced: "a.offline.nvm" becomes "a.offline.so".
        library_path.replace_extension(".so");
        mod.code_handle = std::make_unique<DynamicLibraryCodeHandle>(library_path, context, abi);
        if (!mod.code_handle->good()) {
            mod.code_handle.reset();
            error_param = missing_library_detail(library_path, library_path.string());
            return CodeModLoadError::FailedToLoadOfflineLibrary;
        }
        std::string version_text;
        const CodeModLoadError version =
            check_dll_api_version(static_cast<int32_t>(mod.code_handle->get_api_version()), version_text);
        if (version != CodeModLoadError::Good) {
            error_param = version_text.empty() ? library_path.string() : library_path.string() + ":" + version_text;
            return version;
        }
    } else {
        mod.code_handle =
            std::make_unique<LiveRecompilerCodeHandle>(context, abi, entry_hooks, return_hooks, std::vector<uint64_t>{}, false);
        if (!mod.code_handle->good()) {
            mod.code_handle.reset();
            error_param.clear();
            return CodeModLoadError::FailedToRecompile;
        }
    }

    // load_native_library takes a name already in the table for a duplicate, so names left from an
    // earlier load have to go first.
    mod.native_library_exports.clear();
    for (const NativeLibraryManifest& library : mod.manifest.native_libraries) {
        const CodeModLoadError result = mod.load_native_library(library, error_param);
        if (result != CodeModLoadError::Good) {
            return result;
        }
    }

    for (size_t i = 0; i < context.functions.size(); ++i) {
        const N64Velkor::SymbolFunction& function = context.functions[i];
        // The section index is used on both the sections and their load addresses, so it is
        // checked before either is read.
        if (function.section_index >= context.sections.size()) {
            return CodeModLoadError::FailedToParseSyms;
        }
        // Keeps the function's offset in its section and puts it on the address where the section
        // was placed. A function linked 0x40 into a section placed at 0x80400000 is registered at
        // 0x80400040.
        const uint32_t vram = function.vram - context.sections[function.section_index].vram +
                              mod.section_load_addresses[function.section_index];
        overlays::add_loaded_function(static_cast<int32_t>(vram), std::get<velkor_func_t*>(mod.code_handle->get_function(i)));
    }
    return CodeModLoadError::Good;
}

// Linking.

CodeModLoadError ModContext::resolve_code_dependencies(
    ModHandle& mod, uint64_t mod_index,
    const std::unordered_map<uint64_t, std::pair<uint64_t, uint64_t>>& base_patched_funcs, std::string& error_param) {
    const N64Velkor::SymbolContext& context = *mod.recompiler_context;
    ModCodeHandle& code = *mod.code_handle;

    CodeModLoadError result = code.resolve_reference_symbols(context, error_param);
    if (result != CodeModLoadError::Good) {
        return result;
    }

    // An index past the table gives an empty name instead of a read out of range.
    auto dependency_name = [&](uint64_t index) -> std::string {
        return index < context.dependency_names.size() ? context.dependency_names[size_t(index)] : std::string();
    };
    // Wraps a target that needs an extra constant in a plain function pointer. The trampoline is
    // kept in loaded_trampolines, because its entry is called until the mods are unloaded. One
    // without an entry is dropped, and the null result is caught by the check after the import is
    // resolved.
    auto trampoline_to = [&](N64Velkor::TrampolineTarget* target, uint64_t constant) -> velkor_func_t* {
        auto trampoline = std::make_unique<N64Velkor::Trampoline>(N64Velkor::make_trampoline(target, constant));
        velkor_func_t* entry = trampoline->entry;
        if (entry != nullptr) {
            loaded_trampolines.push_back(std::move(trampoline));
        }
        return entry;
    };

    for (size_t i = 0; i < context.imports.size(); ++i) {
        const N64Velkor::SymbolImport& import = context.imports[i];
        const std::string dependency = dependency_name(import.dependency_index);
        const std::string& name = import.name;
        CodeFunction function;
        if (dependency == "*") {
            // Plain base exports come first. An extended one also has to know which mod is
            // calling, so it gets a trampoline that carries the mod index.
            if (velkor_func_t* base = overlays::get_base_export(name)) {
                function = base;
            } else if (overlays::ext_base_export_t* extended = overlays::get_ext_base_export(name)) {
                function = trampoline_to(extended, mod_index);
            } else {
                error_param = dependency + ":" + name;
                return CodeModLoadError::InvalidImport;
            }
        } else if (dependency == ".") {
            if (!mod.get_export_function(name, function)) {
                error_param = dependency + ":" + name;
                return CodeModLoadError::InvalidImport;
            }
        } else if (auto loaded = loaded_mods_by_id.find(dependency); loaded != loaded_mods_by_id.end()) {
            if (!opened_mods[loaded->second].get_export_function(name, function)) {
                error_param = dependency + ":" + name;
                return CodeModLoadError::InvalidImport;
            }
        } else if (mod.manifest.dependencies_by_id.contains(dependency)) {
            // The dependency is in the manifest but not loaded, so the import is bound to a
            // handler that ends the program. The mod still loads, and only a call to the function
            // is fatal. The constant holds the import index above the mod index.
            function = trampoline_to(unmet_dependency_handler, (uint64_t{i} << 32) | uint32_t(mod_index));
        } else {
            error_param = "Failed to find import dependency while loading code: " + dependency;
            return CodeModLoadError::InternalError;
        }
        if (std::get<velkor_func_t*>(function) == nullptr) {
            error_param = "Failed to make a trampoline for import " + dependency + ":" + name;
            return CodeModLoadError::InternalError;
        }
        code.set_imported_function(i, function);
    }

    for (const N64Velkor::SymbolCallback& callback : context.callbacks) {
        const CodeFunction function = code.get_function(size_t(callback.function_index));
        if (callback.dependency_event_index >= context.dependency_events.size()) {
            error_param = "Failed to find callback dependency while loading code: ";
            return CodeModLoadError::InternalError;
        }
        const N64Velkor::SymbolDependencyEvent& event = context.dependency_events[size_t(callback.dependency_event_index)];
        const std::string dependency = dependency_name(event.dependency_index);
        size_t event_index = 0;
        if (dependency == "*") {
            const int64_t base = overlays::get_base_event_index(event.name);
            // -1 means that the base program has no event of this name, so it must be tested
            // before the value becomes an unsigned index.
            if (base == -1) {
                error_param = dependency + ":" + event.name;
                return CodeModLoadError::InvalidCallbackEvent;
            }
            event_index = size_t(base);
        } else if (dependency == ".") {
            if (!mod.get_global_event_index(event.name, event_index)) {
                error_param = dependency + ":" + event.name;
                return CodeModLoadError::InvalidCallbackEvent;
            }
        } else if (auto loaded = loaded_mods_by_id.find(dependency); loaded != loaded_mods_by_id.end()) {
            if (!opened_mods[loaded->second].get_global_event_index(event.name, event_index)) {
                error_param = dependency + ":" + event.name;
                return CodeModLoadError::InvalidCallbackEvent;
            }
        } else if (auto listed = mod.manifest.dependencies_by_id.find(dependency);
                   listed != mod.manifest.dependencies_by_id.end() &&
                   mod.manifest.dependencies[listed->second].optional) {
            continue;
        } else {
            error_param = "Failed to find callback dependency while loading code: " + dependency;
            return CodeModLoadError::InternalError;
        }
        register_event_callback(event_index, mod_index, function);
    }

    for (const N64Velkor::SymbolHook& hook : context.hooks) {
        // Uses the same key as load_mod_code when it handed out the slots, flag bit included. The
        // two have to stay alike or the lookup fails.
        auto slot = hook_slots.find(HookTarget{hook.original_section_rom, hook.original_vram, (hook.flags & 1) != 0});
        if (slot == hook_slots.end()) {
            error_param = "Failed to register hook";
            return CodeModLoadError::InternalError;
        }
        // Callbacks are added by slot, so several mods can hook one function through the same
        // slot.
        add_hook_callback(slot->second, mod_index, code.get_function(hook.function_index));
    }

    // Tells the code where each of its sections was placed, with the same addresses that were used
    // to relocate the data in RDRAM.
    for (size_t i = 0; i < context.sections.size(); ++i) {
        code.set_local_section_address(i, mod.section_load_addresses[i]);
    }

    // Written together once every replacement is checked, or up to the first that fails.
    std::vector<CodeWrite> redirects;
    result = CodeModLoadError::Good;
    // The checks run in order: the game function must exist, must not be patched by the base
    // unless bit 0 of the flags allows it, must not be replaced already, and must have a
    // replacement to jump to.
    for (const N64Velkor::SymbolReplacement& replacement : context.replacements) {
        const std::string target = game_function_text(replacement.original_section_rom, replacement.original_vram);
        velkor_func_t* game_function = overlays::get_function_by_section_rom(
            replacement.original_section_rom, static_cast<int32_t>(replacement.original_vram));
        const auto host_address = reinterpret_cast<uint64_t>(game_function);
        velkor_func_t* replacing = nullptr;
        if (game_function == nullptr) {
            result = CodeModLoadError::InvalidFunctionReplacement;
        } else if ((replacement.flags & 1) == 0 && base_patched_funcs.contains(host_address)) {
            result = CodeModLoadError::BaseVelkorConflict;
        } else if (auto earlier = patched_base_function_originals.find(host_address);
                   earlier != patched_base_function_originals.end()) {
            result = CodeModLoadError::ModConflict;
            // Names the mod that replaced the function first, which is why this branch leaves the
            // loop before the general detail is set. A mod that replaces one function twice meets
            // its own id here.
            error_param = earlier->second.mod_id;
            break;
        } else if ((replacing = std::get<velkor_func_t*>(code.get_function(replacement.function_index))) == nullptr) {
            result = CodeModLoadError::FailedToFindReplacement;
        }
        if (result != CodeModLoadError::Good) {
            error_param = target;
            break;
        }
        PatchedFunction record;
        // Saves the bytes before any redirect of this mod is written. As repeated addresses are
        // refused above, these are never bytes of another mod's redirect.
        std::memcpy(record.original.data(), reinterpret_cast<const void*>(host_address), redirect_size);
        record.mod_id = mod.manifest.mod_id;
        patched_base_function_originals.emplace(host_address, std::move(record));
        redirects.push_back(redirect(host_address, replacing));
    }
    // Runs even when a replacement failed, for the redirects gathered before it. Each has its
    // saved bytes in patched_base_function_originals, so unload_mods can undo them. A failed write
    // takes the place of an earlier error.
    if (!write_host_code(redirects)) {
        error_param = "could not write to the game's code";
        return CodeModLoadError::InternalError;
    }
    return result;
}

// The load sequence's code stages.

void ModContext::load_code_mods(uint8_t* rdram, uint32_t load_address, std::span<const uint8_t> rom_image,
                                uint32_t& ram_used, std::vector<ModLoadErrorDetails>& errors) {
    auto record = [&](size_t mod_index, CodeModLoadError error, const std::string& detail) {
        errors.push_back({opened_mods[mod_index].manifest.mod_id, ModLoadError::FailedToLoadCode,
                          with_detail(error, detail)});
    };

    // Each stage runs over all mods before the next begins. Slots and events must all be counted
    // before code is made, and all code handles must exist before imports between mods are
    // resolved. Within a stage errors are gathered from each mod, so one failed start can report
    // several; the next stage runs only if there are none.
    base_event_indices.assign(opened_mods.size(), 0);
    const std::unordered_map<uint32_t, uint16_t>& sections_by_rom = overlays::get_code_sections_by_rom();
    uint32_t placement = load_address;
    for (size_t mod_index : loaded_code_mods) {
        // Read before load_mod_code adds this mod's events. With 100 events so far and a first mod
        // that has 3, the bases are 100 and 103.
        base_event_indices[mod_index] = static_cast<uint32_t>(num_events);
        int32_t size = 0;
        std::string detail;
        const CodeModLoadError result = load_mod_code(rdram, sections_by_rom, opened_mods[mod_index], placement,
                                                      !rom_image.empty(), size, detail);
        if (result != CodeModLoadError::Good) {
            record(mod_index, result, detail);
        } else {
            // A mod that failed takes no room, and the next one is tried at the same address so
            // that its own errors are found too.
            ram_used += uint32_t(size);
            placement += uint32_t(size);
        }
    }
    if (!errors.empty()) {
        return;
    }

    // The numbers of events and hook slots are final only now, after every mod's symbols have been
    // read.
    set_num_events(num_events);
    set_hook_slot_count(hook_slots.size());
    processed_hook_slots.assign(hook_slots.size(), false);

    for (size_t mod_index : loaded_code_mods) {
        std::string detail;
        const CodeModLoadError result = init_mod_code(opened_mods[mod_index], base_event_indices[mod_index], detail);
        if (result != CodeModLoadError::Good) {
            record(mod_index, result, detail);
        }
    }
    if (!errors.empty()) {
        return;
    }

    const std::unordered_map<uint64_t, std::pair<uint64_t, uint64_t>> base_patched = overlays::get_base_patched_funcs();
    for (size_t mod_index : loaded_code_mods) {
        std::string detail;
        const CodeModLoadError result =
            resolve_code_dependencies(opened_mods[mod_index], mod_index, base_patched, detail);
        if (result != CodeModLoadError::Good) {
            record(mod_index, result, detail);
        }
    }
    if (!errors.empty()) {
        return;
    }

    std::vector<std::pair<HookTarget, size_t>> unprocessed;
    for (const auto& [target, slot] : hook_slots) {
        set_hook_slot_at_return(slot, target.at_return ? 1 : 0);
        // A slot still unmarked belongs to a function that no mod replaces, so the hook has to go
        // into the game's own code or a patch of it.
        if (!processed_hook_slots[slot]) {
            unprocessed.emplace_back(target, slot);
        }
    }
    if (!unprocessed.empty()) {
        // Orders the hooks by section and then by address, which brings entry and return hooks of
        // one function together. Their order between themselves is not fixed by this comparison.
        std::sort(unprocessed.begin(), unprocessed.end(), [](const auto& a, const auto& b) {
            return std::tie(a.first.section_rom, a.first.function_vram) < std::tie(b.first.section_rom, b.first.function_vram);
        });
        // The list is known to be empty here, so the assignment loses no earlier error.
        errors = regenerate_with_hooks(unprocessed, sections_by_rom, base_patched, rom_image);
    }
}

std::vector<ModLoadErrorDetails> ModContext::regenerate_with_hooks(
    const std::vector<std::pair<HookTarget, size_t>>& hooks, const std::unordered_map<uint32_t, uint16_t>& sections_by_rom,
    const std::unordered_map<uint64_t, std::pair<uint64_t, uint64_t>>& base_patched_funcs,
    std::span<const uint8_t> rom_image) {
    // The mod id stays empty, because these steps work on the hooks of all mods together.
    auto failure = [](CodeModLoadError error, const std::string& detail) {
        return std::vector<ModLoadErrorDetails>{{"", ModLoadError::FailedToLoadCode, with_detail(error, detail)}};
    };
    // Recorded like replacements, so that a failed load puts every one back before the
    // code they jump into is released.
    auto recorded_redirect = [&](uint64_t host_address, velkor_func_t* target) {
        // The current bytes are read here, so this must run before the redirects are written. If
        // the address already has a record, emplace keeps the older one, and with it the bytes
        // that unloading will restore.
        PatchedFunction record;
        std::memcpy(record.original.data(), reinterpret_cast<const void*>(host_address), redirect_size);
        patched_base_function_originals.emplace(host_address, std::move(record));
        return redirect(host_address, target);
    };
    HookedFunctionSet set;
    std::vector<PatchedFunctionHook> patched_hooks;
    // Sorts the hooks into game functions to recompile, which go to the set, and functions that
    // are already patched, which are wrapped instead.
    std::vector<ModLoadErrorDetails> errors =
        collect_hooked_base_functions(hooks, sections_by_rom, base_patched_funcs, set, patched_hooks);
    if (!errors.empty()) {
        return errors;
    }
    std::vector<PatchFunctionWrap> wraps;
    errors = collect_patch_function_wraps(patched_hooks, wraps);
    if (!errors.empty()) {
        return errors;
    }

    if (!set.functions.empty()) {
        // The image is the one the game's code was recompiled from; a function past its end
        // cannot be read, let alone hooked.
        if (const int64_t outside = find_function_outside_image(set, rom_image); outside >= 0) {
            // Searches from the back for the last section that starts at or before the function.
            // With sections starting at functions 0, 5 and 9, function 6 belongs to the one at 5.
            // This needs first_function to rise from section to section.
            const auto section = std::find_if(set.sections.rbegin(), set.sections.rend(), [&](const auto& record) {
                return record.first_function <= uint64_t(outside);
            });
            return failure(CodeModLoadError::CannotBeHooked,
                           game_function_text(section->rom, section->ram + set.functions[size_t(outside)].offset));
        }
        std::unique_ptr<LiveRecompilerCodeHandle> handle = compile_hooked_functions(set, rom_image);
        if (handle == nullptr) {
            return failure(CodeModLoadError::InternalError, "");
        }
        std::vector<CodeWrite> redirects;
        for (size_t i = 0; i < set.functions.size(); ++i) {
            // Function i of the set, host address i and function i of the compiled handle belong
            // together, so all three must keep the same order.
            redirects.push_back(
                recorded_redirect(set.host_addresses[i], std::get<velkor_func_t*>(handle->get_function(i))));
        }
        // The handle goes to the member before the write, so the code that the redirects enter
        // outlives this function even if the write fails.
        hooked_base_code_handle = std::move(handle);
        if (!write_host_code(redirects)) {
            return failure(CodeModLoadError::InternalError, "could not write to the game's code");
        }
    }

    if (!wraps.empty()) {
        // A failure here leaves the redirects above to unload_mods.
        auto wrapped = std::make_unique<WrappedPatchCode>(wraps);
        if (!wrapped->good()) {
            return failure(CodeModLoadError::InternalError, "");
        }
        std::vector<CodeWrite> redirects;
        for (size_t i = 0; i < wraps.size(); ++i) {
            redirects.push_back(recorded_redirect(wraps[i].entry, wrapped->entry(i)));
        }
        // Stored before the write for the same reason as the handle above: the wrapped code must
        // exist for as long as a patched function may jump into it.
        hooked_patch_code = std::move(wrapped);
        if (!write_host_code(redirects)) {
            return failure(CodeModLoadError::InternalError, "could not write to the game's code");
        }
    }
    return {};
}

void ModContext::unload_mods() {
    // The game functions first: nothing may jump into code released below.
    std::vector<CodeWrite> originals;
    for (const auto& [address, patched] : patched_base_function_originals) {
        CodeWrite& write = originals.emplace_back();
        write.address = address;
        write.bytes = patched.original;
        // All 16 saved bytes are put back, which covers the 12 that a redirect overwrote.
        write.count = redirect_size;
    }
    if (write_host_code(originals)) {
        hooked_base_code_handle.reset();
        hooked_patch_code.reset();
    } else {
        // The handle stays: a game function may still jump into its code.
        ostrakern::report_error("Could not restore the game functions that mods replaced.");
    }
    patched_base_function_originals.clear();
    loaded_mods_by_id.clear();
    hook_slots.clear();
    processed_hook_slots.clear();
    // Runs after the game functions are restored and before the list is cleared, since the
    // pointers to the trampolines are gone after that.
    for (std::unique_ptr<N64Velkor::Trampoline>& trampoline : loaded_trampolines) {
        trampoline->release();
    }
    loaded_trampolines.clear();
    loaded_code_mods.clear();
    base_event_indices.clear();
    reset_events();
    reset_hooks();
    // Back to the base program's own events, so that the first mod of the next load gets its
    // numbers straight after them.
    num_events = overlays::num_base_events();
    loaded_game_index = -1;
    loaded_ram_used = 0;
}

} // namespace velkor::mods
