// Collecting, describing and recompiling the game functions that mods hook.
#include "velkor/mod_hooking.h"

#include "n64velkor/live_generator.h"
#include "n64velkor/symbol_context.h"
#include "velkor/overlays.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace velkor::mods {

// Builds the text naming a game function in the error messages below: ROM 0x1000 and address
// 0x80001234 give "section: 0x1000 func: 0x80001234". The longest possible result has 36
// characters, so the 48-byte buffer cannot cut it short.
std::string game_function_text(uint32_t section_rom, uint32_t function_vram) {
    char text[48];
    std::snprintf(text, sizeof text, "section: 0x%x func: 0x%08x", section_rom, function_vram);
    return text;
}

// Walks the hooks once and sorts them into two groups: functions to recompile go to `set`, and
// hooks on functions already replaced by a patch go to `patched_hooks`. Hooks must arrive grouped
// by section and, within a section, by ascending function address, because a change of either
// value is what opens a new record and relocations are consumed front to back. An empty result
// means success. After a failure both outputs are partly filled and must not be used.
std::vector<ModLoadErrorDetails> collect_hooked_base_functions(const std::vector<std::pair<HookTarget, size_t>>& hooks,
                                                               const std::unordered_map<uint32_t, uint16_t>& sections_by_rom,
                                                               const BasePatchedFuncs& base_patched_funcs,
                                                               HookedFunctionSet& set,
                                                               std::vector<PatchedFunctionHook>& patched_hooks) {
    auto failure = [](CodeModLoadError error, const HookTarget& hook) {
        return std::vector<ModLoadErrorDetails>{
            {"", ModLoadError::FailedToLoadCode,
             error_to_string(error) + ":" + game_function_text(hook.section_rom, hook.function_vram)}};
    };

    // Empty until the first hook, so the first comparison always differs and no ROM or address
    // value has to be reserved as "none".
    std::optional<uint32_t> current_rom;
    std::optional<uint32_t> current_vram;
    uint16_t section = 0;
    uint32_t section_ram = 0;
    std::vector<RelocEntry> pending; // the section's relocations by offset
    size_t next_reloc = 0;
    const std::pair<uint64_t, uint64_t>* patched = nullptr; // set while the current function is a patch's

    for (const auto& [hook, slot] : hooks) {
        if (hook.section_rom != current_rom) {
            const auto found = sections_by_rom.find(hook.section_rom);
            if (found == sections_by_rom.end()) {
                return failure(CodeModLoadError::InvalidHook, hook);
            }
            section = found->second;
            section_ram = overlays::get_section_ram_addr(section);
            const std::span<const RelocEntry> relocs = overlays::get_section_relocs(section);
            // The record stores where its functions and relocations begin. They end where the next
            // section's begin, so a section whose hooked functions all belong to patches has an
            // empty range.
            set.sections.push_back({hook.section_rom, section_ram, static_cast<uint16_t>(overlays::get_section_index(section)),
                                    set.functions.size(), set.relocs.size(), !relocs.empty()});
            pending.assign(relocs.begin(), relocs.end());
            // Sorting by offset lets a single index sweep the relocations alongside the ascending
            // functions. The stable sort keeps the table's order for relocations at the same
            // offset.
            std::stable_sort(pending.begin(), pending.end(),
                             [](const RelocEntry& a, const RelocEntry& b) { return a.offset < b.offset; });
            next_reloc = 0;
            current_rom = hook.section_rom;
            // Two sections can be linked at the same address, so the same address in a new section
            // must still be looked up as a new function.
            current_vram.reset();
        }
        if (hook.function_vram != current_vram) {
            const uint32_t offset = hook.function_vram - section_ram;
            FuncEntry entry{};
            if (!overlays::get_func_entry_by_section_index(section, offset, entry)) {
                return failure(CodeModLoadError::InvalidHook, hook);
            }
            // A function with no size in the ROM has no instructions to recompile.
            if (entry.rom_size == 0) {
                return failure(CodeModLoadError::CannotBeHooked, hook);
            }
            current_vram = hook.function_vram;
            // Patches are looked up by the host address of the function, not by its game address.
            const auto patch = base_patched_funcs.find(reinterpret_cast<uint64_t>(entry.func));
            patched = patch != base_patched_funcs.end() ? &patch->second : nullptr;
            if (patched == nullptr) {
                set.functions.push_back({offset, entry.rom_size});
                set.host_addresses.push_back(reinterpret_cast<uint64_t>(entry.func));
                while (next_reloc < pending.size() && pending[next_reloc].offset < offset) ++next_reloc;
                // Takes the relocations inside the function. With offset 0x40 and size 0x20 these
                // are the ones from 0x40 up to, but not including, 0x60; earlier ones belong to
                // functions nobody hooked. The sum is 64 bits wide so that it cannot wrap.
                for (; next_reloc < pending.size() && pending[next_reloc].offset < uint64_t{offset} + entry.rom_size;
                     ++next_reloc) {
                    const RelocEntry& reloc = pending[next_reloc];
                    set.relocs.push_back({reloc.offset, reloc.target_section, reloc.target_offset, reloc.type});
                }
            }
        }
        // A patched function got no record in `set`, so its hooks must leave here; the index
        // computed below would point at some earlier function.
        if (patched != nullptr) {
            patched_hooks.push_back({patched->first, patched->second, hook, slot});
            continue;
        }
        // The current function is the last one pushed, so its entry and return hooks share this
        // index. A second hook of the same kind on one function would overwrite the first slot.
        const uint64_t function_index = set.functions.size() - 1;
        (hook.at_return ? set.return_hooks : set.entry_hooks)[function_index] = slot;
    }
    return {};
}

