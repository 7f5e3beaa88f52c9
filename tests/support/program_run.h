/*
 * Starts a child process in a chosen directory and environment, collects what it prints and
 * reports how it ended. The constructor forks and keeps the read end of the pipe; the waiting
 * methods pull data through one shared reader into a growing buffer, each under a single deadline.
 * Output is read only while a test waits, so text printed later shows up after the next wait. The
 * destructor kills and reaps a child whose exit was not collected.
 */
#pragma once
// Runs a built program as a user would, with its standard output and error read from
// one pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace velkor::test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// C linkage makes this name the C library's variable even though it is declared inside a
// namespace.
extern "C" char** environ;

struct RunOptions {
    std::vector<std::string> args;
    std::vector<std::string> env; // "NAME=value" entries added to (or replacing) the test's environment
    // In bytes; 0 leaves the limit inherited from the test in place.
    rlim_t address_space_limit = 0;
};

// One run of the program with its standard output and error read from one pipe.
class ProgramRun {
public:
    ProgramRun(const std::string& program, const std::filesystem::path& cwd, const RunOptions& options) {
        std::vector<std::string> argv_storage = {program};
        argv_storage.insert(argv_storage.end(), options.args.begin(), options.args.end());
        std::vector<std::string> env_storage;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string entry = *e;
            // Only the part before '=' is compared, so an extra "PATH=/x" drops the inherited
            // "PATH=/bin" and the child never gets both.
            const std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const std::string& extra : options.env) {
                replaced |= extra.substr(0, extra.find('=')) == name;
            }
            if (!replaced) {
                env_storage.push_back(entry);
            }
        }
        env_storage.insert(env_storage.end(), options.env.begin(), options.env.end());
        // These pointers refer to the strings' own buffers, so the two storage vectors must not
        // change from here until execve. All of this is built before the fork, which leaves the
        // child with little more than system calls to make.
        std::vector<char*> argv, envp;
        for (std::string& a : argv_storage) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        for (std::string& e : env_storage) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);

        int fds[2];
        // Both ends close on exec, but the copies made by dup2 do not inherit that flag, so the
        // child keeps just its standard output and error.
        if (pipe2(fds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        const std::string dir = cwd.string();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            // Done before execve, so a relative program path is resolved against cwd. _exit skips
            // the exit handlers and buffered output copied from the test program; 126 means the
            // directory failed, 127 that the program could not be started.
            if (chdir(dir.c_str()) != 0) {
                _exit(126);
            }
            if (options.address_space_limit != 0) {
                rlimit limit{options.address_space_limit, options.address_space_limit};
                setrlimit(RLIMIT_AS, &limit);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        // While the parent held this end open, the pipe would never report end of output.
        close(fds[1]);
        fd_ = fds[0];
    }

    ~ProgramRun() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) {
            close(fd_);
        }
    }

    /// Reads output until it contains `text`; false on time-out or end of output.
    bool wait_for_output(const std::string& text, std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        // Searches all output so far, so text that came earlier or was split between two reads is
        // found as well.
        while (output_.find(text) == std::string::npos) {
            if (!read_some(deadline)) {
                return false;
            }
        }
        return true;
    }

    void signal(int sig) { kill(pid_, sig); }
    pid_t pid() const { return pid_; }

    /// Waits for the exit; the exit code, -signal when killed, or -1000 on time-out.
    int wait_exit(std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        // Drains the pipe before looking for the exit, because a child blocked on a full pipe
        // would never finish.
        while (read_some(deadline)) {
        }
        while (Clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                // An exit with code 3 gives 3; a death by SIGKILL gives -9. The time-out value
                // -1000 lies outside both ranges.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            }
            std::this_thread::sleep_for(5ms);
        }
        return -1000;
    }

    const std::string& output() const { return output_; }

private:
    // Waits for one piece of output and appends it. False means that the deadline passed or that
    // nothing more can be read; in the second case fd_ becomes -1, so later calls return at once.
    bool read_some(Clock::time_point deadline) {
        if (fd_ < 0) {
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, int(left)) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = read(fd_, buffer, sizeof(buffer));
        if (n <= 0) {
            close(fd_);
            fd_ = -1;
            return false;
        }
        output_.append(buffer, size_t(n));
        return true;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    bool exited_ = false;
    std::string output_;
};

} // namespace velkor::test
