/*
 * Runs the program behind the quit signal handlers and turns an escaping standard exception into a
 * message and status 1.
 */
#include "program.h"

#include "velkor/message_box.h"
#include "velkor/platform/host.h"

#include <exception>

int main(int argc, char** argv) {
    velkor::platform::install_quit_signal_handlers();
    try {
        return gvda::run_program(argc, argv);
    } catch (const std::exception& e) {
        velkor::show_fatal_message(e.what());
        return 1;
    }
}