// Returns the index in `set.functions` of the first function that runs past the end of the image,
// or -1 when all fit. ROM 0x1000, offset 0x40 and size 0x20 need an image of at least 0x1060
// bytes.
int64_t find_function_outside_image(const HookedFunctionSet& set, std::span<const uint8_t> image) {
    for (size_t i = 0; i < set.sections.size(); ++i) {
        const HookedFunctionSet::Section& section = set.sections[i];
        const size_t end = i + 1 < set.sections.size() ? size_t(set.sections[i + 1].first_function) : set.functions.size();
        for (size_t k = size_t(section.first_function); k < end; ++k) {
            const HookedFunctionSet::Function& function = set.functions[k];
            if (uint64_t{section.rom} + function.offset + function.size > image.size()) {
                return int64_t(k);
            }
        }
    }
    return -1;
}

// Turns the flat records into a symbol context for the recompiler. It reads the image without
// checking bounds, so find_function_outside_image must have returned -1 for the same set and
// image.
void build_hooked_symbol_context(N64Velkor::SymbolContext& out, const HookedFunctionSet& set,
                                 std::span<const uint8_t> image) {
    out = N64Velkor::SymbolContext{};
    out.code_bytes.assign(image.begin(), image.end());
    out.sections.resize(set.sections.size());
    out.functions.resize(set.functions.size());
    for (size_t i = 0; i < set.sections.size(); ++i) {
        const HookedFunctionSet::Section& record = set.sections[i];
        const bool last = i + 1 == set.sections.size();
        const size_t function_end = last ? set.functions.size() : size_t(set.sections[i + 1].first_function);
        const size_t reloc_end = last ? set.relocs.size() : size_t(set.sections[i + 1].first_reloc);

        N64Velkor::SymbolSection& section = out.sections[i];
        section.rom = record.rom;
        section.vram = record.ram;
        section.size = 0;
        section.name = "patch_section_" + std::to_string(i);
        section.relocatable = true;
        for (size_t k = size_t(record.first_function); k < function_end; ++k) {
            const HookedFunctionSet::Function& source = set.functions[k];
            N64Velkor::SymbolFunction& function = out.functions[k];
            function.vram = record.ram + source.offset;
            function.rom = record.rom + source.offset;
            // The size is counted in four-byte instructions, and the bytes are copied unswapped,
            // so the words keep the image's byte order.
            function.words.resize(source.size / 4);
            std::memcpy(function.words.data(), image.data() + function.rom, function.words.size() * 4);
            function.name = "patch_function_" + std::to_string(k);
            // This is the section's place in this context, not its index in the game;
            // compile_hooked_functions passes the game's indices separately.
            function.section_index = static_cast<uint16_t>(i);
        }
        for (size_t r = size_t(record.first_reloc); r < reloc_end; ++r) {
            const HookedFunctionSet::Reloc& source = set.relocs[r];
            N64Velkor::SymbolReloc& reloc = section.relocs.emplace_back();
            reloc.address = record.ram + source.offset;
            reloc.target_section_offset = source.target_offset;
            // Only relocations against the event section carry a symbol index, which their target
            // offset holds; the others are resolved by section and offset.
            reloc.symbol_index = source.target_section == N64Velkor::event_section ? source.target_offset : 0;
            reloc.target_section = source.target_section;
            reloc.type = static_cast<uint8_t>(source.type);
            reloc.reference = true;
        }
    }
}

