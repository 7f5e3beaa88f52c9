/*
 * Runs the callbacks that mods attach to game functions and lets a callback read what the hooked
 * function returned. One process-wide table holds the slots: its size is set first, then callbacks
 * and at-return flags are filled in, then the callbacks are sorted, all before a hook runs.
 * run_hook saves the registers on a per-thread stack, calls the slot's callbacks and restores the
 * registers after each. The velkorhook_get_return functions, exported to mods by
 * register_hook_exports, copy results from the top of that stack into the calling callback's
 * registers.
 */
#include "velkor/mod_hooks.h"

#include "velkor/mod_context.h"
#include "velkor/overlays.h"

#include "ostrakern/error_handling.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velkor::mods {

namespace {

// Created at first use and shared by all threads without a lock, so changes to it must not overlap
// with running hooks.
std::vector<HookSlot>& hook_slot_table() {
    static std::vector<HookSlot> table;
    return table;
}

// The saved contexts of the hooks running on this thread; the first, zero-filled
// entry is never popped.
std::vector<velkor_context>& hook_context_stack() {
    // Thanks to the zero-filled entry, back() is valid even when no hook is running; the getters
    // then return zero.
    thread_local std::vector<velkor_context> stack(1, velkor_context{});
    return stack;
}

// The reference points into a vector that a nested hook may reallocate, so use it at once and do
// not keep it.
const velkor_context& saved_context() { return hook_context_stack().back(); }

uint64_t saved_gpr(int n) { return saved_context().gpr[n]; }

} // namespace

// Must come before the callbacks are added. A slot left without callbacks is valid, and running it
// changes nothing.
void set_hook_slot_count(uint64_t count) { hook_slot_table().resize(count); }

// The slot is not range checked; it must be below the count already set.
void add_hook_callback(uint64_t slot, uint64_t mod_index, CodeFunction func) {
    hook_slot_table()[slot].callbacks.push_back({mod_index, func});
}

void set_hook_slot_at_return(uint64_t slot, uint8_t value) { hook_slot_table()[slot].at_return = value; }

// Call after all callbacks and at-return flags are set, since the flag decides the direction.
void sort_hook_callbacks(ModContext& context) {
    for (HookSlot& slot : hook_slot_table()) {
        // Return hooks run in reverse, so mods nest around the function: with positions 0, 1 and
        // 2, entry callbacks run 0, 1, 2 and return callbacks run 2, 1, 0.
        const bool descending = slot.at_return == 1;
        std::sort(slot.callbacks.begin(), slot.callbacks.end(), [&](const HookCallback& a, const HookCallback& b) {
            const uint64_t ka = context.get_mod_order_position(a.mod_index);
            const uint64_t kb = context.get_mod_order_position(b.mod_index);
            return descending ? ka > kb : ka < kb;
        });
    }
}

void reset_hooks() { hook_slot_table().clear(); }

uint64_t hook_slot_count() { return hook_slot_table().size(); }

void register_hook_exports() {
    const std::pair<const char*, velkor_func_t*> exports[] = {
        {"velkorhook_get_return_s32", velkorhook_get_return_s32},
        {"velkorhook_get_return_u32", velkorhook_get_return_u32},
        {"velkorhook_get_return_ptr", velkorhook_get_return_ptr},
        {"velkorhook_get_return_s16", velkorhook_get_return_s16},
        {"velkorhook_get_return_u16", velkorhook_get_return_u16},
        {"velkorhook_get_return_s8", velkorhook_get_return_s8},
        {"velkorhook_get_return_u8", velkorhook_get_return_u8},
        {"velkorhook_get_return_s64", velkorhook_get_return_s64},
        {"velkorhook_get_return_u64", velkorhook_get_return_u64},
        {"velkorhook_get_return_float", velkorhook_get_return_float},
        {"velkorhook_get_return_double", velkorhook_get_return_double},
    };
    for (const auto& [name, func] : exports) {
        overlays::register_base_export(name, func);
    }
}

} // namespace velkor::mods

using velkor::mods::saved_gpr;

