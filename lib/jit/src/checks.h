// Fatal reports of the emitter: malformed calls and calls through unset slots.
#pragma once

#include <cstdint>

namespace velkor::jit {

/// Prints "jit: <call>: <message>" on stderr and ends the process.
[[noreturn]] void fail(const char* call, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// Called by generated code through a rewritable call that was never set.
[[noreturn]] void report_unresolved_call(std::uint32_t slot, std::uintptr_t placeholder,
                                         std::uintptr_t return_address);

}  // namespace velkor::jit
