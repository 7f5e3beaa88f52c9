#pragma once
#include "gvda/functions.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

// The probe build (CMake option GVDA_CALL_PROBE): every game function marks itself the first
// time it runs, and the distinct functions a run called are printed when the process ends.
namespace gvda::call_probe {

/// One mark per callee slot; set by the function's entry in a probe build.
extern std::atomic<uint8_t> marks[fn::count];

inline void called(fn::Id id) {
    if (marks[id].load(std::memory_order_relaxed) == 0) {
        marks[id].store(1, std::memory_order_relaxed);
    }
}

/// The functions called so far, in game-address order.
std::vector<fn::Id> called_functions();

/// Prints one line per function called ("call probe: <address> <name> <group>") and then
/// "call probe: <n> distinct game functions called (of <m>)".
void print(std::FILE* out);

} // namespace gvda::call_probe
