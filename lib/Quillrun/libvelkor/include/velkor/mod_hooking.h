#pragma once
#include "velkor/mod_code_handle.h"
#include "velkor/mod_context.h"
#include "velkor/mod_hooks.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace N64Velkor {
struct SymbolContext;
struct Trampoline;
using TrampolineTarget = void(std::uint8_t* rdram, velkor_context* context, std::uint64_t constant);
} // namespace N64Velkor

// Hooked game functions that no mod replaces: collected from the section tables, given a
// symbol context of their own and recompiled with the hook calls in them. A hooked function
// that the program's own patches replaced runs host code, so its entry forwarder is
// redirected to a trampoline that runs the hooks around the patch body.
namespace velkor::mods {

/// The game functions to recompile with hooks, grouped by section.
struct HookedFunctionSet {
    struct Section {
        uint32_t rom = 0;
        uint32_t ram = 0;
        uint16_t original_index = 0; ///< slot in the runtime's section address table
        uint64_t first_function = 0;
        uint64_t first_reloc = 0;
        bool has_relocs = false;
    };
    struct Function {
        uint32_t offset = 0; ///< from the section's ram address
        uint32_t size = 0;   ///< bytes of MIPS code
    };
    struct Reloc {
        uint32_t offset = 0; ///< from the section's ram address
        uint16_t target_section = 0;
        uint32_t target_offset = 0;
        uint32_t type = 0;
    };
    std::vector<Section> sections;
    std::vector<Function> functions;
    std::vector<Reloc> relocs;
    std::vector<uint64_t> host_addresses; ///< per function: the host function that runs for it now
    HookSlotMap entry_hooks;              ///< function index to slot
    HookSlotMap return_hooks;
};

/// A hook on a game function that the program's own patches replaced.
struct PatchedFunctionHook {
    uint64_t patch_section = 0;
    uint64_t patch_function = 0;
    HookTarget hook;
    size_t slot = 0;
};

using BasePatchedFuncs = std::unordered_map<uint64_t, std::pair<uint64_t, uint64_t>>;

/// "section: 0x<rom> func: 0x<vram, 8 digits>", as load errors name a game function.
std::string game_function_text(uint32_t section_rom, uint32_t function_vram);

/// Fills `set` from `hooks` (sorted by section ROM address, then vram); hooks on functions
/// the program's patches replaced go to `patched_hooks` instead. Returns at most one error,
/// with an empty mod id: InvalidHook for an unknown section or function, CannotBeHooked for
/// a host replacement (ROM size 0).
std::vector<ModLoadErrorDetails> collect_hooked_base_functions(const std::vector<std::pair<HookTarget, size_t>>& hooks,
                                                               const std::unordered_map<uint32_t, uint16_t>& sections_by_rom,
                                                               const BasePatchedFuncs& base_patched_funcs,
                                                               HookedFunctionSet& set,
                                                               std::vector<PatchedFunctionHook>& patched_hooks);

/// The first function of `set` whose code does not lie wholly inside `image`, or -1.
int64_t find_function_outside_image(const HookedFunctionSet& set, std::span<const uint8_t> image);

/// Makes `out` the symbol context of `set` over a copy of `image`: sections
/// "patch_section_<i>" of size 0, functions "patch_function_<k>" numbered across sections.
/// Every function of `set` must lie inside `image` (see find_function_outside_image).
void build_hooked_symbol_context(N64Velkor::SymbolContext& out, const HookedFunctionSet& set,
                                 std::span<const uint8_t> image);

/// Recompiles the functions of `set` from `image` with their hook calls, its calls into game
/// code bound; null when that fails or a function lies outside `image`. Writes nothing over
/// the host functions.
std::unique_ptr<LiveRecompilerCodeHandle> compile_hooked_functions(const HookedFunctionSet& set,
                                                                   std::span<const uint8_t> image);

/// Slot of a wrapped patch function that has no hook of that kind.
inline constexpr uint64_t no_hook_slot = UINT64_MAX;

/// What the trampoline of a hooked patch function selects: the body and its hook slots.
struct WrappedPatchFunction {
    velkor_func_t* body = nullptr;
    uint64_t entry_slot = no_hook_slot;
    uint64_t return_slot = no_hook_slot;
};

/// A hooked patch function: the entry forwarder that the tables name, and its record.
struct PatchFunctionWrap {
    uint64_t entry = 0;
    WrappedPatchFunction record;
};

/// Groups `hooks` (in list order) into one wrap per patch function. Returns at most one
/// error, with an empty mod id: HooksUnavailable and the target text when the function's
/// entry has no registered body (a patch table without forwarders).
std::vector<ModLoadErrorDetails> collect_patch_function_wraps(const std::vector<PatchedFunctionHook>& hooks,
                                                              std::vector<PatchFunctionWrap>& wraps);

/// The host routine of the wrapping trampolines: `constant` is the address of a
/// WrappedPatchFunction. Runs its entry hook, its body, then its return hook.
void run_wrapped_patch_function(uint8_t* rdram, velkor_context* ctx, uint64_t constant);

using TrampolineMaker = N64Velkor::Trampoline(N64Velkor::TrampolineTarget* target, uint64_t constant);
/// Replaces how wrapping trampolines are made (null: N64Velkor::make_trampoline), so that
/// a test can make one fail.
void set_wrapping_trampoline_maker(TrampolineMaker* maker);

/// The trampolines of one load's hooked patch functions and the records they select.
/// Freed only once no entry forwarder jumps to them any more.
class WrappedPatchCode {
public:
    /// Makes one trampoline per wrap; not good when one could not be made.
    explicit WrappedPatchCode(const std::vector<PatchFunctionWrap>& wraps);
    ~WrappedPatchCode();
    WrappedPatchCode(const WrappedPatchCode&) = delete;
    WrappedPatchCode& operator=(const WrappedPatchCode&) = delete;

    bool good() const { return made; }
    /// The trampoline of wrap `i`; valid while good.
    velkor_func_t* entry(size_t i) const;

private:
    std::vector<WrappedPatchFunction> records; // never resized: trampolines hold their addresses
    std::vector<N64Velkor::Trampoline> trampolines;
    bool made = false;
};

} // namespace velkor::mods
