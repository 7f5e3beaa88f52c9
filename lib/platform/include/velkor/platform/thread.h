#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace velkor::platform {

/// Longest thread name the host keeps (Linux keeps 15 bytes; longer names are cut).
constexpr size_t max_thread_name_length = 15;

/// Names the calling thread; names longer than `max_thread_name_length` are truncated.
void set_current_thread_name(std::string_view name);
/// Returns the calling thread's name as the host reports it.
std::string get_current_thread_name();
/// Returns the host's id of the calling thread.
uint64_t current_thread_id();

/// Reports the failure of a host thread to the user; must be safe to call from any thread.
using thread_failure_reporter_t = void (*)(const std::string& message);
/// Sets the reporter of `guard_thread_entry`; null (the default) writes to standard error.
void set_thread_failure_reporter(thread_failure_reporter_t reporter);

/// Runs `body`. An exception that leaves it is reported as "<thread_name> failed: <what>" (or
/// "<thread_name> failed with an unknown error.") and the process ends with status 1, never
/// through std::terminate. Only the first failing thread reports; any later one waits for the end.
void guard_thread_entry(const char* thread_name, const std::function<void()>& body);

/// A std::thread whose entry runs `entry(args...)` under `guard_thread_entry`.
template <typename Entry, typename... Args>
std::thread start_guarded_thread(const char* thread_name, Entry&& entry, Args&&... args) {
    return std::thread(
        [thread_name, entry = std::forward<Entry>(entry), ... args = std::forward<Args>(args)]() mutable {
            guard_thread_entry(thread_name, [&] { std::invoke(entry, args...); });
        });
}

} // namespace velkor::platform
