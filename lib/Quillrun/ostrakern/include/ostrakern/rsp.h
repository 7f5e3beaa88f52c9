#pragma once
#include <cstdint>

#include "ostrakern/os_task.h"

struct velkor_context;

// The signal processor's task runner: one non-graphics task at a time runs through
// the host function that implements its microcode, on a process-wide DMEM.
namespace ostrakern::rsp {

constexpr uint32_t dmem_size = 0x1000;
constexpr uint32_t task_dmem_address = 0xFC0;
constexpr uint32_t ucode_data_image_size = 0xF80;

/// A translated microcode: (rdram base, the task's ucode word) -> exit reason, 1 = ran to its end.
using ucode_func_t = int(uint8_t* rdram, uint32_t ucode);
/// Returns the microcode serving `task`, or null when none is registered for it.
using ucode_lookup_t = ucode_func_t* (*)(const OSTask* task);

/// The runtime's RSP entry points, handed to the console OS runtime at pre-init.
struct callbacks_t {
    void (*init)() = nullptr;
    bool (*run_task)(uint8_t* rdram, const OSTask* task) = nullptr;
};

/// DMEM followed by the vector unit's reciprocal and inverse-square-root tables.
struct State {
    alignas(16) uint8_t dmem[dmem_size];
    uint16_t rcp_table[512];
    uint16_t rsq_table[512];
};
static_assert(sizeof(State) == dmem_size + 2048);

/// The one RSP of the process. Touched only by the SP Task Thread while tasks run.
State& state();
inline uint8_t* dmem() { return state().dmem; }

void set_ucode_lookup_callback(ucode_lookup_t callback);
ucode_lookup_t get_ucode_lookup_callback();
/// Builds the reciprocal and inverse-square-root tables.
void init_tables();
/// Prepares DMEM for `task` and runs its microcode; false (with a message) on failure.
bool run_task(uint8_t* rdram, const OSTask* task);
/// Called with the task's game address just before a task is submitted; has no effect.
void task_start_hook(uint8_t* rdram, uint32_t task_address);
/// A game routine with nothing left to do on the host; has the recompiled-function signature.
void empty_game_routine(uint8_t* rdram, velkor_context* ctx);

/// The runtime's callback record (init_tables, run_task).
const callbacks_t& runtime_callbacks();
/// The copy kept by the console OS runtime.
void set_callbacks(const callbacks_t& callbacks);
/// Calls the init slot when it is set.
void call_init();
/// Forwards to the run_task slot.
bool call_run_task(uint8_t* rdram, const OSTask* task);

} // namespace ostrakern::rsp
