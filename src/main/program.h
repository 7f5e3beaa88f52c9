#pragma once
// The program's start-up, from the command line to the runtime's return, for the entry point and
// for test programs that run a game of their own through the same path.
#include <functional>

#include "velkor/runtime.h"

namespace gvda {

/// What a caller adds to the start-up: `after_registration` runs once the program's folder is set
/// and its own games, code, input and options are registered (false ends start-up with status 1);
/// `before_start` sees the record handed to the runtime start last.
struct ProgramHooks {
    std::function<bool()> after_registration;
    std::function<void(velkor::StartConfig&)> before_start;
};

/// Runs the program and returns its exit status.
int run_program(int argc, char** argv, const ProgramHooks& hooks = {});

} // namespace gvda
