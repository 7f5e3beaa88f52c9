#pragma once
// Runs a shell command and collects what it prints on standard output and error.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace velkor::test {

struct CommandRun {
    int exit_code = -1; // -1 when the command could not run or did not exit normally
    std::string output;
};

inline CommandRun run_command(const std::string& command) {
    CommandRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char chunk[4096];
    size_t read = 0;
    while ((read = fread(chunk, 1, sizeof(chunk), pipe)) > 0) {
        run.output.append(chunk, read);
    }
    const int status = pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace velkor::test