extern "C" {

// Calls the callbacks of one slot in their sorted order. They may write to `rdram` and those
// writes stay, but register changes are undone after each one, so neither the next callback nor
// the hooked function sees them.
void run_hook(uint8_t* rdram, velkor_context* ctx, uint64_t slot) {
    const auto& table = velkor::mods::hook_slot_table();
    if (slot >= table.size()) {
        std::printf("Hook slot %zu triggered, but only %zu hook slots have been registered!\n",
                    static_cast<size_t>(slot), table.size());
        // quick_exit does not flush standard output.
        std::fflush(stdout);
        ostrakern::report_error("Encountered an error with loaded mods: hook slot out of bounds");
        ostrakern::exit_with_status("lib/Quillrun/libvelkor/src/mod_hooks", 34, "run_hook", 1);
    }
    std::vector<velkor_context>& stack = velkor::mods::hook_context_stack();
    // Saved before the first callback, so for a return hook this copy holds the function's result,
    // which the getters read.
    stack.push_back(*ctx);
    // Nested hooks may grow the stack: the saved entry is found by its index each time.
    const size_t depth = stack.size() - 1;
    // A callback may itself call a hooked function. That inner run pushes and pops its own entry,
    // so this hook's copy is on top again when it returns.
    for (const velkor::mods::HookCallback& callback : table[slot].callbacks) {
        std::get<velkor_func_t*>(callback.func)(rdram, ctx);
        *ctx = stack[depth];
    }
    stack.pop_back();
}

// A 32-bit value sits sign-extended in a 64-bit register: 0xFFFFFFFF becomes 0xFFFFFFFFFFFFFFFF.
// Unsigned and pointer results follow the same register rule and share this code.
void velkorhook_get_return_s32(uint8_t*, velkor_context* ctx) {
    ctx->gpr[velkor::reg::v0] = velkor::sign_extend(static_cast<uint32_t>(saved_gpr(velkor::reg::v0)));
}
void velkorhook_get_return_u32(uint8_t* rdram, velkor_context* ctx) { velkorhook_get_return_s32(rdram, ctx); }
void velkorhook_get_return_ptr(uint8_t* rdram, velkor_context* ctx) { velkorhook_get_return_s32(rdram, ctx); }
// Only the low 16 bits count: 0xFFFF is returned as -1, while the unsigned getter below gives
// 65535.
void velkorhook_get_return_s16(uint8_t*, velkor_context* ctx) {
    ctx->gpr[velkor::reg::v0] = static_cast<uint64_t>(int64_t{static_cast<int16_t>(saved_gpr(velkor::reg::v0))});
}
void velkorhook_get_return_u16(uint8_t*, velkor_context* ctx) {
    ctx->gpr[velkor::reg::v0] = static_cast<uint16_t>(saved_gpr(velkor::reg::v0));
}
void velkorhook_get_return_s8(uint8_t*, velkor_context* ctx) {
    ctx->gpr[velkor::reg::v0] = static_cast<uint64_t>(int64_t{static_cast<int8_t>(saved_gpr(velkor::reg::v0))});
}
void velkorhook_get_return_u8(uint8_t*, velkor_context* ctx) {
    ctx->gpr[velkor::reg::v0] = static_cast<uint8_t>(saved_gpr(velkor::reg::v0));
}
// A 64-bit result comes in two registers, v0 with the high half and v1 with the low half, and each
// half is sign-extended by itself.
void velkorhook_get_return_s64(uint8_t*, velkor_context* ctx) {
    ctx->gpr[velkor::reg::v0] = velkor::sign_extend(static_cast<uint32_t>(saved_gpr(velkor::reg::v0)));
    ctx->gpr[velkor::reg::v1] = velkor::sign_extend(static_cast<uint32_t>(saved_gpr(velkor::reg::v1)));
}
void velkorhook_get_return_u64(uint8_t* rdram, velkor_context* ctx) { velkorhook_get_return_s64(rdram, ctx); }
void velkorhook_get_return_float(uint8_t*, velkor_context* ctx) {
    // Copies just the four bytes of a float; the rest of the live f0 slot keeps its value.
    std::memcpy(&ctx->fpr[velkor::reg::f0], &velkor::mods::saved_context().fpr[velkor::reg::f0], sizeof(uint32_t));
}
void velkorhook_get_return_double(uint8_t*, velkor_context* ctx) {
    // The whole f0 and f1 slots hold a double in either FR mode. The saved copy's
    // odd-float pointer points into the live context, so the slots are read directly.
    const velkor_context& saved = velkor::mods::saved_context();
    ctx->fpr[0] = saved.fpr[0];
    ctx->fpr[1] = saved.fpr[1];
}

} // extern "C"
