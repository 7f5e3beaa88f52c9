#pragma once
#include <string>

namespace ostrakern {

/// Shows a reported message to the user; must be safe to call from any thread.
using error_message_callback_t = void (*)(const char* message);

namespace error_handling {
struct callbacks_t {
    error_message_callback_t message_box = nullptr;
};
} // namespace error_handling

/// Writes "<message>\n" to standard error, then hands the message to the callback
/// stored by `preinit`, if any. Returns normally.
void report_error(const std::string& message);

/// Writes "Exiting with exit status '<status>'. Function <function>, at file <file>:<line>"
/// to standard error and ends the process with `fatal_exit(status)`.
[[noreturn]] void exit_with_status(const char* file, int line, const char* function, int status);

/// Runs at every fatal exit of the runtime and of the game code, once its message is out; a
/// program that must outlive the game's fatal paths (a fuzz target) throws from it.
using fatal_exit_hook_t = void (*)(int status);
void set_fatal_exit_hook(fatal_exit_hook_t hook);
/// Flushes standard output and error, runs the fatal-exit hook when one is set, then ends the
/// process with `quick_exit(status)`.
[[noreturn]] void fatal_exit(int status);

} // namespace ostrakern

/// `ostrakern::exit_with_status` naming the calling place.
#define OSTRAKERN_EXIT_WITH_STATUS(status) ::ostrakern::exit_with_status(__FILE__, __LINE__, __func__, (status))
