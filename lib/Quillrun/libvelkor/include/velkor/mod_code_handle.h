#pragma once
#include "velkor/mod_code.h"
#include "velkor/mod_errors.h"
#include "velkor/recomp.h"

#include "velkor/platform/dynamic_library.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace N64Velkor {
struct SymbolContext;
class LiveGeneratorOutput;
} // namespace N64Velkor

// The code of a mod behind one interface, whatever made it, and the runtime entry points
// that mod code receives.
namespace velkor::mods {

/// The runtime entry points handed to every kind of mod code.
struct CodeModAbi {
    uint32_t base_event_index = 0;
    void (*trigger_event)(uint8_t* rdram, velkor_context* ctx, uint32_t event_index) = nullptr;
    velkor_func_t* (*get_function)(int32_t vram) = nullptr;
    void (*cop0_status_write)(velkor_context* ctx, uint32_t value) = nullptr;
    int64_t (*cop0_status_read)(velkor_context* ctx) = nullptr;
    void (*switch_error)(const char* func, uint32_t vram, uint32_t jtbl) = nullptr;
    void (*do_break)(uint32_t vram) = nullptr;
    /// The runtime's load address of each game and patch section.
    int32_t* reference_section_addresses = nullptr;
};

/// The runtime's own entry points, with `base_event_index`.
CodeModAbi make_code_mod_abi(uint32_t base_event_index);

/// Stores a copy of the mod binary in a freshly read symbol context and sets the two
/// recompiler flags every mod's code is recompiled with.
void prepare_mod_symbol_context(N64Velkor::SymbolContext& context, std::span<const uint8_t> binary);

/// A mod's code, wherever it comes from; linking talks to every kind through this.
class ModCodeHandle {
public:
    virtual ~ModCodeHandle() = default;
    /// True when the code is usable.
    virtual bool good() = 0;
    /// Interface version of the code; usable code answers 1.
    virtual uint32_t get_api_version() = 0;
    /// Supplies the function the mod imports at `import_index`; a valueless variant throws
    /// std::bad_variant_access.
    virtual void set_imported_function(size_t import_index, CodeFunction function) = 0;
    /// Binds every call of the mod into game code; on a missing game function returns
    /// InvalidReferenceSymbol and says which in `error_param`.
    virtual CodeModLoadError resolve_reference_symbols(const N64Velkor::SymbolContext& context,
                                                       std::string& error_param) = 0;
    /// Number of the mod's first event in the global event table.
    virtual uint32_t get_base_event_index() = 0;
    /// Tells the code where one of its own sections was placed in RDRAM.
    virtual void set_local_section_address(size_t section_index, uint32_t address) = 0;
    /// The host function of one of the mod's functions.
    virtual CodeFunction get_function(size_t function_index) = 0;
};

/// A shared library of mod code or of a mod's native functions, opened by absolute path.
/// Its code stays mapped for the rest of the process.
class DynamicLibrary {
public:
    /// Opens the library; std::filesystem::filesystem_error when the path cannot be made
    /// absolute.
    explicit DynamicLibrary(const std::filesystem::path& path);
    bool loaded() const { return library.is_open(); }
    /// The library's own definition of `name`, or null (also for a name that only a
    /// library it depends on defines).
    void* get_export(const std::string& name) { return library.own_symbol(name.c_str()); }

    /// The library's "velkor_api_version", or -1 when it has none.
    int32_t api_version = -1;

private:
    platform::DynamicLibrary library;
};

/// Good for version 1; NoSpecifiedApiVersion for -1; otherwise UnsupportedApiVersion with
/// the version, read as unsigned, in `text`.
CodeModLoadError check_dll_api_version(int32_t api_version, std::string& text);

/// The detail of a mod library at `path` that did not open: `shown` (its path or file name),
/// followed by a note when a Windows library of the same stem lies beside it.
std::string missing_library_detail(const std::filesystem::path& path, const std::string& shown);

/// Fills `table` with the host function of every call of the mod into game code (26-bit
/// jumps marked as references), in section and relocation order. InvalidReferenceSymbol,
/// naming the section and offset, for a call to no game function; entries stored so far stay.
CodeModLoadError resolve_reference_table(const N64Velkor::SymbolContext& context, velkor_func_t** table,
                                         std::string& error_param);

/// A mod's code compiled offline into a shared library with the mod code interface.
class DynamicLibraryCodeHandle final : public ModCodeHandle {
public:
    /// Opens the library, finds each function and the interface, and only when all are
    /// there writes the runtime entry points of `abi` into it.
    DynamicLibraryCodeHandle(const std::filesystem::path& path, const N64Velkor::SymbolContext& context,
                             const CodeModAbi& abi);

