#pragma once
#include "velkor/mod_code.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Hook slots: the callbacks that run when a hooked function is entered or returns.
// Written only by the mod loader before game code runs, read without a lock afterwards;
// each host thread keeps its own stack of saved register contexts.
namespace velkor::mods {

class ModContext;

/// One hook point: the section of the hooked function, its vram, and entry or return.
struct HookTarget {
    uint32_t section_rom = 0;
    uint32_t function_vram = 0;
    bool at_return = false;
    bool operator==(const HookTarget&) const = default;
};

struct HookTargetHash {
    size_t operator()(const HookTarget& t) const {
        return std::hash<uint64_t>{}((uint64_t{t.section_rom} << 32) | t.function_vram) ^ size_t(t.at_return);
    }
};

struct HookCallback {
    uint64_t mod_index = 0; ///< index among the opened mods, not the load-order position
    CodeFunction func;
};

struct HookSlot {
    std::vector<HookCallback> callbacks; ///< in run order
    uint8_t at_return = 0;
};

/// Resizes the slot table; new slots are empty entry slots.
void set_hook_slot_count(uint64_t count);
void add_hook_callback(uint64_t slot, uint64_t mod_index, CodeFunction func);
void set_hook_slot_at_return(uint64_t slot, uint8_t value);
/// Orders each slot by load-order position: ascending, descending for return slots.
void sort_hook_callbacks(ModContext& context);
/// Leaves the table with no slots.
void reset_hooks();
uint64_t hook_slot_count();

/// Registers the eleven `velkorhook_get_return_*` exports.
void register_hook_exports();

} // namespace velkor::mods

extern "C" {
/// Runs the callbacks of a slot, each from the registers of the hook point; a slot out
/// of range ends the process.
void run_hook(uint8_t* rdram, velkor_context* ctx, uint64_t slot);

// Return-value getters for hooks: each reads the innermost saved context of the thread.
velkor_func_t velkorhook_get_return_s32;
velkor_func_t velkorhook_get_return_u32;
velkor_func_t velkorhook_get_return_ptr;
velkor_func_t velkorhook_get_return_s16;
velkor_func_t velkorhook_get_return_u16;
velkor_func_t velkorhook_get_return_s8;
velkor_func_t velkorhook_get_return_u8;
velkor_func_t velkorhook_get_return_s64;
velkor_func_t velkorhook_get_return_u64;
velkor_func_t velkorhook_get_return_float;
velkor_func_t velkorhook_get_return_double;
}
