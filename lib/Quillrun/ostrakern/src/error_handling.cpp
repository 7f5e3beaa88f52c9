/*
 * Reports errors and ends the process: exit_with_status logs the call site, and fatal_exit then
 * gives the registered hook its turn before quitting without running static destructors.
 */
#include "ostrakern/error_handling.h"

#include "state.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace ostrakern {

namespace {
std::atomic<fatal_exit_hook_t> fatal_hook{nullptr};
} // namespace

void set_fatal_exit_hook(fatal_exit_hook_t hook) { fatal_hook.store(hook); }

void fatal_exit(int status) {
    // quick_exit need not flush stdio buffers, so pending output could be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    if (fatal_exit_hook_t hook = fatal_hook.load()) {
        hook(status);
    }
    // Also reached when the hook returns.
    std::quick_exit(status);
}

void report_error(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    if (error_message_callback_t callback = detail::state().error_callbacks.message_box) {
        callback(message.c_str());
    }
}

void exit_with_status(const char* file, int line, const char* function, int status) {
    std::fprintf(stderr, "Exiting with exit status '%i'. Function %s, at file %s:%i\n", status, function, file, line);
    fatal_exit(status);
}

} // namespace ostrakern
