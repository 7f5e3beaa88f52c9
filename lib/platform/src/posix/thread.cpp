/*
 * Names and identifies host threads, and turns an exception that leaves a guarded thread body into
 * one reported message and the end of the process.
 */
#include "velkor/platform/thread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velkor::platform {

void set_current_thread_name(std::string_view name) {
    // Cut first because pthread_setname_np refuses a longer name outright; the copy also supplies
    // the terminating NUL.
    std::string cut(name.substr(0, max_thread_name_length));
    pthread_setname_np(pthread_self(), cut.c_str());
}

std::string get_current_thread_name() {
    char buffer[64] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof(buffer)) != 0) {
        return {};
    }
    return buffer;
}

uint64_t current_thread_id() { return uint64_t(syscall(SYS_gettid)); }

namespace {

std::atomic<thread_failure_reporter_t> g_failure_reporter{nullptr};

[[noreturn]] void end_after_thread_failure(const std::string& message) {
    // Held until the process ends, so that a second failing thread neither reports nor exits.
    static std::mutex failing;
    // Never unlocked. A reporter must therefore not fail through `guard_thread_entry` on its own
    // thread, which would lock this mutex again.
    failing.lock();
    if (thread_failure_reporter_t reporter = g_failure_reporter.load()) {
        reporter(message);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    // Flushed by hand, as quick_exit is not bound to write out buffered output.
    std::fflush(stderr);
    std::fflush(stdout);
    // Other threads still run: no static destructors.
    std::quick_exit(1);
}

} // namespace

void set_thread_failure_reporter(thread_failure_reporter_t reporter) { g_failure_reporter.store(reporter); }

void guard_thread_entry(const char* thread_name, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        end_after_thread_failure(std::string(thread_name) + " failed: " + e.what());
    } catch (...) {
        // Catches thrown values not derived from std::exception, which carry no text to report.
        end_after_thread_failure(std::string(thread_name) + " failed with an unknown error.");
    }
}

} // namespace velkor::platform
