#include "ostrakern/error_handling.h"

#include "state.h"

#include <cstdio>
#include <cstdlib>

namespace ostrakern {

void report_error(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    if (error_message_callback_t callback = detail::state().error_callbacks.message_box) {
        callback(message.c_str());
    }
}

void exit_with_status(const char* file, int line, const char* function, int status) {
    std::fprintf(stderr, "Exiting with exit status '%i'. Function %s, at file %s:%i\n", status, function, file, line);
    std::fflush(stderr);
    std::fflush(stdout);
    std::quick_exit(status);
}

} // namespace ostrakern
