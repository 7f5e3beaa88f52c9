/*
 * Connects a mod's native code to the host, whether the code comes from a dynamic library opened
 * at run time or from a record of precompiled functions. Constructing a handle checks that the
 * code matches the mod's symbol context, and is_good must hold before any other use. The host then
 * fills the code's own tables with imports, reference functions and section addresses. Both kinds
 * of handle share one routine for the reference table, so slot numbering is identical for either.
 */
#include "velkor/mod_code_handle.h"

#include <cstdio>
#include <system_error>
#include <type_traits>

#include "n64velkor/symbol_context.h"
#include "velkor/overlays.h"

namespace fs = std::filesystem;

namespace velkor::mods {

namespace {

// Only relocations of this type can take a slot in the reference table.
constexpr uint8_t reloc_jump26 = 4;

} // namespace

// A failed open does not throw, so callers must test loaded() before asking for exports.
DynamicLibrary::DynamicLibrary(const fs::path& path) {
    if (!library.open_pinned(fs::absolute(path).string())) {
        return;
    }
    // The export is a variable, so its address is read through. Without it, api_version keeps its
    // initial value.
    if (const auto* version = static_cast<const int32_t*>(get_export("velkor_api_version"))) {
        api_version = *version;
    }
}

CodeModLoadError check_dll_api_version(int32_t api_version, std::string& text) {
    if (api_version == 1) {
        return CodeModLoadError::Good;
    }
    if (api_version == -1) {
        return CodeModLoadError::NoSpecifiedApiVersion;
    }
    // Printed as unsigned, so a version of -2 reads 4294967294. The other two results leave text
    // untouched.
    text = std::to_string(static_cast<uint32_t>(api_version));
    return CodeModLoadError::UnsupportedApiVersion;
}

std::string missing_library_detail(const fs::path& path, const std::string& shown) {
    fs::path windows_library = path;
    windows_library.replace_extension(".dll");
    std::error_code error;
    // The error_code overload keeps a failed lookup from throwing; it just counts as no file
    // found.
    if (fs::is_regular_file(windows_library, error)) {
        return shown + " (found " + windows_library.filename().string() +
               ": Windows libraries cannot be loaded here)";
    }
    return shown;
}

// Slots follow the order of sections and their relocations, and skipped entries take none: a
// qualifying, a skipped and a qualifying relocation fill slots 0 and 1. The table needs room for
// every qualifying entry, duplicates included. On failure, slots already filled stay written.
CodeModLoadError resolve_reference_table(const N64Velkor::SymbolContext& context, velkor_func_t** table,
                                         std::string& error_param) {
    size_t next = 0;
    for (const N64Velkor::SymbolSection& section : context.sections) {
        for (const N64Velkor::SymbolReloc& reloc : section.relocs) {
            if (reloc.type != reloc_jump26 || !reloc.reference || reloc.target_section == N64Velkor::event_section ||
                reloc.target_section == N64Velkor::import_section) {
                continue;
            }
            velkor_func_t* function =
                overlays::get_function_by_section_offset(reloc.target_section, reloc.target_section_offset);
            if (function == nullptr) {
                char text[64];
                // Both numbers are hexadecimal, though only the offset has a prefix: section 18 at
                // offset 64 gives "section: 12 func offset: 0x40".
                std::snprintf(text, sizeof text, "section: %x func offset: 0x%x", unsigned{reloc.target_section},
                              reloc.target_section_offset);
                error_param = text;
                return CodeModLoadError::InvalidReferenceSymbol;
            }
            table[next++] = function;
        }
    }
    return CodeModLoadError::Good;
}

DynamicLibraryCodeHandle::DynamicLibraryCodeHandle(const fs::path& path, const N64Velkor::SymbolContext& context,
                                                   const CodeModAbi& abi)
    : dynamic_lib(std::make_unique<DynamicLibrary>(path)) {
    if (!dynamic_lib->loaded()) {
        is_good = false;
        return;
    }
    functions.resize(context.functions.size());
    for (size_t i = 0; i < context.functions.size(); ++i) {
        const std::string& name = context.functions[i].name;
        // A nameless function is looked up by its position, so index 3 becomes "mod_func_3".
        functions[i] = reinterpret_cast<velkor_func_t*>(
            dynamic_lib->get_export(name.empty() ? "mod_func_" + std::to_string(i) : name));
        if (functions[i] == nullptr) {
            is_good = false;
            return;
        }
    }
    // Takes the pointer type from the member it fills. A missing export clears is_good but the
    // search goes on.
    auto find = [&](auto*& out, const char* name) {
        out = static_cast<std::remove_reference_t<decltype(out)>>(dynamic_lib->get_export(name));
        if (out == nullptr) is_good = false;
    };
    find(imported_funcs, "imported_funcs");
    find(reference_symbol_funcs, "reference_symbol_funcs");
    find(base_event_index, "base_event_index");
    find(trigger_event, "velkor_trigger_event");
    find(get_function_var, "get_function");
    find(cop0_status_write, "cop0_status_write");
    find(cop0_status_read, "cop0_status_read");
    find(switch_error, "switch_error");
    find(do_break, "do_break");
    find(reference_section_addresses, "reference_section_addresses");
    find(section_addresses, "section_addresses");
    // The writes below dereference these pointers, so all of them must have been found first.
    if (!is_good) {
        return;
    }
    *base_event_index = abi.base_event_index;
    *trigger_event = abi.trigger_event;
    *get_function_var = abi.get_function;
    *cop0_status_write = abi.cop0_status_write;
    *cop0_status_read = abi.cop0_status_read;
    *switch_error = abi.switch_error;
    *do_break = abi.do_break;
    *reference_section_addresses = abi.reference_section_addresses;
}

// The index must lie within the library's table. std::get throws if the variant holds another kind
// of function.
void DynamicLibraryCodeHandle::set_imported_function(size_t import_index, CodeFunction function) {
    imported_funcs[import_index] = std::get<velkor_func_t*>(function);
}

CodeModLoadError DynamicLibraryCodeHandle::resolve_reference_symbols(const N64Velkor::SymbolContext& context,
                                                                     std::string& error_param) {
    return resolve_reference_table(context, reference_symbol_funcs, error_param);
}

void DynamicLibraryCodeHandle::set_local_section_address(size_t section_index, uint32_t address) {
    // The bits are kept but read as signed: 0x80100000 becomes -2146435072, which sign-extends
    // when widened to 64 bits.
    section_addresses[section_index] = static_cast<int32_t>(address);
}

CodeFunction DynamicLibraryCodeHandle::get_function(size_t function_index) { return functions[function_index]; }

// Keeps a pointer to the record, which must outlive the handle. Functions are matched by index
// alone, so equal counts are required.
PrecompiledCodeHandle::PrecompiledCodeHandle(const PrecompiledCodeRecord& record_in,
                                             const N64Velkor::SymbolContext& context)
    : record(&record_in), is_good(record_in.num_functions == context.functions.size()) {}

void PrecompiledCodeHandle::set_imported_function(size_t import_index, CodeFunction function) {
    // Writes into the record's own table, so handles built on the same record share the result.
    record->imported_funcs[import_index] = std::get<velkor_func_t*>(function);
}

CodeModLoadError PrecompiledCodeHandle::resolve_reference_symbols(const N64Velkor::SymbolContext& context,
                                                                  std::string& error_param) {
    return resolve_reference_table(context, record->reference_symbol_funcs, error_param);
}

void PrecompiledCodeHandle::set_local_section_address(size_t section_index, uint32_t address) {
    record->section_addresses[section_index] = static_cast<int32_t>(address);
}

CodeFunction PrecompiledCodeHandle::get_function(size_t function_index) { return record->functions[function_index]; }

} // namespace velkor::mods
