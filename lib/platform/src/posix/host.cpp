/*
 * Provides the process's Linux services: timer precision, data and executable paths, and quit
 * signals. The signal handler only records a number, which the program polls until it restores the
 * default actions.
 */
#include "velkor/platform/host.h"

#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace velkor::platform {

// Timer slack belongs to the calling thread, so the scope must end on the thread that began it.
// The old value is read before it is replaced by 1 ns.
TimerResolutionScope::TimerResolutionScope() {
    previous_slack_ns_ = current_timer_slack_ns();
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
}

TimerResolutionScope::~TimerResolutionScope() {
    // A failed read gives -1, and then there is nothing to restore.
    if (previous_slack_ns_ > 0) {
        prctl(PR_SET_TIMERSLACK, (unsigned long)previous_slack_ns_, 0, 0, 0);
    }
}

long current_timer_slack_ns() { return prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0); }

fs::path user_app_data_folder(std::string_view program_id) {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, and the home folder is used instead.
    if (data_home != nullptr && data_home[0] == '/') {
        return fs::path(data_home) / fs::path(std::string(program_id));
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    // With no home from the environment or the user database, the result is an empty path.
    if (home == nullptr || home[0] == '\0') {
        return {};
    }
    return fs::path(home) / ".local" / "share" / fs::path(std::string(program_id));
}

fs::path executable_path() {
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : path;
}

namespace {

// The last quit signal received; 0 for none.
std::atomic<int> quit_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void on_quit_signal(int number) { quit_signal.store(number, std::memory_order_relaxed); }

} // namespace

void install_quit_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls that can be restarted resume, so a quit request is noticed by
    // polling and not by EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool quit_signal_received() { return quit_signal.load(std::memory_order_relaxed) != 0; }

void end_process_on_quit_signals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Checked after the defaults are back: a signal recorded earlier is raised again and ends the
    // process, and a later one does so directly.
    if (const int number = quit_signal.load(std::memory_order_relaxed); number != 0) raise(number);
}

} // namespace velkor::platform
