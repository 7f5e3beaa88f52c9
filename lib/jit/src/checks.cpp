/*
 * Writes one diagnostic line to stderr and then aborts the process, either with a message
 * formatted by the caller or with the details of a call through an unset slot.
 */
#include "checks.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace velkor::jit {

void fail(const char* call, const char* format, ...) {
    std::fprintf(stderr, "jit: %s: ", call);
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stderr, format, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    // abort need not flush stdio buffers, so the text goes out first.
    std::fflush(stderr);
    std::abort();
}

void report_unresolved_call(std::uint32_t slot, std::uintptr_t placeholder, std::uintptr_t return_address) {
    std::fprintf(stderr,
                 "jit: call through unresolved call slot %u (placeholder target %#lx), returning to %#lx\n",
                 slot, static_cast<unsigned long>(placeholder), static_cast<unsigned long>(return_address));
    std::fflush(stderr);
    std::abort();
}

}  // namespace velkor::jit