    bool good() override { return dynamic_lib->loaded() && is_good; }
    uint32_t get_api_version() override { return static_cast<uint32_t>(dynamic_lib->api_version); }
    void set_imported_function(size_t import_index, CodeFunction function) override;
    CodeModLoadError resolve_reference_symbols(const N64Velkor::SymbolContext& context,
                                               std::string& error_param) override;
    uint32_t get_base_event_index() override { return *base_event_index; }
    void set_local_section_address(size_t section_index, uint32_t address) override;
    CodeFunction get_function(size_t function_index) override;

private:
    bool is_good = true;
    std::unique_ptr<DynamicLibrary> dynamic_lib;
    std::vector<velkor_func_t*> functions;
    velkor_func_t** imported_funcs = nullptr;
    velkor_func_t** reference_symbol_funcs = nullptr;
    uint32_t* base_event_index = nullptr;
    decltype(CodeModAbi::trigger_event)* trigger_event = nullptr;
    decltype(CodeModAbi::get_function)* get_function_var = nullptr;
    decltype(CodeModAbi::cop0_status_write)* cop0_status_write = nullptr;
    decltype(CodeModAbi::cop0_status_read)* cop0_status_read = nullptr;
    decltype(CodeModAbi::switch_error)* switch_error = nullptr;
    decltype(CodeModAbi::do_break)* do_break = nullptr;
    decltype(CodeModAbi::reference_section_addresses)* reference_section_addresses = nullptr;
    int32_t* section_addresses = nullptr;
};

/// Mod code compiled into the program, found by the hash of the mod's binary and symbol
/// file. Its tables are sized for the mod whose hash it carries.
struct PrecompiledCodeRecord {
    size_t num_functions = 0;
    velkor_func_t* const* functions = nullptr;
    velkor_func_t** imported_funcs = nullptr;
    velkor_func_t** reference_symbol_funcs = nullptr;
    uint32_t* base_event_index = nullptr;
    int32_t** reference_section_addresses = nullptr;
    int32_t* section_addresses = nullptr;
};

/// A precompiled code record behind the code handle interface; the record is not owned.
class PrecompiledCodeHandle final : public ModCodeHandle {
public:
    /// Good when the record has as many functions as `context`.
    PrecompiledCodeHandle(const PrecompiledCodeRecord& record, const N64Velkor::SymbolContext& context);

    bool good() override { return is_good; }
    uint32_t get_api_version() override { return 1; }
    void set_imported_function(size_t import_index, CodeFunction function) override;
    CodeModLoadError resolve_reference_symbols(const N64Velkor::SymbolContext& context,
                                               std::string& error_param) override;
    uint32_t get_base_event_index() override { return *record->base_event_index; }
    void set_local_section_address(size_t section_index, uint32_t address) override;
    CodeFunction get_function(size_t function_index) override;

private:
    const PrecompiledCodeRecord* record;
    bool is_good;
};

/// Function index to hook slot.
using HookSlotMap = std::unordered_map<uint64_t, uint64_t>;

/// MIPS code of a mod, or hooked game or patch code, recompiled when it is loaded.
class LiveRecompilerCodeHandle final : public ModCodeHandle {
public:
    /// Recompiles every function of `context`. Hooked game or patch code (`is_hooked_code`)
    /// addresses its sections through the runtime's table, indexed by `section_index_table`
    /// (the original section index of each section); a mod's own code gets a zeroed table of
    /// its own and an empty `section_index_table`.
    LiveRecompilerCodeHandle(const N64Velkor::SymbolContext& context, const CodeModAbi& abi,
                             const HookSlotMap& entry_hooks, const HookSlotMap& return_hooks,
                             std::vector<uint64_t> section_index_table, bool is_hooked_code);
    ~LiveRecompilerCodeHandle() override;

    /// True only when every function was recompiled and the code was finished.
    bool good() override { return is_good; }
    uint32_t get_api_version() override { return 1; }
    void set_imported_function(size_t import_index, CodeFunction function) override;
    CodeModLoadError resolve_reference_symbols(const N64Velkor::SymbolContext& context,
                                               std::string& error_param) override;
    uint32_t get_base_event_index() override { return base_event_index; }
    /// Ignored for a section index past the table (and for hooked code, which has none).
    void set_local_section_address(size_t section_index, uint32_t address) override;
    /// Null for an index past the mod's functions.
    CodeFunction get_function(size_t function_index) override;

private:
    uint32_t base_event_index = 0;
    std::unique_ptr<N64Velkor::LiveGeneratorOutput> output;
    bool is_good = false;
    std::vector<int32_t> section_addresses; ///< only for a mod's own code
};

} // namespace velkor::mods