// Checks the image, builds the context, generates the code and resolves its references, in that
// order. Each failure gives a null handle, and the resolver's detail text is dropped.
std::unique_ptr<LiveRecompilerCodeHandle> compile_hooked_functions(const HookedFunctionSet& set,
                                                                   std::span<const uint8_t> image) {
    if (find_function_outside_image(set, image) >= 0) {
        return nullptr;
    }
    N64Velkor::SymbolContext context;
    build_hooked_symbol_context(context, set, image);
    context.keep_game_section_hi_lo = true;
    context.is_program_code = true;
    // One entry per context section, in the same order, so that section i of the context can be
    // traced back to the game's own section.
    std::vector<uint64_t> original_sections;
    for (const HookedFunctionSet::Section& section : set.sections) {
        original_sections.push_back(section.original_index);
    }
    auto handle = std::make_unique<LiveRecompilerCodeHandle>(context, make_code_mod_abi(0), set.entry_hooks,
                                                             set.return_hooks, std::move(original_sections), true);
    std::string detail;
    if (!handle->good() || handle->resolve_reference_symbols(context, detail) != CodeModLoadError::Good) {
        return nullptr;
    }
    return handle;
}

// Merges the hooks on patch functions into one wrap per function. Hooks on the same function must
// be adjacent, since only the last wrap is compared; an entry hook and a return hook then fill the
// two slots of one record.
std::vector<ModLoadErrorDetails> collect_patch_function_wraps(const std::vector<PatchedFunctionHook>& hooks,
                                                              std::vector<PatchFunctionWrap>& wraps) {
    for (const PatchedFunctionHook& hook : hooks) {
        const FuncEntry* function = overlays::get_patch_func_entry(uint16_t(hook.patch_section), size_t(hook.patch_function));
        velkor_func_t* body = function != nullptr ? overlays::get_patch_body(function->func) : nullptr;
        if (body == nullptr) {
            return {{"", ModLoadError::FailedToLoadCode,
                     error_to_string(CodeModLoadError::HooksUnavailable) + ":" +
                         game_function_text(hook.hook.section_rom, hook.hook.function_vram)}};
        }
        const auto entry = reinterpret_cast<uint64_t>(function->func);
        if (wraps.empty() || wraps.back().entry != entry) {
            wraps.push_back({entry, {body}});
        }
        (hook.hook.at_return ? wraps.back().record.return_slot : wraps.back().record.entry_slot) = hook.slot;
    }
    return {};
}

// The target of each trampoline: `constant` is the address of the wrapped function's record. The
// entry hook runs before the body and the return hook after it, when the result registers are set.
// run_hook restores the registers, so the body still sees its caller's arguments.
void run_wrapped_patch_function(uint8_t* rdram, velkor_context* ctx, uint64_t constant) {
    const auto& wrapped = *reinterpret_cast<const WrappedPatchFunction*>(constant);
    if (wrapped.entry_slot != no_hook_slot) {
        run_hook(rdram, ctx, wrapped.entry_slot);
    }
    wrapped.body(rdram, ctx);
    if (wrapped.return_slot != no_hook_slot) {
        run_hook(rdram, ctx, wrapped.return_slot);
    }
}

namespace {

TrampolineMaker* trampoline_maker = nullptr;

} // namespace

// Affects only WrappedPatchCode objects built afterwards; null brings back the default maker.
void set_wrapping_trampoline_maker(TrampolineMaker* maker) { trampoline_maker = maker; }

// All records are copied before the first trampoline is made, because each trampoline keeps the
// address of its record. `records` must not grow after that, or those addresses would dangle.
// `made` becomes true only when every trampoline exists.
WrappedPatchCode::WrappedPatchCode(const std::vector<PatchFunctionWrap>& wraps) {
    records.reserve(wraps.size());
    for (const PatchFunctionWrap& wrap : wraps) {
        records.push_back(wrap.record);
    }
    TrampolineMaker* const make = trampoline_maker != nullptr ? trampoline_maker : N64Velkor::make_trampoline;
    trampolines.reserve(records.size());
    for (const WrappedPatchFunction& record : records) {
        trampolines.push_back(make(run_wrapped_patch_function, reinterpret_cast<uint64_t>(&record)));
        if (trampolines.back().entry == nullptr) {
            return;
        }
    }
    made = true;
}

// Also runs after an incomplete construction, so trampolines made before a failure are released
// too. No wrapped function may be called after this.
WrappedPatchCode::~WrappedPatchCode() {
    for (N64Velkor::Trampoline& trampoline : trampolines) {
        trampoline.release();
    }
}

// The index is that of the wrap given to the constructor. It is not range checked, so ask only
// once all trampolines were made.
velkor_func_t* WrappedPatchCode::entry(size_t i) const { return trampolines[i].entry; }

} // namespace velkor::mods
