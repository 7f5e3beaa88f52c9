/*
 * Runs RSP tasks by looking up a recompiled microcode function for each and calling it on a shared
 * `State`. The host registers a callback table, which may be the runtime's own from
 * `runtime_callbacks`, and tasks go through that table.
 */
#include "ostrakern/rsp.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ostrakern/rsp_memory.h"

namespace ostrakern::rsp {

namespace {

State g_state{};
ucode_lookup_t g_ucode_lookup = nullptr;
callbacks_t g_callbacks{};

constexpr callbacks_t k_runtime_callbacks{&init_tables, &run_task};

} // namespace

State& state() { return g_state; }

void set_ucode_lookup_callback(ucode_lookup_t callback) { g_ucode_lookup = callback; }
ucode_lookup_t get_ucode_lookup_callback() { return g_ucode_lookup; }

void init_tables() {
    // Set apart because the formula gives 0x20000 for k = 0, which 16 bits would cut to 0.
    g_state.rcp_table[0] = 0xFFFF;
    for (uint32_t k = 1; k < 512; k++) {
        const uint64_t quotient = (uint64_t(1) << 34) / (k + 512);
        // The cast drops the leading one bit, which all these entries share: k = 1 gives 0x1FF00,
        // stored as 0xFF00.
        g_state.rcp_table[k] = uint16_t((uint32_t(quotient) + 1) >> 8);
    }
    for (uint32_t i = 0; i < 512; i++) {
        // t is the largest integer with a * t^2 < 2^44 (never below 0x20000).
        const uint64_t a = (i | 512) >> (i & 1);
        const uint64_t limit = uint64_t(1) << 44;
        uint64_t t = uint64_t(std::sqrt(double(limit) / double(a)));
        // The floating-point root is just a starting guess; the two loops make it exact. For i =
        // 1, a is 256 and the root 262144 hits the limit exactly, so t drops to 262143 and the
        // entry becomes 0xFFFF.
        while (t > 0x20000 && a * t * t >= limit) {
            t--;
        }
        while (a * (t + 1) * (t + 1) < limit) {
            t++;
        }
        g_state.rsq_table[i] = uint16_t(t >> 1);
    }
}

// True only if a microcode was found and it exited with reason 1.
bool run_task(uint8_t* rdram, const OSTask* task) {
    ucode_func_t* ucode = g_ucode_lookup != nullptr ? g_ucode_lookup(task) : nullptr;
    if (ucode == nullptr) {
        std::fprintf(stderr, "No registered RSP ucode for %u (returned `nullptr`)\n", task->type);
        return false;
    }
    // The microcode expects its task header and data image in DMEM, so both are placed there
    // before it starts.
    std::memcpy(g_state.dmem + task_dmem_address, task, sizeof(OSTask));
    mem::dma_read(g_state.dmem, rdram, 0, task->ucode_dmem_image, ucode_data_image_size);

    const int exit_reason = ucode(rdram, task->ucode);
    if (exit_reason == 1) {
        return true;
    }
    std::fprintf(stderr, "RSP ucode %u exited unexpectedly. exit_reason: %i\n", task->type, exit_reason);
    return false;
}

void task_start_hook(uint8_t*, uint32_t) {}

void empty_game_routine(uint8_t*, velkor_context*) {}

const callbacks_t& runtime_callbacks() { return k_runtime_callbacks; }

void set_callbacks(const callbacks_t& callbacks) { g_callbacks = callbacks; }

void call_init() {
    if (g_callbacks.init != nullptr) {
        g_callbacks.init();
    }
}

// Unlike `init`, `run_task` is not optional: it must be registered before the first task.
bool call_run_task(uint8_t* rdram, const OSTask* task) { return g_callbacks.run_task(rdram, task); }

} // namespace ostrakern::rsp
