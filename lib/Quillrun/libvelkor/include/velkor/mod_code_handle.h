#pragma once
#include "velkor/mod_code.h"
#include "velkor/mod_errors.h"
#include "velkor/recomp.h"

#include <cstddef>
#include <cstdint>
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
