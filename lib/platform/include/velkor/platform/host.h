#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>

// Host services of the program's start and end.
namespace velkor::platform {

/// Keeps the host's timer slack at its finest while alive (sleeps wake close to
/// their deadline) and restores the previous slack when destroyed.
class TimerResolutionScope {
public:
    TimerResolutionScope();
    ~TimerResolutionScope();
    TimerResolutionScope(const TimerResolutionScope&) = delete;
    TimerResolutionScope& operator=(const TimerResolutionScope&) = delete;

private:
    long previous_slack_ns_ = -1;
};

/// The calling thread's timer slack in nanoseconds.
long current_timer_slack_ns();

/// The per-user application-data folder for `program_id`: "$XDG_DATA_HOME/<id>" when
/// that variable holds an absolute path, else "~/.local/share/<id>" (home from $HOME,
/// else the password database). Empty when no home folder is known.
std::filesystem::path user_app_data_folder(std::string_view program_id);

/// The running program's own file; empty if the host cannot tell.
std::filesystem::path executable_path();

/// Turns SIGINT and SIGTERM into a quit request instead of ending the process at once.
void install_quit_signal_handlers();
/// True once SIGINT or SIGTERM arrived (after `install_quit_signal_handlers`).
bool quit_signal_received();
/// From now on SIGINT and SIGTERM end the process at once, as they do by default; for the box of
/// an error after which the program ends, which would otherwise keep it running until answered.
/// When one of them has arrived already, the process ends now, by that signal.
void end_process_on_quit_signals();

// No host counterpart on this platform: console code pages are UTF-8 already, there is
// no COM, and windows are not scaled by the system.
inline void init_com() {}
inline void uninit_com() {}
inline void set_console_utf8() {}
inline void set_dpi_awareness() {}

} // namespace velkor::platform
